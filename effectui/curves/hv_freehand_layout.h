#pragma once
// Where the curve window's plot, scale strips and slider bars lie in its
// client area. User-interface thread only (plain computation).
#include "effectui/curves/hv_freehand_axis.h"

struct FreehandLayout {
  RECT client{}, inner{}, plot{};
  RECT sliders[2]{};  // x slider along the bottom, y slider along the right
  bool sliderShown[2] = {false, false};
};

// Lays out a client rectangle: the visible slider bars (16 pixels) come
// off the client first, the plot is then widened by one pixel right and
// down, and the strips of both axes (x: left, right; y: bottom, top) come
// off it in that order; their rectangles are stored into the axes. The
// bottom and top strips start at the left strip's left edge.
FreehandLayout LayOutFreehand(const RECT& client, FreehandAxis axes[2], const bool sliderExists[2]);
