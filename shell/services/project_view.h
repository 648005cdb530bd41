#pragma once
// The marked range as the windows show and move it: the selection, its
// borders, the range history, the section and the marks drawn in the lanes.
#include <cstdint>

#include "engine/core/records.h"
#include "engine/project/clip_level_mark.h"
#include "engine/project/ranges.h"

namespace rx {

// Entry 0 of the range history (kept by PushRangeHistory of the
// transport's range code) becomes the range; the range it replaces, when a real one, takes
// the first empty entry: used again and again it cycles through them.
void RecallLastRange(ProjektInfo* project);
// Track spans: every track; or, for a real range without one, the span of
// history entry 0 (a single track there: the current track).
void SetFullChannelSpan(ProjektInfo* project, RangeInfo* range);
void FillChannelSpan(ProjektInfo* project, RangeInfo* range);
// Commands 33176..33179: the range's start (kinds 0, 1) or end (2, 3) one
// step left (even kinds) or right: to the snap point with beat-grid or
// time-code snapping, else by two pixels of the active pane (at least one
// sample). Ends held to the project and kept in order.
void NudgeRangeBorder(ProjektInfo* project, int kind);
inline constexpr unsigned kCmdNudgeRangeStartLeft = 33176;
inline constexpr unsigned kCmdNudgeRangeEndRight = 33179;

// Range and cursor moves of the keys and commands. Kinds (left / right):
// 0 both ends by delta; 1 the start by delta (right: the end follows it);
// 2 the end by delta; 3 a cursor at the start / at the end; 4 the range
// from the project start / to the project end; 5 the range one own length
// back / on (nothing when it would leave the project); 6 a cursor at the
// project start / at the end of the objects (or of the project); 7 (right
// only) the whole project with the full value span; 8 a cursor delta on
// from the start; 9 (left only) a cursor at delta. Nothing for an empty
// project or while this project plays into a recording. Ends are held to
// the project; the active pane keeps the cursor in sight; a playing
// project restarts at the cursor (deferred when restartMode is set, as a
// held key asks); the result goes into the range history.
void MoveRangeLeft(ProjektInfo* project, int kind, int64_t delta, int restartMode);
void MoveRangeRight(ProjektInfo* project, int kind, int64_t delta, int restartMode);
inline constexpr unsigned kCmdRangeFoldLeft = 32779;
inline constexpr unsigned kCmdRangeFoldRight = 32780;
inline constexpr unsigned kCmdRangeOverAll = 32781;
inline constexpr unsigned kCmdCursorToStart = 32782;
inline constexpr unsigned kCmdCursorToEnd = 32783;
inline constexpr unsigned kCmdRangeToStart = 32874;
inline constexpr unsigned kCmdRangeToEnd = 32875;
inline constexpr unsigned kCmdCursorToRangeStart = 33024;
inline constexpr unsigned kCmdCursorToRangeEnd = 33025;
// While the project plays and its play position is known: the cursor goes
// there (the track span filled when it had none). Either way history entry
// 0 then holds the current range.
void PlaceCursorAtPlayPosition(ProjektInfo* project);
// Scrolls the active pane so that the cursor (the range's left) is in
// sight, with a twelfth of the section as margin when asked.
// Every call counts as a move of the view by the user: the play position
// is not followed for a while after it (MsSinceUserViewMove).
void KeepCursorVisible(ProjektInfo* project, bool withMargin);
// Milliseconds since the user last moved a view (a very large value when
// never).
[[nodiscard]] uint32_t MsSinceUserViewMove();
// Has the project's window repaint. Bit 0 clear: at once (bit 1 the tracks
// only, else the layout pass first). Bit 0 set: invalidated with erase for
// a later paint (bit 1 the track area of an arrangement, bit 2 its
// track-header column (nothing for a wave project), else the whole frame).
// 0 for a project that is not open or has no window.
int RefreshProjectWindow(ProjektInfo* project, int flags);
// The object-editor mark of an arrangement object (the object the object
// page shows carries kObjectEditorMark in ple_State): the page's blink
// lights it (state 1) or darkens it (0); -1 gives it its steady look, lit
// while the object carries the flag. The project's window is redrawn.
// User-interface thread.
void DrawObjectEditorMark(ProjektInfo* project, const PlayListEntry* object, int state);
// Whether a lane shows the object's editor mark now.
[[nodiscard]] bool ObjectEditorMarkLit(const PlayListEntry* object);
// Moves the visible section of every pane showing the project so that it is
// centred on `position`, keeping its width; panes already showing the
// position stay where they are. True when a pane moved.
bool CenterSectionOnPosition(ProjektInfo* project, int64_t position);
// Widens the visible track span of every pane of an arrangement so that it
// shows track `trackIndex` (0-based), as a result placed on a track out of
// sight must be seen.
void WidenVisibleTrackSpan(ProjektInfo* project, int trackIndex);
// Views and marker displays forget a project that goes away.
void ForgetProjektInViews(ProjektInfo* project);

}  // namespace rx
