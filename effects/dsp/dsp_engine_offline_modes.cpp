// The engine's offline spectral modes: each takes the time block of one
// channel into the spectrum, multiplies every bin by its gain and returns
// it to the time domain. The gains come from the curves the dialog set.
#include "effects/dsp/dsp_engine.h"

namespace {

// The module's gain buffer when it is made for n.
float* Gains(int32_t n) { return n >= 4 ? OfflineSpectralBuffer(2, n) : nullptr; }

}  // namespace

void CDSPEngine::ApplyFixedSpectralFilter(float* block, int32_t n) {
  float* gains = Gains(n);
  if (block == nullptr || gains == nullptr) return;
  if (!FixedSpectralGains(offlineModes_.curveKind, offlineModes_.curves, n, gains)) return;
  TransformForward(block, n);
  ApplyBinGains(block, gains, n);
  TransformInverse(block, n);
}

void CDSPEngine::MorphSpectralFilter(float* block, int32_t n, int32_t subMode) {
  float* gains = Gains(n);
  if (block == nullptr || gains == nullptr) return;
  OfflineSpectralSettings& m = offlineModes_;
  m.counter.Advance(m.position, FrameMode());
  if (!MorphSpectralGains(m.curveKind, subMode, m.curves, n, m.counter.frame, m.counter.divisor, gains)) return;
  TransformForward(block, n);
  ApplyBinGains(block, gains, n);
  TransformInverse(block, n);
}

void CDSPEngine::DehissOffline(float* block, int32_t n) {
  float* magnitude = OfflineSpectralBuffer(0, n);
  if (block == nullptr || magnitude == nullptr || n < 4) return;
  TransformForward(block, n);
  DehissOfflineSpectrum(block, n, offlineModes_.dehiss, offlineModes_.dehissCurve, magnitude);
  TransformInverse(block, n);
}
