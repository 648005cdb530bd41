/*
 * Computes each window value from its formula in long double and stores it as float, with the
 * square root kinds taking the root of the same curve last. A second routine writes a two-sided
 * cosine taper outwards from a centre pointer.
 */
#include "effects/compute/windows.h"

#include <cmath>

void CreateWindowFunction(float* values, int32_t count, uint32_t kind, uint8_t periodic, float* scale) {
  // Written before the early return, so a caller gets the scale even for a kind that leaves the
  // values alone.
  if (scale != nullptr) *scale = count > 0 ? 4.0f / static_cast<float>(count) : 0.0f;
  if (kind > kWindowTriangle || kind == kWindowNone || values == nullptr || count <= 0) return;
  const int32_t d = periodic != 0 ? count : count - 1;
  if (d == 0) {
    values[0] = 1.0f;
    return;
  }
  const long double twoPi = 6.2831855f;
  const long double fourPi = 12.566371f;
  const long double dd = d;
  const int32_t rise = static_cast<int32_t>(std::ceil(static_cast<double>(count) * 0.5));
  for (int32_t i = 0; i < count; ++i) {
    const long double x = i;
    long double v = 1.0L;
    switch (kind) {
      case kWindowHann:
      case kWindowSqrtHann:
        v = 0.5L * (1.0L - std::cos(twoPi * x / dd));
        break;
      case kWindowHamming:
      case kWindowSqrtHamming:
        v = 0.54f - 0.46f * std::cos(twoPi * x / dd);
        break;
      case kWindowBlackman:
      case kWindowSqrtBlackman:
        v = 0.42f - 0.5L * std::cos(twoPi * x / dd) + 0.08f * std::cos(fourPi * x / dd);
        break;
      case kWindowBohman: {
        const long double c = x - count / 2;
        v = (1.0L - 2.0L * std::fabs(c) / dd) * std::cos(twoPi * c / dd) +
            std::fabs(std::sin(twoPi * c / dd)) / 3.14159265358979323846L;
        break;
      }
      case kWindowTriangleAlt:
      case kWindowTriangle:
      case kWindowSqrtTriangle:
        // With count 4 and periodic set, d is 4 and rise is 2, which gives 0, 0.5, 1, 0.5.
        v = i < rise ? 2.0L * x / dd : 2.0L * (count - x) / dd;
        break;
      default:
        break;
    }
    float f = static_cast<float>(v);
    // Rounding can leave a value just below 0, as at the start of Blackman (0.42 - 0.5 + 0.08),
    // and its root would be NaN.
    if (kind == kWindowSqrtHann || kind == kWindowSqrtHamming || kind == kWindowSqrtBlackman ||
        kind == kWindowSqrtTriangle)
      f = f > 0.0f ? std::sqrt(f) : 0.0f;
    values[i] = f;
  }
}

void MakeHammingTaper(float* centre, int32_t n) {
  if (centre == nullptr || n < 0) return;
  centre[0] = 1.0f;
  const double pi = 4.0 * std::atan(1.0);
  // The caller's buffer needs n values on both sides of centre. For n = 0 the loop does not run,
  // so nothing divides by 0; at i = n the value is 0.08.
  for (int32_t i = 1; i <= n; ++i) {
    const float v = static_cast<float>(0.46 * std::cos(i * pi / n) + 0.54);
    centre[-i] = v;
    centre[i] = v;
  }
}
