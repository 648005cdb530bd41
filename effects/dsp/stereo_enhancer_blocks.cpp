/*
 * Plans how many input portions the enhancer pulls for a block, and forwards band summing to
 * SumOrSoloBands with the solo request checked first.
 */
#include "effects/dsp/stereo_enhancer_blocks.h"

#include <algorithm>

#include "effects/compute/stereo_blocks.h"

EnhancerPortions PlanEnhancerPortions(int32_t n, bool reset, bool realTime, int64_t fill) {
  EnhancerPortions p;
  if (n <= 0) return p;
  if (realTime) {
    p.count = 1;
    p.frames = n;
    return p;
  }
  p.frames = kEnhancerPortion;
  int64_t k;
  if (reset) {
    const int64_t g = n < kEnhancerPortion ? kEnhancerPortion : n == kEnhancerPortion ? n + kEnhancerPortion : n;
    k = (g + 500) / kEnhancerPortion + (n >= kEnhancerPortion ? 1 : 0);
    // The estimate is corrected by at most two steps each way. The 500 to 756 window is one
    // portion wide, so stepping down from above 756 cannot fall below 500. For n = 512, k starts
    // at 3 + 1 = 4, and 1024 - 512 = 512 frames ahead needs no correction.
    for (int i = 0; i < 2; ++i)
      if (k * kEnhancerPortion - n < 500) ++k;
    for (int i = 0; i < 2; ++i)
      if (k * kEnhancerPortion - n > 756) k = std::max<int64_t>(0, k - 1);
  } else {
    k = n / kEnhancerPortion + 1;
    for (int i = 0; i < 2; ++i)
      if (fill + k * kEnhancerPortion < n + 500) ++k;
    for (int i = 0; i < 2; ++i)
      if (fill + k * kEnhancerPortion > n + 756) k = std::max<int64_t>(0, k - 1);
  }
  p.count = static_cast<int32_t>(k);
  return p;
}

int32_t SumEnhancerBands(float* out, const float* low, const float* middle, const float* high, int32_t first,
                         int32_t end, int32_t skip, int32_t soloBand, bool solo) {
  const bool named = soloBand >= 1 && soloBand <= 3;
  return SumOrSoloBands(out, low, middle, high, first, end, skip, soloBand, solo && named ? 1 : 0);
}
