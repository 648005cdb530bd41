/*
 * Changes rows and flags of a curve's points in place. The functions share no state; the caller
 * strokes first and then smooths the columns it covered.
 */
#include "effectui/curves/hv_freehand_edit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

int FreehandStroke(std::vector<FreehandPoint>& points, int x0, float y0, int x1, float y1, bool erase) {
  const int n = static_cast<int>(points.size());
  // Clipped columns may lie outside the points; an empty curve gives b = -1 and no pass.
  const int a = std::max(std::min(x0, x1), 0), b = std::min(std::max(x0, x1), n - 1);
  int changed = 0;
  for (int c = a; c <= b; ++c) {
    FreehandPoint& p = points[static_cast<size_t>(c)];
    if ((p.flags & kPointProtected) != 0) continue;
    if (erase) {
      p.flags |= kPointErased;
    } else {
      // The slope uses the unclipped ends, so a stroke leaving the plot keeps its angle.
      p.row = x1 == x0 ? y1 : y0 + (y1 - y0) * static_cast<float>(c - x0) / static_cast<float>(x1 - x0);
      p.flags &= static_cast<uint8_t>(~kPointErased);
    }
    p.flags |= kPointValued;
    ++changed;
  }
  return changed;
}

bool FreehandBump(std::vector<FreehandPoint>& points, int x, int y, int plotHeight, bool wide) {
  const int n = static_cast<int>(points.size());
  if (x < 0 || x >= n) return false;
  const float r = points[static_cast<size_t>(x)].row;
  double a = 0.01 * plotHeight;
  // Rows grow downwards: with the pointer below the curve, a negative height pushes it up.
  if (y > r) a = -a;
  int j = static_cast<int>(std::fabs(y - r));
  if (wide) j = static_cast<int>(j * 2.5);
  if (j == 0) return false;
  for (int c = std::max(x - j, 0); c <= std::min(x + j, n - 1); ++c)
    points[static_cast<size_t>(c)].row += static_cast<float>((std::cos((c - x) * 3.1416 / j) + 1) / 2 * a);
  return true;
}

void SmoothPointRange(int n, FreehandPoint* points, int start, int length, int radius) {
  if (n <= 0 || points == nullptr || length <= 0 || start < 0 || n < start + length) return;
  // Averages read this copy, as rows already smoothed would otherwise feed into their neighbours.
  std::vector<float> rows(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) rows[static_cast<size_t>(i)] = points[i].row;
  while (2 * radius > length) radius = radius / 2 - 1;
  // Shrinking can reach -1, as for radius 1 and length 1; 0 leaves each row as it was.
  radius = std::max(radius, 0);
  const int end = start + length - 1;
  for (int i = start + 1; i <= end - 1; ++i) {
    const int lo = std::max(i - radius, start), hi = std::min(i + radius, end);
    double sum = 0;
    for (int k = lo; k <= hi; ++k) sum += rows[static_cast<size_t>(k)];
    points[i].row = static_cast<float>(sum / (hi - lo + 1));
  }
}
