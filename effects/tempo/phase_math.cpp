/*
 * Runs the header's inline phase maths over whole arrays of bins, converting between interleaved
 * (re, im) pairs and separate magnitude and phase arrays.
 */
#include "effects/tempo/phase_math.h"

namespace rx::tempo {

void PolarBins(const float* spectrum, float* magnitude, float* phase, int32_t count) {
  for (int32_t b = 0; b < count; ++b) {
    const double re = spectrum[2 * b], im = spectrum[2 * b + 1];
    magnitude[b] = static_cast<float>(std::sqrt(re * re + im * im));
  }
  // Reads the spectrum a second time, so magnitude must not overlap it.
  for (int32_t b = 0; b < count; ++b) phase[b] = PhaseAngle(spectrum[2 * b + 1], spectrum[2 * b]);
}

void CartesianBins(const float* magnitude, const float* phase, float* spectrum, int32_t count) {
  for (int32_t b = 0; b < count; ++b) {
    float s, c;
    PhaseSinCos(phase[b], &s, &c);
    spectrum[2 * b] = magnitude[b] * c;
    spectrum[2 * b + 1] = magnitude[b] * s;
  }
}

void WrapPhases(const float* in, int32_t stride, float* out, int32_t count) {
  // Widened to 64 bits first, since b times stride may exceed int32_t.
  for (int32_t b = 0; b < count; ++b) out[b] = static_cast<float>(WrapPhase(in[static_cast<int64_t>(b) * stride]));
}

}  // namespace rx::tempo
