/*
 * Lowers quiet FFT bins of a sample block and keeps the dehisser's graph curves in step with the
 * settings. MakeDehissKernelGains turns the settings into numbers once, and DehissSpectrumBlock
 * transforms a block, applies DehissBinGain to each bin below Nyquist and transforms back. The two
 * curve routines work on the shared offline buffers instead and do nothing until those are
 * allocated.
 */
#include "effects/dsp/hiss_attenuation.h"

#include <algorithm>
#include <cmath>

#include "effects/dsp/offline_fft_buffers.h"

DehissKernelGains MakeDehissKernelGains(const OfflineSpectralSettings& s) {
  DehissKernelGains g;
  // Absorption 50 gives 0.7 * 9 = 6.3; a mix of 20 gives a floor of 0.1 and a depth of 0.9.
  g.threshold = 0.7f * (std::pow(10.0f, 0.02f * s.absorption) - 1.0f);
  g.floor = std::pow(10.0f, -0.05f * s.mix);
  g.depth = 1.0f - g.floor;
  g.bypass = s.bypassDehiss != 0;
  g.inverse = s.inverse != 0;
  return g;
}

float DehissBinGain(const DehissKernelGains& g, float magnitude) {
  // With threshold 6.3 and magnitude 12.6, open is 0.5: the gain is 0.55 for depth 0.9 and floor
  // 0.1. Inverse gives 0.5 and ignores the mix.
  const float open = std::max(0.0f, 1.0f - g.threshold / magnitude);
  return g.inverse ? 1.0f - open : open * g.depth + g.floor;
}

void DehissSpectrumBlock(float* block, int32_t n, float* magnitudes, const DehissKernelGains& gains,
                         const rx::dsp::RealFFTSpec* fft) {
  if (block == nullptr || magnitudes == nullptr) return;
  rx::dsp::RealFFTForwardCCS(fft, block);
  if (!gains.bypass) {
    const int32_t h = n / 2;
    for (int32_t k = 0; k < h; ++k) {
      // Exact zeros are nudged so that the threshold never divides by 0.
      if (block[2 * k] == 0.0f) block[2 * k] = 0.0001f;
      // This also fills the imaginary part of bin 0, which is cleared again before the inverse
      // transform.
      if (block[2 * k + 1] == 0.0f) block[2 * k + 1] = 0.0001f;
      magnitudes[k] = block[2 * k] * block[2 * k] + block[2 * k + 1] * block[2 * k + 1];
    }
    for (int32_t k = 0; k < h; ++k) magnitudes[k] = std::sqrt(magnitudes[k]);
    for (int32_t k = 0; k < h; ++k) {
      const float g = DehissBinGain(gains, magnitudes[k]);
      block[2 * k] *= g;
      block[2 * k + 1] *= g;
    }
    block[1] = 0.0f;  // bin 0 is real in the packing
  }
  rx::dsp::RealFFTInverseCCS(fft, block);
}

void UpdateDehissThresholdCurve() {
  OfflineSpectralBuffers& b = OfflineBuffers();
  if (!b.allocated || b.inStatic == nullptr) return;
  const float o = std::pow(10.0f, 0.02f * OfflineSettings().absorption) - 1.0f;
  const int32_t h = std::min(OfflineSettings().Resolution, b.allocatedSize) / 2;
  for (int32_t k = 0; k < h; ++k) {
    const float d = b.inStatic[k] - o;
    // With o = 9 a bin of 12 shows 3, and a bin of 5 shows 0.0001.
    b.outStatic[k] = d > 0.0f ? d : 0.0001f;
    b.filterStart[k] = o + b.spectrumMin;
  }
}

void ApplyFilterLevelFigure() {
  OfflineSpectralBuffers& b = OfflineBuffers();
  if (!b.allocated || b.filterStatic == nullptr) return;
  const float level = std::clamp(OfflineSettings().levelFigure, -40.0f, 20.0f);
  const float g = level > 0.0f ? std::pow(10.0f, 0.05f * level) : std::pow(10.0f, 0.05f * (level - 1.0f));
  if (b.dehissFilterGain == 0.0f) b.dehissFilterGain = 1.0f;
  if (g == b.dehissFilterGain) return;
  // The whole curve (N/2 bins), not a fixed 1024: larger sizes keep their top.
  const int32_t h = std::min(OfflineSettings().Resolution, b.allocatedSize) / 2;
  // The curve already contains the previous gain; dividing it out first keeps repeated calls from
  // accumulating.
  const float undo = 1.0f / b.dehissFilterGain;
  for (int32_t k = 0; k < h; ++k) b.filterStatic[k] = b.filterStatic[k] * undo * g;
  b.dehissFilterGain = g;
}
