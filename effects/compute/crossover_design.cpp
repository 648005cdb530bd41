/*
 * Turns crossover frequencies into transition bands and odd FIR lengths, and derives a high band
 * from low-pass taps. The quality's ripple and stopband figures affect only the length estimate;
 * the edges follow from frequency and the fixed slope. DesignCrossoverEdges relies on ascending
 * frequencies, which OrderMultibandCrossovers can establish beforehand.
 */
#include "effects/compute/crossover_design.h"

#include <algorithm>
#include <cmath>

namespace {

struct QualityRow {
  double ripple, stopband;
};
constexpr QualityRow kQuality[4] = {{0.2, -30}, {0.1, -35}, {0.1, -45}, {0.05, -75}};

struct TapLimits {
  int32_t min, max;
};
constexpr TapLimits kLimits[2][3] = {{{7, 499}, {5, 301}, {0, 0}}, {{7, 1023}, {5, 301}, {3, 151}}};

}  // namespace

int32_t CrossoverTapCount(double estimate, int32_t minTaps, int32_t maxTaps) {
  // Casting a double outside the int32_t range is undefined, so NaN and huge estimates take
  // maxTaps. An estimate of 78.9 becomes 78, then 77; the limits must be odd too, or the clamp
  // could return an even count.
  int32_t n = estimate > 0.0 && estimate < 1e9 ? static_cast<int32_t>(estimate) : maxTaps;
  if (n % 2 == 0) --n;
  return std::clamp(n, minTaps, maxTaps);
}

void DesignCrossoverEdges(const double* f, int32_t count, int32_t quality, CrossoverKind kind, CrossoverDesign* out) {
  if (f == nullptr || out == nullptr) return;
  count = std::clamp(count, 1, kind == kCrossoverMultiband ? 3 : 2);
  const QualityRow q = kQuality[std::clamp(quality, 1, 4) - 1];
  const double dp = std::pow(10.0, q.ripple / 20.0) - 1.0;
  const double ds = std::pow(10.0, q.stopband / 20.0);
  const double semitone = static_cast<float>(std::pow(2.0, 1.0 / 12.0));
  const double t = std::pow(semitone, (kCrossoverSlope * 0.25 + 0.75) * 12.0);
  // u is the mean of 1 and t, which puts f midway between the edges: slope 15 gives t = 2^4.5,
  // about 22.6, so pass is about 0.085 f and stop 1.92 f.
  const double u = (t - 1.0) * 0.5 + 1.0;
  for (int32_t k = 0; k < count; ++k) {
    out[k].pass = f[k] / u;
    out[k].stop = t * out[k].pass;
  }
  CrossoverDesign* c = out;
  c[0].stop = std::max(c[0].stop, c[0].pass + 0.00095);
  if (count > 1) c[1].stop = std::max({c[1].stop, c[1].pass + 0.0095, c[0].pass + 0.0095});
  if (count > 2) c[2].stop = std::max({c[2].stop, c[2].pass + 0.019, c[1].pass + 0.019, c[0].pass + 0.019});
  for (int32_t k = 0; k < count; ++k) c[k].stop = std::min(c[k].stop, 0.476);
  if (!(c[0].pass > 1e-8)) c[0].pass = 1e-8;
  for (int32_t k = 1; k < count; ++k)
    if (!(c[k].stop > 1e-8)) c[k].stop = 1e-8;
  const double numerator = (2.0 / 3.0) * std::log10(1.0 / (10.0 * dp * ds));
  for (int32_t k = 0; k < count; ++k) {
    const double width = c[k].stop - c[k].pass;
    // Edges that the 0.476 cap has closed leave no positive width; 1e30 then selects the longest
    // filter.
    c[k].estimate = width > 0.0 ? numerator / width : 1e30;
    c[k].taps = CrossoverTapCount(c[k].estimate, kLimits[kind][k].min, kLimits[kind][k].max);
  }
}

void OrderMultibandCrossovers(int32_t filterType, double* f1, double* f2, double* f3) {
  if (f1 == nullptr || f2 == nullptr || f3 == nullptr) return;
  if (filterType == 2) {
    *f1 = std::min(*f1, *f2);
  } else if (filterType == 3) {
    if (*f1 > *f2 || *f1 > *f3) *f1 = std::min(*f2, *f3);
    *f2 = std::min(*f2, *f3);
    *f2 = std::max(*f2, *f1);
    if (*f3 < *f2 || *f3 < *f1) *f3 = std::max(*f2, *f1);
  }
}

void MakeComplementTaps(const float* low, int32_t count, float* high) {
  if (low == nullptr || high == nullptr || count < 1) return;
  for (int32_t i = 0; i < count; ++i) high[i] = -low[i];
  // Low and high now sum to a unit impulse at the centre, which needs an odd count: 77 taps have
  // 38 on each side of index 38.
  high[count / 2] += 1.0f;
}
