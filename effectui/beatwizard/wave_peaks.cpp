/*
 * Turns a section of a sample into one peak per pixel column, by way of a map of block peaks that
 * outlives the call; columns look up blocks, and a missing block is read and stored.
 */
#include "effectui/beatwizard/wave_peaks.h"

#include <algorithm>
#include <cmath>

namespace rx {

bool WavePeakCache::Columns(int64_t start, int64_t end, int width, int64_t limit, int channels, ReadBlock read,
                            void* user, std::vector<float>* peaks) {
  width = std::max(width, 1);
  channels = std::max(channels, 1);
  peaks->assign(static_cast<size_t>(width), 0.0f);
  if (end <= start) return true;
  // The blocks outside the section go: the cache holds one section's worth.
  const int64_t firstBlock = start / kBlock, lastBlock = (end - 1) / kBlock;
  blocks_.erase(blocks_.begin(), blocks_.lower_bound(firstBlock));
  blocks_.erase(blocks_.upper_bound(lastBlock), blocks_.end());
  std::vector<float> block(static_cast<size_t>(kBlock * channels));
  bool readable = true;
  const auto blockPeak = [&](int64_t k) {
    const auto known = blocks_.find(k);
    if (known != blocks_.end()) return known->second;
    const int64_t at = k * kBlock;
    // A block across the end is read short; one wholly past `limit` is stored as 0 without a read,
    // so a sample that grew needs Forget first.
    const int64_t n = std::min(kBlock, limit - at);
    float peak = 0.0f;
    if (n > 0) {
      // Unread, the block shows nothing and is not kept: kept as silence
      // it would stay flat after the sample reads again.
      if (!readable) return 0.0f;
      std::fill(block.begin(), block.end(), 0.0f);
      if (read == nullptr || !read(user, at, n, block.data())) {
        readable = false;
        return 0.0f;
      }
      for (int64_t i = 0; i < n * channels; ++i) peak = std::max(peak, std::fabs(block[static_cast<size_t>(i)]) / 32768.0f);
    }
    blocks_.emplace(k, peak);
    return peak;
  };
  const int64_t span = end - start;
  for (int x = 0; x < width; ++x) {
    const int64_t a = start + span * x / width;
    // At least one frame per column: 10 frames over 40 columns give a = 0, b = 1 for column 0
    // instead of an empty range, so zooming in repeats frames and leaves no gaps.
    const int64_t b = std::max(a + 1, start + span * (x + 1) / width);
    float peak = 0.0f;
    for (int64_t k = a / kBlock; k <= (b - 1) / kBlock; ++k) peak = std::max(peak, blockPeak(k));
    (*peaks)[static_cast<size_t>(x)] = std::min(peak, 1.0f);
  }
  return readable;
}

}  // namespace rx
