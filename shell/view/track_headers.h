#pragma once
// The track-header column at the left of an arrangement's upper pane: one
// header beside each visible track's lane with its number and name and the
// states of its mute, solo and record switches. The header's controls are
// placed as view buttons; this draws what a header shows beneath them.
// User-interface thread.
#include <cstdint>

#include "engine/core/records.h"
#include "platform/ui/wintypes.h"

namespace rx {

// Whether the window shows track headers: an arrangement whose view set
// has them on.
[[nodiscard]] bool HasTrackHeaders(const ProjektInfo* project);
// The header column's width (the skin's header element).
[[nodiscard]] int TrackHeaderWidth();
// The drawn height of a lane from its share of the pane: with track
// separators 6 (above 20 px), 4 (above 8) or 3 less, else 2 less; at least 1.
[[nodiscard]] int TrackLaneInnerHeight(const ProjektInfo* project, int share);

inline constexpr COLORREF kHeaderTop = 0xD8D0C8;
inline constexpr COLORREF kHeaderBottom = 0xA89C90;
inline constexpr COLORREF kHeaderMuted = 0x3030E0;
inline constexpr COLORREF kHeaderSolo = 0x20C0E0;
inline constexpr COLORREF kHeaderArmed = 0x2020C0;
inline constexpr COLORREF kHeaderSwitchOff = 0x908070;
inline constexpr COLORREF kHeaderLocked = 0x2080E0;
inline constexpr COLORREF kHeaderCurve = 0x30A030;
inline constexpr COLORREF kHeaderLinked = 0xC08030;

// The header meters: where the window shows meters, each shown header
// tall enough for them places the track's left and right meters (a
// track with a mix extension) as two bars under its switches; every
// other track's meters are hidden. Run by the layout pass.
void PlaceTrackHeaderMeters(ProjektInfo* project, int left);
inline constexpr int kHeaderMeterHeight = 4;
// The header of track `index` (0-based) in `rect`: a raised box, "index+1
// name" and the M, S and R switches lit by the track's mix flags.
void DrawTrackHeader(const ProjektInfo* project, HDC dc, const SampleInfo* track, int index, const RECT& rect);
// The headers of every visible track of pane 0, from the left of the client
// area to the lanes.
void DrawTrackHeaders(ProjektInfo* project, HDC dc, int left);
// Where the switch `which` (0 mute, 1 solo, 2 record, kHeaderLaneSize the
// lane-size button) of a header lies.
inline constexpr int kHeaderLaneSize = 3;
[[nodiscard]] RECT TrackHeaderSwitchRect(const RECT& header, int which);
// The row of switches under the title: slot 0 (mute) at the left, each
// further slot one switch to the right.
[[nodiscard]] RECT HeaderSwitchSlotRect(const RECT& header, int slot);
inline constexpr int kHeaderSwitchSlots = 6;
// Whether a header is tall enough for its row of switches; for the
// lane-size button (a minimised lane's strip still holds it).
[[nodiscard]] bool HeaderHasSwitchRoom(const RECT& header);
[[nodiscard]] bool HeaderHasLaneSizeRoom(const RECT& header);
// The top of the meter rows (under the switches).
[[nodiscard]] int HeaderMeterTop(const RECT& header);
// The header switch under (x, y) of a shown header (edges included): 0
// mute, 1 solo, 2 record, kHeaderLaneSize, -1 none; the track's index in
// `trackIndex`. A header too low for its switches has none, but for the
// lane-size button a minimised lane still shows.
[[nodiscard]] int TrackHeaderSwitchAt(ProjektInfo* project, int left, int x, int y, int* trackIndex);
// The lane-size button of track `trackIndex`: minimises the lane or gives
// it its room back. False for no such track. (The other switches go
// through the track-state functions, which keep undo and the partner.)
bool ToggleTrackLaneSize(ProjektInfo* project, int trackIndex);

}  // namespace rx
