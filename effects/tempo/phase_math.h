#pragma once
// The stretch engine's per-bin phase maths without a library call per bin:
// an angle by polynomial (within 4e-7 rad of atan2 in float), sine and
// cosine by polynomial after a quarter-turn reduction (within 2e-7 over
// |x| <= 1e4), and phases wrapped by subtracting the rounded multiple of
// 2 pi. Written without branches, so that the loops over the bins
// vectorise (phase_math.cpp is built for that). Magnitudes stay exactly as
// the library's square root in double gives them: the vocoder picks its
// peaks by comparing them.
//
// Any thread; nothing allocates.
#include <cmath>
#include <cstdint>

namespace rx::tempo {

// p - 2 pi round(p / 2 pi): in [-pi, pi], for |p| below 2^50.
inline double WrapPhase(double p) {
  constexpr double kTwoPi = 6.283185307179586476925;
  constexpr double kRound = 0x1.8p52;  // adding it rounds to an integer (|v| < 2^51)
  const double turns = (p * (1.0 / kTwoPi) + kRound) - kRound;
  return p - turns * kTwoPi;
}

// atan2(y, x) in float, zeros and signs as atan2 gives them.
inline float PhaseAngle(float y, float x) {
  constexpr float kPi = 3.14159265358979f;
  const float ax = std::fabs(x), ay = std::fabs(y);
  const float hi = ax > ay ? ax : ay, lo = ax > ay ? ay : ax;
  const float a = lo / (hi > 0.0f ? hi : 1.0f);  // [0, 1]
  // Above tan(pi / 8) the angle is pi / 4 + atan((a - 1) / (a + 1)).
  const bool upper = a > 0.414213562f;
  const float t = upper ? (a - 1.0f) / (a + 1.0f) : a;
  const float z = t * t;
  float r = (((8.05374449538e-2f * z - 1.38776856032e-1f) * z + 1.99777106478e-1f) * z - 3.33329491539e-1f) * z * t + t;
  r += upper ? 0.25f * kPi : 0.0f;
  r = ay > ax ? 0.5f * kPi - r : r;
  r = std::signbit(x) ? kPi - r : r;
  return std::signbit(y) ? -r : r;
}

// sin and cos of x.
inline void PhaseSinCos(float x, float* sine, float* cosine) {
  constexpr float kRound = 0x1.8p23f;
  const float turns = (x * 0.636619772f + kRound) - kRound;  // nearest multiple of pi / 2
  // x - turns pi / 2 in three parts (each exact against the multiple).
  const float r = ((x - turns * 1.5703125f) - turns * 4.837512969970703125e-4f) - turns * 7.54978995489188216e-8f;
  const float z = r * r;
  const float s = ((-1.9515295891e-4f * z + 8.3321608736e-3f) * z - 1.6666654611e-1f) * z * r + r;
  const float c = ((2.443315711809948e-5f * z - 1.388731625493765e-3f) * z + 4.166664568298827e-2f) * z * z - 0.5f * z + 1.0f;
  const int32_t q = static_cast<int32_t>(turns) & 3;
  const float sq = (q & 1) ? c : s, cq = (q & 1) ? s : c;
  *sine = (q & 2) ? -sq : sq;
  *cosine = ((q + 1) & 2) ? -cq : cq;
}

// magnitude[b] = |bin b| (as float(sqrt(double re^2 + im^2))), phase[b] its angle,
// over bins 0..count-1 of an interleaved spectrum.
void PolarBins(const float* spectrum, float* magnitude, float* phase, int32_t count);
// spectrum[2b], [2b + 1] = magnitude[b] cos, sin of phase[b].
void CartesianBins(const float* magnitude, const float* phase, float* spectrum, int32_t count);
// out[b] = WrapPhase(in[b x stride]) as float.
void WrapPhases(const float* in, int32_t stride, float* out, int32_t count);

}  // namespace rx::tempo
