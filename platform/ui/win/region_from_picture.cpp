// Window shapes from skin pictures: every pixel that is not the key colour
// (within a per-channel tolerance) belongs to the region, collected as row runs.
#include <cstdlib>
#include <vector>

#include "platform/ui/gdi/surface.h"
#include "platform/ui/win/environment.h"

HRGN rx::ui::win::RegionFromPicture(const uint32_t* pixels, int width, int height, int stride,
                                    COLORREF key, COLORREF tolerance) {
  if (!pixels || width <= 0 || height <= 0 || stride < width * 4) return nullptr;
  const int kr = GetRValue(key), kg = GetGValue(key), kb = GetBValue(key);
  const int tr = GetRValue(tolerance), tg = GetGValue(tolerance), tb = GetBValue(tolerance);
  // Row runs come out sorted by row, then column, and never overlap: the
  // banded order a region is built from directly.
  std::vector<QRect> runs;
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(
        reinterpret_cast<const uint8_t*>(pixels) + static_cast<size_t>(y) * stride);
    int runStart = -1;
    for (int x = 0; x <= width; ++x) {
      bool opaque = false;
      if (x < width) {
        const uint32_t p = row[x];
        const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        opaque = std::abs(r - kr) > tr || std::abs(g - kg) > tg || std::abs(b - kb) > tb;
      }
      if (opaque && runStart < 0) runStart = x;
      if (!opaque && runStart >= 0) {
        runs.emplace_back(runStart, y, x - runStart, 1);
        runStart = -1;
      }
    }
  }
  QRegion region;
  if (!runs.empty()) region.setRects(runs.data(), static_cast<int>(runs.size()));
  return rx::ui::gdi::RegionFromQRegion(region);
}
