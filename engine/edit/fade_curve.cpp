/*
 * Integrates a slope that itself changes by a constant amount per column, which gives a parabola
 * in integer arithmetic, and maps each gain to a clamped pixel row.
 */
#include "engine/edit/fade_curve.h"

#include <algorithm>

namespace rx {

std::vector<CurvePoint> FadeCurvePoints(int left, int top, int right, int bottom, const FadeParameters& fade) {
  std::vector<CurvePoint> out;
  const int64_t width = static_cast<int64_t>(right) - left;
  const int64_t height = static_cast<int64_t>(bottom) - top;
  if (width <= 0 || height <= 0) return out;
  const auto y = [&](int64_t gain) {
    const int64_t v = bottom - height * gain / kFadeFullHeightGain;
    return static_cast<int>(std::clamp<int64_t>(v, top, bottom - 1));
  };
  const int64_t a = (static_cast<int64_t>(fade.endGain) - fade.startGain) / width;
  // At curve 0 the step equals the mean slope and change is 0, a straight line; at 100 the step
  // starts at twice the mean and falls towards 0.
  int64_t step = a * (fade.curve + 100) / 100;
  const int64_t change = ((a - step) * 2) / width;
  int64_t gain = fade.startGain;
  out.reserve(static_cast<size_t>(width) + 1);
  out.push_back({left, y(gain)});
  for (int64_t i = 0; i < width; ++i) {
    gain += step;
    step += change;
    out.push_back({static_cast<int>(left + i), y(gain)});
  }
  return out;
}

}  // namespace rx
