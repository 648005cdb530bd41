#pragma once
// Presses and drags in the ruler strip above a pane: a marker pressed is
// grabbed and moves with the mouse once the press was held (with Ctrl
// every later marker moves along; a CD track start dropped past another
// track start asks whether the tracks change places); a press elsewhere
// sets the cursor and drags it; Alt drags the section by hand; and moving
// the pointer far up or down during any of these zooms the pane around
// the cursor (up out, down in; back near the press row restores the zoom
// of the press). While the cursor preview plays, its end is dragged to
// change the preview's length. The steps are called by the gesture dispatch
// (mouse_gesture.h); the drag state is its record.
//
// User-interface thread.
#include <cstdint>

#include "engine/core/records.h"

namespace rx {

// MarkerListEntry ml_State: the marker does not move.
inline constexpr uint32_t kMarkerStateLocked = 0x1;
// pi_Flags: every marker of the project stays (Alt still moves one).
inline constexpr uint32_t kPiMarkersLocked = 0x400;
inline constexpr int kOptionNoMouseZoomOnGrid = 1;
inline constexpr int kUndoTextMoveMarker = 586;    // "Move Marker"
inline constexpr int kTextSortCdTracksBefore = 121;
inline constexpr int kTextSortCdTracksBehind = 122;
// Flags3: no question before a CD track is moved.
inline constexpr uint32_t kFlags3NoCdTrackQuestion = 0x10000;
// The vertical zoom leaves this many pixels of dead band, then scales the
// length by e^0.05 a pixel in steps of 4.
inline constexpr int kRulerZoomDeadBand = 20;
inline constexpr int64_t kRulerZoomMinLength = 32;

// The pane whose ruler strip holds the point, plus 1; 0 none. The strip
// takes one pixel left of the pane and its right edge; its bottom row is
// the row above the lanes, whose first row belongs to the lane.
[[nodiscard]] int RulerStripAt(const ProjektInfo* project, int32_t x, int32_t y);
// The lower half of a pane's ruler strip, where the punch markers stand:
// the pane plus 1, 0 none (the same edges as RulerStripAt).
[[nodiscard]] int PunchStripAt(const ProjektInfo* project, int32_t x, int32_t y);
// While the cursor preview plays: the pane plus 1 whose ruler strip holds
// the point with the preview's end within kMarkerReach pixels of x; 0
// otherwise.
[[nodiscard]] int PreviewEndAt(const ProjektInfo* project, int32_t x, int32_t y);
// The preview section ends at pos; an end less than 100 ms after the start
// takes the start along (never before 0). "PreRollMillis" becomes the
// preview's length.
void DragPreviewEnd(ProjektInfo* project, int64_t pos);
// The active pane back to the section length of the press around
// `position` (applied and repainted); with pendingOnly only the pending
// zoom of the drag is dropped.
void ZoomPaneAt(ProjektInfo* project, int64_t position, bool pendingOnly);

// The press steps (marker, ruler): 1 when the press was taken.
int RulerPress(ProjektInfo* project, int32_t x, int32_t y, uint32_t keyFlags, const ViewMapping* forced);
// A move while md_RulerMapping is set; true when it was used up.
bool RulerDrag(ProjektInfo* project, int32_t x, int32_t y, uint32_t keyFlags, const ViewMapping* forced);
// The grabbed marker follows x (or override when not negative).
void DragMarker(ProjektInfo* project, int32_t x, int32_t y, int heldLong, int64_t override);
// Every marker after `marker` in its list moves by delta (both positions).
void ShiftFollowingMarkers(MarkerListEntry* marker, int64_t delta);
// Button up: the grabbed marker put in order (one undo step when it moved),
// then the zoom of the vertical movement kept or (Ctrl) undone.
void MarkerRelease(ProjektInfo* project, int32_t x, int32_t y, uint32_t keyFlags);
void RulerZoomRelease(ProjektInfo* project, uint32_t keyFlags, const ViewMapping* forced);

}  // namespace rx
