/*
 * Scales samples or mixes each stereo channel into the other, in place. The four loops are
 * independent; the 16-bit ones tally clamps locally and add them to the shared counters after the
 * loop. A null block or non-positive length changes nothing.
 */
#include "engine/mixing/gain_kernels.h"

#include <algorithm>

#include "engine/playback/mix_kernels.h"
#include "engine/services/master_bus.h"

namespace rx {

void ApplyGain16(int16_t* block, int32_t samples, int32_t factor1616, int step) {
  if (!block || samples <= 0) return;
  if (step < 1) step = 1;
  uint32_t clipped = 0;
  for (int32_t i = 0; i < samples; ++i) {
    int16_t& v = block[static_cast<int64_t>(i) * step];
    // The 64-bit product cannot overflow, and the shift rounds down: at factor 32768 a sample of 1
    // becomes 0 but -1 stays -1.
    const int64_t y = (static_cast<int64_t>(v) * factor1616) >> 16;
    if (y > 32767 || y < -32768) ++clipped;
    v = static_cast<int16_t>(std::clamp<int64_t>(y, -32768, 32767));
  }
  if (clipped) MixClipCount += clipped;
}

void ApplyGainFloat(float* block, int32_t samples, float factor, int step) {
  if (!block || samples <= 0) return;
  if (step < 1) step = 1;
  for (int32_t i = 0; i < samples; ++i) block[static_cast<int64_t>(i) * step] *= factor;
}

void StereoCrossFeed16(int16_t* block, int32_t frames, int32_t factor, int step) {
  if (!block || frames <= 0) return;
  if (step < 1) step = 2;
  // Keeps each product within 2^30, so the 32-bit sums below cannot overflow.
  factor = std::clamp(factor, -32768, 32767);
  uint32_t clipLeft = 0, clipRight = 0;
  for (int32_t i = 0; i < frames; ++i) {
    int16_t* f = block + static_cast<int64_t>(i) * step;
    const int32_t l = f[0], r = f[1];
    const int32_t nl = l + r * factor / 32768, nr = r + l * factor / 32768;
    clipLeft += nl > 32767 || nl < -32768;
    clipRight += nr > 32767 || nr < -32768;
    f[0] = static_cast<int16_t>(std::clamp(nl, -32768, 32767));
    f[1] = static_cast<int16_t>(std::clamp(nr, -32768, 32767));
  }
  AddClipCounts(clipLeft, clipRight);
}

void StereoCrossFeedFloat(float* block, int32_t frames, float percent, int step) {
  if (!block || frames <= 0) return;
  if (step < 1) step = 2;
  const float k = percent * 0.01f;
  for (int32_t i = 0; i < frames; ++i) {
    float* f = block + static_cast<int64_t>(i) * step;
    // Both values are read before either write, so the right sum uses the original left; nothing
    // is clamped here.
    const float l = f[0], r = f[1];
    f[0] = l + r * k;
    f[1] = r + l * k;
  }
}

}  // namespace rx
