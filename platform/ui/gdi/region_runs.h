#pragma once
// A region made at once from many rectangles, for shapes that callers scan
// from pictures of their own formats.
#include "platform/ui/gdi/gdi.h"

namespace rx::ui::gdi {
// `rects` must be banded: sorted by top, then left, rectangles of one band of
// equal top and bottom, none overlapping. An empty region for count 0.
HRGN RegionFromBandedRects(const RECT* rects, int count);
}  // namespace rx::ui::gdi
