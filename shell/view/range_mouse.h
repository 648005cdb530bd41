#pragma once
// Ranges drawn with the mouse: a press in a lane starts a new range (or a
// cursor), Shift extends the range at the end nearer the press, a drag
// across tracks grows or shrinks the track span from the track pressed, a
// drag that began inside the range moves it (with Shift) or turns into an
// ordinary drag once it leaves the range, and a quick click collapses the
// range to a cursor. Ends may be out of order while a drag runs; the
// release puts them in order. The drag state is the gesture record's
// (mouse_gesture.h).
//
// User-interface thread.
#include <cstdint>

#include "engine/core/records.h"

namespace rx {

// A click: released within this many ms and pixels of the press.
inline constexpr uint32_t kClickMs = 100;
inline constexpr int kClickPixels = 9;
inline constexpr int32_t kFullSpanBottom = static_cast<int32_t>(0xC0000000u);
inline constexpr int32_t kFullSpanTop = 0x3FFFFFFF;

// 1 when a range gesture is under way or was done at once, 0 when nothing
// happened or a Shift-extension was completed. A negative y: the ruler's
// mapping (md_RulerMapping), no tracks or values.
int BeginRangeDrag(ProjektInfo* project, int32_t x, int32_t y, uint32_t keyFlags);
// Every move of a range drag; override (not negative) replaces the
// pointer's position.
void DragRange(ProjektInfo* project, const ViewMapping* mapping, int32_t x, int32_t y, int shiftSeen,
               uint32_t keyFlags, int64_t override);
void EndRangeDrag(ProjektInfo* project, int32_t x, int32_t y);
// Command 32781, arrangements: no span -> the current track; all tracks ->
// none; any other span -> all tracks.
void SelectAllTracksOfRange(ProjektInfo* project);
// Puts every open project's range ends in order.
void OrderAllRanges();

}  // namespace rx
