#include "effects/compute/band_splits.h"

#include <algorithm>
#include <cmath>

double SplitPositionToFrequency(int position) {
  if (position < kSplitFirstPosition) return kSplitLowestHz;
  if (position > kSplitLastPosition) return kSplitHighestHz;
  const double span = kSplitLastPosition - kSplitFirstPosition;
  return kSplitLowestHz * std::pow(kSplitHighestHz / kSplitLowestHz, (position - kSplitFirstPosition) / span);
}

int SplitFrequencyToPosition(double hz) {
  if (!(hz >= kSplitLowestHz)) return kSplitFirstPosition;
  if (hz > kSplitHighestHz) return kSplitLastPosition;
  const double span = kSplitLastPosition - kSplitFirstPosition;
  return static_cast<int>(span * std::log10(hz / kSplitLowestHz) / std::log10(kSplitHighestHz / kSplitLowestHz)) +
         kSplitFirstPosition;
}

SplitPositions ClampSplits(SplitPositions s, SplitHandle moved) {
  s.low = std::max(s.low, kSplitFirstPosition);
  if (moved == SplitHandle::kLow) {
    s.low = std::min(s.low, kSplitLastPosition - kSplitMinimumGap);
    s.high = std::max(s.high, s.low + kSplitMinimumGap);
    s.high = std::min(s.high, kSplitLastPosition);
  } else {
    // The upper end is held before the lower split follows: splits read
    // from the effect may both sit at the top, and a drag past the end must
    // not leave them closer than the gap.
    s.high = std::clamp(s.high, kSplitFirstPosition + kSplitMinimumGap, kSplitLastPosition);
    s.low = std::min(s.low, s.high - kSplitMinimumGap);
  }
  return s;
}
