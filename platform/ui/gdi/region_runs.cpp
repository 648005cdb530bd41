/*
 * Turns edge-based RECTs into one QRegion with a single setRects call, which relies on the
 * caller's banding and does not sort or merge.
 */
#include "platform/ui/gdi/region_runs.h"

#include <vector>

#include "platform/ui/gdi/surface.h"

namespace rx::ui::gdi {

// Null `rects` or a negative count also gives an empty region.
HRGN RegionFromBandedRects(const RECT* rects, int count) {
  QRegion region;
  if (rects && count > 0) {
    std::vector<QRect> qt;
    qt.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
      qt.emplace_back(rects[i].left, rects[i].top, rects[i].right - rects[i].left, rects[i].bottom - rects[i].top);
    region.setRects(qt.data(), count);
  }
  return RegionFromQRegion(region);
}

}  // namespace rx::ui::gdi
