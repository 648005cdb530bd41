/*
 * Turns interleaved stereo frames into screen points around the middle of the area, the channel
 * sum upwards and the difference across.
 */
#include "effectui/compute/goniometer.h"

int32_t GoniometerPoints(const int16_t* frames, int32_t count, const GraphArea& area, int32_t* xs, int32_t* ys) {
  if (frames == nullptr || xs == nullptr || ys == nullptr || count < 1) return 0;
  if (area.top >= area.bottom || area.left >= area.right) return 0;
  const int64_t hh = (area.bottom - area.top) / 2, hw = (area.right - area.left) / 2;
  const int64_t cx = area.left + hw, cy = area.top + hh;
  for (int32_t i = 0; i < count; ++i) {
    const int64_t l = frames[2 * i], r = frames[2 * i + 1];
    // Since |r - l| is at most 65535, the offset stays below half the width.
    xs[i] = static_cast<int32_t>(cx + (r - l) * hw / 65536);
    ys[i] = static_cast<int32_t>(cy - (l + r) * hh / 65536);
  }
  return count;
}
