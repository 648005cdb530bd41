/*
 * Maps interleaved 16-bit stereo frames to pixel positions around the centre of an area, through
 * one loop that both public functions share.
 */
#include "effects/compute/goniometer.h"

namespace {

int32_t Plot(const int16_t* frames, int32_t count, const GraphArea& area, int32_t* xs, int32_t* ys, bool divideFirst) {
  if (frames == nullptr || xs == nullptr || ys == nullptr || count < 1) return 0;
  if (area.top >= area.bottom || area.left >= area.right) return 0;
  // The half extents are 64-bit so that the products with a sample sum or difference below cannot
  // overflow.
  const int64_t hh = (area.bottom - area.top) / 2, hw = (area.right - area.left) / 2;
  const int64_t cx = area.left + hw, cy = area.top + hh;
  // A half extent of 0 (an area one pixel wide) keeps every point on the centre line.
  const int64_t sw = hw > 0 ? 65536 / hw : 0, sh = hh > 0 ? 65536 / hh : 0;
  for (int32_t i = 0; i < count; ++i) {
    const int64_t l = frames[2 * i], r = frames[2 * i + 1];
    // The order of the integer division moves points. With hw = 100 and r - l = 32767, sw is 655
    // and gives 50 pixels, while the product form gives 3276700 / 65536 = 49.
    if (divideFirst) {
      xs[i] = static_cast<int32_t>(cx + (sw != 0 ? (r - l) / sw : 0));
      ys[i] = static_cast<int32_t>(cy - (sh != 0 ? (l + r) / sh : 0));
    } else {
      xs[i] = static_cast<int32_t>(cx + (r - l) * hw / 65536);
      ys[i] = static_cast<int32_t>(cy - (l + r) * hh / 65536);
    }
  }
  return count;
}

}  // namespace

int32_t GoniometerPoints(const int16_t* frames, int32_t count, const GraphArea& area, int32_t* xs, int32_t* ys) {
  return Plot(frames, count, area, xs, ys, false);
}

int32_t StereoImagePoints(const int16_t* frames, int32_t count, const GraphArea& area, int32_t* xs, int32_t* ys) {
  return Plot(frames, count, area, xs, ys, true);
}
