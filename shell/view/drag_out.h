#pragma once
// A wave project's range dragged out of its window: over an arrangement
// the lane under the pointer shows where the new object would start (a
// stereo range is refused on a mono track), and the release there inserts
// the range as an object with one undo step in the arrangement; released
// over the frame's free workspace it becomes a new arrangement.
//
// User-interface thread.
#include <cstdint>

#include "engine/core/records.h"
#include "platform/ui/wintypes.h"

namespace rx {

inline constexpr int kCursorDropOk = 464;
inline constexpr int kCursorDropRefused = 465;
inline constexpr int kUndoTextExternalDrop = 576;  // "External Drag & Drop"
inline constexpr int kUndoTextDropObject = 542;    // "Creating new object by Drag & Drop"
inline constexpr int kMsgStereoOnMono = 21400;

// The project whose window lies under a screen point (wave projects
// first, then arrangements; the last match wins), the point in that
// window's client coordinates. Null: none.
ProjektInfo* ProjectUnderScreenPoint(POINT screen, POINT* client);
// 1 when the source's tracks fit the target's from `track` on.
int CanDropTracksAt(ProjektInfo* source, ProjektInfo* target, int track);
// The drop feedback for the pointer at (x, y) of `target`'s window (null:
// over no project); the cursor to show.
int UpdateDropFeedback(ProjektInfo* source, ProjektInfo* target, int32_t x, int32_t y);
// The release of a dragged-out range: the object inserted into the drop
// target (or a new arrangement made), the drag state cleared. 1 when
// something was inserted.
int CompleteRangeDragOut(ProjektInfo* source, int rightButton);

}  // namespace rx
