/*
 * Turns a CCS spectrum back into samples and reports the largest one as a meter level. Both public
 * functions enter Resynthesise, which copies the spectrum into a work buffer, scales the bins if
 * noise values are given, transforms in place and hands the peak to MeterLevel, so the caller's
 * spectrum stays unchanged.
 */
#include "effects/compute/fft_meters.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "effects/compute/fft_helpers.h"

namespace {

float Resynthesise(void* window, MeterBar* bar, const float* spectrum, int32_t count, float* statePeak,
                   const float* noise, float a, float b, float c, uint32_t flags, float* work) {
  if (spectrum == nullptr || count < 1) return -140.0f;
  std::vector<float> own;
  if (work == nullptr) {
    own.assign(static_cast<size_t>(4) * count, 0.0f);
    work = own.data();
  } else {
    // The inverse transform also reads the bins above the copied ones, so a reused buffer must not
    // carry values from an earlier call.
    std::fill(work, work + 4 * count, 0.0f);
  }
  std::copy(spectrum, spectrum + count, work);
  if (noise != nullptr) {
    for (int32_t k = 0; 2 * k + 1 < count; ++k) {
      // Noise of zero or less gives the gain b alone and avoids dividing by zero. With a = 1, b =
      // 0.2, c = 0.8 and noise 4, n is 2 and the gain is 0.2 + 0.8 x 0.5 = 0.6.
      const float n = noise[k] > 0.0f ? std::sqrt(noise[k]) : 0.0f;
      const float g = b + c * (n > 0.0f ? std::max(1.0f - a / n, 0.0f) : 0.0f);
      work[2 * k] *= g;
      work[2 * k + 1] *= g;
    }
  }
  float db = -140.0f;
  if (RealFFTInverse(work, 2 * count) == 0) {
    float peak = 0.0f;
    for (int32_t i = 0; i < 2 * count; ++i) peak = std::max(peak, std::fabs(work[i]));
    db = MeterLevel(window, bar, peak * 517.7551f, flags);
  }
  if (statePeak != nullptr) *statePeak = 0.0f;
  return db;
}

}  // namespace

float SpectrumPeakMeter(void* window, MeterBar* bar, const float* spectrum, int32_t count, float* statePeak,
                        uint32_t flags, float* work) {
  return Resynthesise(window, bar, spectrum, count, statePeak, nullptr, 0, 0, 0, flags, work);
}

float NoiseGainPeakMeter(void* window, MeterBar* bar, const float* spectrum, int32_t count, float* statePeak,
                         const float* noise, float a, float b, float c, uint32_t flags) {
  return Resynthesise(window, bar, spectrum, count, statePeak, noise, a, b, c, flags, nullptr);
}
