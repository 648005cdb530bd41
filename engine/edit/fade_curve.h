#pragma once
// The gain curve the fade dialog draws: per pixel column the gain the fade
// kernels' curve reaches there, as the points of a polyline. Any thread
// (no state).
#include <cstdint>
#include <vector>

#include "engine/edit/range_kernels.h"

namespace rx {

struct CurvePoint {
  int x = 0;
  int y = 0;
};
// The drawing area is [left, right) x [top, bottom); the full height is
// 200 %. The first point is where the line starts, then one point per
// column. Empty for an area without width or height. In 64 bits, so a tall
// area at 200 % cannot overflow.
inline constexpr int64_t kFadeFullHeightGain = 268435400;
[[nodiscard]] std::vector<CurvePoint> FadeCurvePoints(int left, int top, int right, int bottom,
                                                      const FadeParameters& fade);

}  // namespace rx
