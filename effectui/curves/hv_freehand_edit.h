#pragma once
// What the mouse gestures do to a curve's columns: a stroke from the last
// pointer position to the new one, erasing, the raised-cosine bump and the
// smoothing after a stroke. Columns are plot columns (0 at the plot's left);
// rows are client rows. Protected columns (flag 1) are never changed.
// User-interface thread only.
#include <vector>

#include "effectui/curves/hv_freehand_points.h"

// Every column from x0 to x1 (either order, both included) inside the
// points: erasing marks it erased; drawing puts it on the line from (x0, y0)
// to (x1, y1) and clears the erased mark. Each visited column is marked as
// holding a value. Returns the number of columns changed.
int FreehandStroke(std::vector<FreehandPoint>& points, int x0, float y0, int x1, float y1, bool erase);

// Pushes the curve away from the pointer (x, y) with a raised-cosine bump a
// hundredth of the plot height high, as wide as the pointer is far from the
// curve (2.5 times with `wide`). False when the pointer lies on the curve or
// outside the points.
bool FreehandBump(std::vector<FreehandPoint>& points, int x, int y, int plotHeight, bool wide);

// Averages each interior column of [start, start + length) over `radius`
// columns either side (within the range); the radius shrinks while twice it
// exceeds the length, so that short strokes stay as drawn. The ends keep
// their rows; flags are not looked at.
void SmoothPointRange(int n, FreehandPoint* points, int start, int length, int radius);
