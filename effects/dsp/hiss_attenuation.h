#pragma once
// The offline dehisser's signal processing: the per-block kernel of the
// offline run (bins near or below a threshold from the absorption are
// lowered to a floor from the mix; the phase stays), and the two curve
// routines of its graph.
#include <cstdint>

#include "platform/dsp/real_fft.h"

struct OfflineSpectralSettings;

// The kernel's numbers from the settings: T = 0.7 (10^(0.02 absorption) - 1),
// u = 10^(-0.05 mix), D = 1 - u.
struct DehissKernelGains {
  float threshold = 0.0f;
  float floor = 1.0f;
  float depth = 0.0f;
  bool bypass = false;
  bool inverse = false;
};
[[nodiscard]] DehissKernelGains MakeDehissKernelGains(const OfflineSpectralSettings& s);
// The gain of one bin of magnitude m (m > 0).
[[nodiscard]] float DehissBinGain(const DehissKernelGains& g, float magnitude);

// The run's thread: one block of n samples in place (n + 2 floats);
// magnitudes holds n / 2 floats of scratch. The Nyquist bin stays.
void DehissSpectrumBlock(float* block, int32_t n, float* magnitudes, const DehissKernelGains& gains,
                         const rx::dsp::RealFFTSpec* fft);

// User-interface thread, on the working block. The expected result (filtered
// 1) is the analysis lowered by o = 10^(0.02 absorption) - 1, the threshold
// line (gain 2) o above the quietest bin.
void UpdateDehissThresholdCurve();
// Rescales the filter curve (gain 1, N/2 values) to the level figure
// (clamped to -40 .. 20 dB; 0 dB gives -1 dB); nothing without buffers.
void ApplyFilterLevelFigure();
