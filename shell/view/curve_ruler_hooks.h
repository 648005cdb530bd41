#pragma once
// The project's ruler in the top strip of the effect dialogs' curve windows
// (the spectral cleaning view among them): the ruler and its markers drawn
// over the window's own stretch of the time line, a press that grabs a
// marker or sets the cursor, the drag and the release, as on a project
// window's ruler. Installed at start; user-interface thread.
#include <cstdint>

#include "effectui/curves/hv_freehand_ruler.h"
#include "engine/core/records.h"

namespace rx {

// The mapping a curve window's strip stands for: its columns over its
// stretch of positions, the ruler's baseline at `baseline`.
[[nodiscard]] ViewMapping CurveRulerMapping(const FreehandRulerSpan& span, int baseline);
// The marker of the project's list drawn within kMarkerReach pixels of x,
// the nearest one; null for none.
[[nodiscard]] MarkerListEntry* CurveRulerMarkerAt(ProjektInfo* project, const FreehandRulerSpan& span, int x);

// The edge of the project's marked range drawn within kMarkerReach pixels
// of x: kRangeEdgeLeft or kRangeEdgeRight, 0 for none (no range, or an
// edge out of view).
inline constexpr int kRangeEdgeLeft = 1, kRangeEdgeRight = 2;
[[nodiscard]] int CurveRulerRangeEdgeAt(const ProjektInfo* project, const FreehandRulerSpan& span, int x);

void InstallCurveRulerHooks();

}  // namespace rx
