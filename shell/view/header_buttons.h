#pragma once
// The controls of an arrangement's track headers as button records, one
// set of 32 per track, placed by each layout pass over the header beside
// the track's lane in pane 0: the title (track information), lane size,
// the switches (mute, solo, record, lock, volume and pan curves, the
// stereo link of a pair), the volume and pan sliders and their value
// fields, and under them the input switch, the record device, the output
// (device or submix bus) and the track-type button. A button not placed has height 0: it is neither drawn nor hit.
// The window's mute and solo indicators and its bus-hiding switch are
// placed in the strip above the header column.
//
// User-interface thread.
#include <cstdint>

#include "engine/core/records.h"
#include "shell/view/track_header_values.h"
#include "shell/view/lane_buttons.h"

namespace rx {

inline constexpr int kHeaderButtonCount = 32;
// Indices of a track's header buttons.
inline constexpr int kHbMute = 0, kHbSolo = 1, kHbLock = 2, kHbRecord = 3, kHbTrackInfo = 4,
                     kHbVolumeEnvelope = 5, kHbStereoLink = 6, kHbPanEnvelope = 7, kHbVolumeSlider = 8,
                     kHbPanSlider = 9, kHbVolumeField = 10, kHbPanField = 11, kHbTrackType = 12,
                     kHbLaneSize = 13, kHbRecordDevice = 14, kHbOutput = 15, kHbInputSwitch = 20;
// Track flag: the track has no record or input controls.
inline constexpr uint32_t kTrackWithoutRecordControls = 0x400;

// The volume slider: -32768 off, 32767 unity, up to 98303 (+6 dB).
inline constexpr int32_t kVolumeSliderMax = kVolumeMax;
inline constexpr int32_t kVolumeSliderDefault = 32767;
inline constexpr int32_t kPanSliderMin = -32768, kPanSliderMax = 32768;
inline constexpr int32_t kSliderStep = 1000;
inline constexpr int32_t kSliderKnobWidth = 10;

// The header buttons of `track` (made on first use), null without both.
ViewButton* GetTrackHeaderButtons(ProjektInfo* project, const SampleInfo* track);
// Drops every track's buttons of the project (its window closes).
void ForgetTrackHeaderButtons(ProjektInfo* project);

// The second track of a linked stereo pair: it answers only on its
// sliders and value fields, and its header shows only those.
[[nodiscard]] bool IsSecondOfLinkedPair(const SampleInfo* track);
// A track that is one half of a left/right pair, linked or not.
[[nodiscard]] bool IsStereoPairTrack(const SampleInfo* track);

// The layout pass: every header button hidden, then the buttons of each
// shown header of pane 0 placed from `left` (the client's left), the
// sliders' knobs at the tracks' values; the indicators and the bus-hiding
// switch above the header column (hidden without track headers).
void PlaceTrackHeaderButtons(ProjektInfo* project, int left, int top);

// A slider takes `value` (limited to its range) and its knob's place.
void PlaceSliderKnob(ViewButton* slider, int32_t value);

}  // namespace rx
