#pragma once
// The section bars of a project window's panes. The position bar maps the
// whole project onto its width and marks the pane's visible section as a
// stretch (never narrower than 16 px): a press beside the stretch scrolls
// a step (and repeats while held), dragging the stretch scrolls, dragging
// one of its edges zooms, the right button drags the edges as well or
// jumps to the next object edge, and a double click on the stretch shows
// the whole project. A press in a value bar is taken and starts nothing.
// Beside them: the reset of a project's view and the copy of one pane's
// view into another.
//
// User-interface thread.
#include <cstdint>

#include "engine/core/records.h"
#include "platform/ui/wintypes.h"

namespace rx {

struct PaneLayout;

inline constexpr int kMinStretchPixels = 16;
inline constexpr int kOptionSymmetricZoomBars = 23;

// Places the bars of every pane: the position bar in the margin below the
// pane's lanes, as the skin insets it; the value bars stay empty while the
// skin keeps no margin at the lanes' right.
void PlaceSectionBars(ProjektInfo* project, const PaneLayout& layout);
// pane for a value bar, pane + 3 for a position bar, -1 none.
[[nodiscard]] int SectionBarAt(const ProjektInfo* project, int32_t x, int32_t y);
// The marked stretch of a pane's position bar and its edge grip width.
void GetSectionStretch(ProjektInfo* project, int pane, bool widen, int32_t* sx, int32_t* ex, int32_t* grip);

// The steps the gestures run; 1 when the bar took the press.
int PressSectionBar(ProjektInfo* project, int32_t x, int32_t y, uint32_t keyFlags);
void DragSectionBar(ProjektInfo* project, int32_t x, int32_t y, uint32_t keyFlags);
int EndSectionBarDrag(ProjektInfo* project, int32_t x, int32_t y);
int DoubleClickSectionBar(ProjektInfo* project, int32_t x, int32_t y);
int RightPressSectionBar(ProjektInfo* project, int32_t x, int32_t y);
// Over a position bar: true, *cursor the size cursor over the stretch's
// edges (and while an edge is dragged), else the default (0).
bool SectionBarCursor(ProjektInfo* project, int32_t x, int32_t y, int* cursor);

// A pane's position bar drawn flat: the bar, the pane's visible section a
// raised stretch on it (never narrower than 16 px), the section's length as
// a time code inside the stretch, or beside it when the stretch is narrow.
// Only mode 0 draws.
void DrawSectionBar(ProjektInfo* project, SampleInfo* track, const ViewMapping* trackMapping,
                    const ViewMapping* barMapping, int mode, int pane, HDC dc);
// The bar of every pane.
void DrawAllSectionBars(ProjektInfo* project, HDC dc);

// The range becomes a cursor at 0 with the default value span, every
// track's panes show the whole project and all values.
void ResetViewZoom(ProjektInfo* project, int keepSnapshots);
// Every track's mapping of pane `to` takes the size, values, display factor,
// section and lane size of `from`.
void CopyPaneView(ProjektInfo* project, int from, int to);

}  // namespace rx
