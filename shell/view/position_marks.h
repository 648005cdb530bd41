#pragma once
// The inverted marks that editing and playback draw straight into a
// project window over its lanes: lines at positions through the lanes
// and small ticks above a pane's first lane. Each is drawn with R2_NOT,
// so the same call again takes it away and no pixels are kept.
// User-interface thread.
#include <cstdint>

#include "engine/core/records.h"
#include "platform/ui/wintypes.h"

namespace rx {

// Whether the track's place in the track list lies in the pane's visible
// range; false for a track not in the list.
[[nodiscard]] bool IsTrackInPane(const ProjektInfo* project, const SampleInfo* track, int pane);
// A line at `position` down one lane with the device's pen and raster
// operation, when the lane is at least 3 px wide and high and the position
// lies in its section (both ends included).
void DrawPositionLine(const ProjektInfo* project, const ViewMapping* lane, int64_t position, HDC dc);
// Lines at both positions through every visible lane of every pane, each
// pane's x from its first track's mapping (a position outside a pane's
// section draws no line there), inverted into the project's window.
void InvertPositionLines(ProjektInfo* project, int64_t positionA, int64_t positionB);
// A tick ending just above y at x: a line of 9 px at x and of 5 px beside
// it, inverted into the project's window.
void InvertTick(ProjektInfo* project, int x, int y);
// Ticks at both positions above the first visible lane of each pane.
void InvertRangeTicks(ProjektInfo* project, int64_t positionA, int64_t positionB);
// The range inverted in one lane of track `trackIndex` into `dc`: a cursor
// as one line down the lane; a range with a length over its columns, in an
// arrangement only in the lanes of the tracks it spans. Nothing for a
// lane under 3 px, a range before 0 or outside the section, or while
// scrubbing. Twice gives the picture back.
void InvertRangeInLane(const ProjektInfo* project, int trackIndex, const ViewMapping* lane, const RangeInfo& range,
                       HDC dc);
// Turns the lane's inverted range `before` into `after`: two real ranges
// the lane shows both of (a wave project's, or an arrangement's on a
// track in both spans) by inverting only their difference; otherwise,
// when they differ at all, `before` off and `after` on. Applied again
// with the same ranges it gives the picture back.
void RedrawRangeChangeInLane(const ProjektInfo* project, int trackIndex, const ViewMapping* lane,
                             const RangeInfo& before, const RangeInfo& after, HDC dc);

}  // namespace rx
