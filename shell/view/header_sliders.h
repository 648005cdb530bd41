#pragma once
// The volume and pan sliders of an arrangement's track headers and their
// dB value fields as the mouse works them: a press left or right of the
// knob steps the value, a press on the knob drags it, a field dragged up
// or down changes the value in dB (0.1 dB each 10 px; Shift a tenth, Ctrl
// ten times), a double click on the knob resets it. The volume of a linked
// pair's partner follows by the same ratio. A finished change is one undo
// step "Switch/Control".
//
// User-interface thread; one drag at a time (its state is the program's).
#include <cstdint>

#include "engine/core/records.h"
#include "shell/view/lane_buttons.h"

namespace rx {

// 0 when the slider is hidden or the point outside it (edges included);
// 1 at or left of the knob's left edge: the value stepped down (not below
// the minimum); 2 at or right of its right edge: stepped up (not above the
// maximum); 3 strictly on the knob: a drag begins. The slider's `current`
// holds the new value; the knob is placed there.
int SliderMouseDown(ProjektInfo* project, SampleInfo* track, ViewButton* slider, int32_t x, int32_t y);
// As SliderMouseDown, but a running drag ends and the knob resets the value
// to the slider's default (3).
int SliderDoubleClick(ProjektInfo* project, SampleInfo* track, ViewButton* slider, int32_t x, int32_t y);
// Starts the drag of a slider or value field of `track` (its button
// `which`: the volume or pan slider or field).
void BeginSliderDrag(ProjektInfo* project, SampleInfo* track, int which, int32_t x, int32_t y);
// A mouse move during a drag: the track's volume or pan follows. 1 when a
// drag runs. keyFlags: the mouse message's (MK_SHIFT 0x4, MK_CONTROL 0x8).
int SliderDrag(ProjektInfo* project, int32_t x, int32_t y, uint32_t keyFlags);
// Ends the drag; a changed value takes its undo step. 0 when none ran.
int EndSliderDrag(ProjektInfo* project);
[[nodiscard]] bool IsSliderDragRunning();

// The slider's value moved by the mouse from the last x: the full range
// over the knob's travel, a tenth with Shift (keyFlags 0x4); x is held
// within 10 px of the slider.
void MoveSlider(ViewButton* slider, int32_t x, int32_t& lastX, uint32_t keyFlags);

// The pan of a track (-32768 left .. 32768 right): stored, the pan envelope
// following; the project counts as changed and its window repaints. 1 when
// it changed.
int SetTrackPan(ProjektInfo* project, SampleInfo* track, int32_t pan);

}  // namespace rx
