#include "effects/compute/loud_bursts.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t kQuietToEnd = 100;
constexpr int32_t kMargin = 100;  // left out at both ends without a marker list

int32_t HistogramSlot(int32_t length) {
  static constexpr int32_t kLimits[6] = {10, 20, 30, 50, 70, 100};
  for (int32_t i = 0; i < 6; ++i)
    if (length < kLimits[i]) return i;
  return 6;
}

void ScanChannel(const float* x, int32_t first, int32_t end, float threshold, BurstStatistics* stats) {
  bool inBurst = false;
  int32_t start = 0, lastLoud = 0, quiet = 0;
  for (int32_t i = first; i < end; ++i) {
    const bool loud = std::fabs(x[i]) > threshold;
    if (!inBurst) {
      if (!loud) continue;
      inBurst = true;
      start = lastLoud = i;
      quiet = 0;
    }
    if (!loud) {
      ++quiet;
    } else if (!(std::fabs(x[i + 1]) > threshold)) {
      lastLoud = i;  // the scan stops one sample before the data end
    }
    if (quiet > kQuietToEnd) {
      const int32_t length = lastLoud - start;
      ++stats->burstCount;
      if (stats->markers != nullptr) {
        stats->markers->push_back(
            static_cast<int32_t>(static_cast<double>(length / 2) * 0.1 + start + stats->positionOffset));
      }
      ++stats->histogram[HistogramSlot(length)];
      quiet = 0;
      inBurst = false;
    }
  }
}

}  // namespace

float LoudBurstThreshold(const BurstStatistics& stats) {
  if (stats.markers == nullptr) return 3.0f;
  const double s = std::clamp(static_cast<double>(stats.sensitivity), 0.0, 100.0);
  return static_cast<float>(std::pow((100.0 - s) * 0.01, 1.8) * 6000.0 + 4000.0);
}

void CountLoudBursts(const float* channel1, const float* channel2, int32_t count, BurstStatistics* stats) {
  if (channel1 == nullptr || channel2 == nullptr || stats == nullptr) return;
  const float threshold = LoudBurstThreshold(*stats);
  const bool listed = stats->markers != nullptr;
  const int32_t first = listed ? 0 : kMargin;
  // The last sample scanned keeps one after it for the end-of-burst test.
  const int32_t end = listed ? count - 1 : count - kMargin;
  std::fill(std::begin(stats->cleared), std::end(stats->cleared), 0);
  // A channel shorter than the margins scans nothing rather than taking a
  // negative length off the total.
  stats->scannedTotal += std::max(0, end - first);
  if (end <= first) return;
  ScanChannel(channel1, first, end, threshold, stats);
  ScanChannel(channel2, first, end, threshold, stats);
}
