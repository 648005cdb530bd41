#pragma once
// The mixer's layout as "mixer.ini" gives it: section heights and hide bits
// by visual group, the widths of the window's parts, option bits, and the
// colour and display settings shared by every mixer window. Reset before
// every reading of a skin's layout. User-interface thread only.
#include <cstdint>

#include "platform/ui/wintypes.h"

namespace rx {

inline constexpr int kVisualGroups = 25;

struct MixerLayout {
  int32_t tail_top = 0;
  int32_t section_height[kVisualGroups] = {};
  int32_t hide_bit[kVisualGroups] = {};
  int32_t companion[kVisualGroups] = {};
  int32_t hide_button[kVisualGroups] = {};
  int32_t strip_order[kVisualGroups] = {};
  int32_t strip_order_count = 0;
  int32_t track_height = 0;
  int32_t reserved = 0;
  int32_t head_width = 0;
  int32_t track_width = 0;
  int32_t master_width = 0;
  int32_t extra_width = 0;
  int32_t tail_width = 0;
  int32_t left_width = 0;
  int32_t right_width = 0;
  int32_t window_width = 0;
  int32_t mixer_height = 0;
  int32_t init_vistracks = 0;
  uint32_t options1 = 0;
  uint32_t options2 = 0;
  int32_t visible_auxes = 0;
  int32_t visible_master_slots = 0;
  int32_t visible_track_slots = 0;
  int32_t visible_snapshots = 0;
  float fader_min_db = 0;
  int32_t itu_surround = 0;
};

// Option word 1.
inline constexpr uint32_t kLayoutSnapshotScreen = 0x400;
inline constexpr uint32_t kLayoutPrintSnapshotNumbers = 0x8000;
inline constexpr uint32_t kLayoutTransport = 0x10000;
inline constexpr uint32_t kLayoutHeadHideFx = 0x100000;
// Option word 2.
inline constexpr uint32_t kLayoutTracksSingle = 0x1;
inline constexpr uint32_t kLayoutTracksVerticalPairs = 0x2;
inline constexpr uint32_t kLayoutClipButton = 0x4;
inline constexpr uint32_t kLayoutEqFreqKnob = 0x10;
inline constexpr uint32_t kLayoutEqQKnob = 0x20;
inline constexpr uint32_t kLayoutDynThreshKnob = 0x40;
inline constexpr uint32_t kLayoutDelayLenKnob = 0x80;
inline constexpr uint32_t kLayoutEqBypassSwitch = 0x200;
inline constexpr uint32_t kLayoutAuxBypassSwitch = 0x800;
inline constexpr uint32_t kLayoutAuxNoDestination = 0x1000;
inline constexpr uint32_t kLayoutPeakMeterType = 0x2000;
inline constexpr uint32_t kLayoutTiledScrollbar = 0x40000;
inline constexpr uint32_t kLayoutSelectionsWholeTrack = 0x80000;
inline constexpr uint32_t kLayoutTextInfo = 0x200000;
inline constexpr uint32_t kLayoutSeparateRecord = 0x400000;
inline constexpr uint32_t kLayoutSeparateMidiIn = 0x800000;

// The colour and display settings of every mixer window.
struct MixerColours {
  COLORREF section_bg[7][2] = {};  // aux, del, (unnamed), equ, pan, vol, right
  COLORREF value = 0;
  COLORREF grayed_peak = 0;
  COLORREF active_snapshot_text = 0;
  COLORREF knob_mark = 0;
  COLORREF knob_mark_default = 0;
  int32_t zoomed_fader_scale = 0;
  uint32_t display_flags = 0;  // bit 2 showplaystate, bit 4 showoscistate
  int32_t paint_selections = 0;
};

[[nodiscard]] MixerLayout& GetMixerLayout();
// The second record of the same form, kept at its defaults.
[[nodiscard]] MixerLayout& GetSecondMixerLayout();
[[nodiscard]] MixerColours& GetMixerColours();
// Both layouts and the colours back to their defaults.
void ResetMixerLayout();

// "visualgroup=" values: a name (longer names tested first) or a number.
// 0 for a value that is neither.
[[nodiscard]] int ParseVisualGroup(const char* value);

}  // namespace rx
