#pragma once
// The controls of a project window that take a left press before any
// gesture starts: the switches of an arrangement's track headers (mute,
// solo, record), the window's mute and solo indicators (all off, or back
// as they were) and its bus-hiding switch. A click switches the
// track (an exclusive click, Shift with Alt, or Shift alone with option 63,
// switches the others off); a double click makes the switch exclusive.
// Each change is one undo step "Switch/Control" and the window's mute and
// solo indicators follow.
//
// User-interface thread.
#include <cstdint>

#include "engine/core/records.h"
#include "platform/ui/wintypes.h"

namespace rx {

// Shift and Alt held together, or Shift alone while option 63
// ("OldShiftClickBehaviourInMixer") is set. keyFlags: the mouse message's.
[[nodiscard]] bool IsExclusiveClick(uint32_t keyFlags);

// The header switch under a window point of pane 0: 1 mute, 2 solo, -1
// none; the track index and the pane (0) when asked.
[[nodiscard]] int HeaderSwitchAt(ProjektInfo* project, int32_t x, int32_t y, int* track, int* pane);
// The header's record button under the point: 0, -1 none.
[[nodiscard]] int HeaderPopupButtonAt(ProjektInfo* project, int32_t x, int32_t y, int* track, int* pane);

// The button of a shown header under the point that opens the record
// popup on a right press (the record device, the input switch: their
// header button index), -1 none; the track's index when asked.
[[nodiscard]] int HeaderRecordButtonAt(ProjektInfo* project, int32_t x, int32_t y, int* track);
// A right press there: the track becomes current and its record popup
// opens (from the input switch with the input items). False when no such
// button is under the point.
bool OpenHeaderRecordPopup(ProjektInfo* project, int32_t x, int32_t y);
// The track whose header (pane 0) holds the point, -1 none. `border`, when
// asked, is the border under the point, within three rows of a header's
// top (that track's index) or bottom (the next index), also in a gap
// between two lanes; else -1.
[[nodiscard]] int TrackHeaderAt(ProjektInfo* project, int32_t x, int32_t y, int* border = nullptr);
// A right release on a header away from its switches: the track becomes
// current and the track-type popup opens. False when it did not.
bool OpenTrackTypePopupAt(ProjektInfo* project, int32_t x, int32_t y);

// Posts a message to the main frame window when it exists.
void PostToMainFrame(UINT message, WPARAM wParam, LPARAM lParam);

// 1 when a control took the press (or the double click), 0 otherwise. A
// wave project's channel buttons post their commands (33834, 33835) to
// the main frame.
int ClickViewControls(ProjektInfo* project, int32_t x, int32_t y, uint32_t keyFlags);
int DoubleClickViewControls(ProjektInfo* project, int32_t x, int32_t y);

// The mute and solo switches as the headers drive them: exclusive, every
// other track loses the switch; state -1 toggles, else 1 on, 0 off. The
// linked partner follows; the solos settle which tracks they silence; the
// indicators follow; with undo one undo step. The track's new state, -1
// for no such track.
// Index -1, all tracks: while any is muted (solo) the pattern is kept and
// every switch goes off; while none is, the kept pattern comes back. Index
// -2 (mute only) switches all off without keeping the pattern.
// Not exclusive, a track of a mute (solo) group switches the whole group,
// an inverted member the other way. Mute state -2: off, and the second
// input switch of each track switched goes off too.
int SwitchTrackMute(ProjektInfo* project, int index, bool exclusive, int state, bool undo);
inline constexpr int kMuteOffAndSecondInput = -2;
// Which tracks the lock switch reaches.
enum class LockScope {
  kThisTrack,    // the track toggles (its partner follows)
  kAllTracks,    // every track takes the track's new state
  kOtherTracks,  // every track but this one and its partner takes the state
                 // the first of them does not have; the track keeps its own
};
// The new state, -1 for no such track (or, for the other tracks, none).
int SwitchTrackLock(ProjektInfo* project, int index, LockScope scope, bool undo);
int SwitchTrackSolo(ProjektInfo* project, int index, bool exclusive, int state, bool undo);
inline constexpr int kAllTracks = -1;
inline constexpr int kAllTracksForget = -2;

}  // namespace rx
