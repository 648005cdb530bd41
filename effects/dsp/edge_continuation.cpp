#include "effects/dsp/edge_continuation.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int32_t M = kEdgeToneFrames;
// A peak counts as a tone when it stands this far above the spectrum
// around it (20 dB) ...
constexpr double kProminence = 10.0;
// ... over bins this far from it (past the window's main lobe).
constexpr int32_t kNearBins = 4, kFarBins = 40;
// and keeps its level within 3 dB from one frame to the next.
constexpr double kLevelDrift = 1.41;
// Peaks more than 80 dB under the strongest are the transform's rounding.
constexpr double kFloor = 1e-4;

// Hann-windowed transform of M values into `bins` (CCS, M + 2 floats).
// The window's cosine turns by rotation, not a cosine per value.
bool Transform(const float* x, const rx::dsp::RealFFTSpec* fft, float* bins) {
  const double turnCos = std::cos(2.0 * kPi / M), turnSin = std::sin(2.0 * kPi / M);
  double c = 1.0, s = 0.0;
  for (int32_t n = 0; n < M; ++n) {
    bins[n] = x[n] * static_cast<float>(0.5 - 0.5 * c);
    const double next = c * turnCos - s * turnSin;
    s = c * turnSin + s * turnCos;
    c = next;
  }
  return rx::dsp::RealFFTForwardCCS(fft, bins) == 0;
}

// Squared magnitudes serve the search: their order and their ratios
// (squared) are the magnitudes' own, without a root per bin.
double Power(const float* bins, int32_t k) {
  const double re = bins[2 * k], im = bins[2 * k + 1];
  return re * re + im * im;
}
double Magnitude(const float* bins, int32_t k) { return std::sqrt(Power(bins, k)); }

// The phase of bin k for a frame whose time origin is its centre: the
// window is symmetric about it, so a tone's phase there is the bin's own.
double CentredPhase(const float* bins, int32_t k) {
  const double p = std::atan2(bins[2 * k + 1], bins[2 * k]);
  return (k & 1) != 0 ? p + kPi : p;
}

double WrapPhase(double p) { return p - 2.0 * kPi * std::floor((p + kPi) / (2.0 * kPi)); }

}  // namespace

void StartEdgeContinuation(EdgeContinuation* c, const float* span, const rx::dsp::RealFFTSpec* fft, float* scratch) {
  c->tones = 0;
  if (fft == nullptr || rx::dsp::RealFFTSpecSize(fft) != M) return;
  float* early = scratch;     // the frame half a frame before the last one
  float* late = scratch + M + 2;  // the frame that ends at the last value
  if (!Transform(span, fft, early) || !Transform(span + M / 2, fft, late)) return;
  struct Peak {
    double level;  // squared magnitude
    int32_t bin;
  };
  Peak peaks[kEdgeMaxTones];
  int32_t found = 0;
  double around[2 * (kFarBins - kNearBins + 1)];
  for (int32_t k = 3; k + 2 <= M / 2; ++k) {
    const double m = Power(late, k);
    if (!(m > Power(late, k - 1) && m >= Power(late, k + 1) && m >= Power(late, k - 2) && m >= Power(late, k + 2)))
      continue;
    // The median of the bins around it: other tones nearby do not raise it.
    int32_t count = 0;
    for (int32_t j = kNearBins; j <= kFarBins; ++j) {
      if (k - j >= 1) around[count++] = Power(late, k - j);
      if (k + j <= M / 2) around[count++] = Power(late, k + j);
    }
    std::nth_element(around, around + count / 2, around + count);
    if (!(m > kProminence * kProminence * around[count / 2])) continue;
    const double e = Power(early, k);
    if (!(e > m / (kLevelDrift * kLevelDrift) && e < m * kLevelDrift * kLevelDrift)) continue;
    // The strongest peaks, weakest replaced first.
    if (found < kEdgeMaxTones) {
      peaks[found++] = {m, k};
    } else {
      Peak* weakest = std::min_element(peaks, peaks + found, [](const Peak& a, const Peak& b) { return a.level < b.level; });
      if (weakest->level < m) *weakest = {m, k};
    }
  }
  double strongest = 0.0;
  for (int32_t i = 0; i < found; ++i) strongest = std::max(strongest, peaks[i].level);
  for (int32_t i = 0; i < found; ++i) {
    const int32_t k = peaks[i].bin;
    if (peaks[i].level < kFloor * kFloor * strongest) continue;  // a ripple of the rounding, not a tone
    // Where the peak lies between the bins (a parabola through the log
    // levels), its height, then its frequency from the phase it turned
    // through in the half frame between the two frames.
    const double a = std::log(Magnitude(late, k - 1)), b = std::log(Magnitude(late, k)),
                 g = std::log(Magnitude(late, k + 1));
    const double curve = a - 2.0 * b + g;
    const double offset = curve < 0.0 ? std::clamp(0.5 * (a - g) / curve, -0.5, 0.5) : 0.0;
    const double height = std::exp(b - 0.25 * (a - g) * offset);
    const double coarse = 2.0 * kPi * (k + offset) / M;
    const double turned = CentredPhase(late, k) - CentredPhase(early, k);
    const double omega = coarse + WrapPhase(turned - coarse * (M / 2)) / (M / 2);
    if (std::fabs(omega - coarse) > kPi / M) continue;  // drifted by half a bin: not steady
    const double amplitude = 4.0 * height / M;                // the Hann window sums to M / 2
    // The late frame's centre lies M / 2 frames before the first frame past the end.
    const double phase = CentredPhase(late, k) + omega * (M / 2);
    EdgeTone& t = c->tone[c->tones++];
    t.re = amplitude * std::cos(phase);
    t.im = amplitude * std::sin(phase);
    t.stepRe = std::cos(omega);
    t.stepIm = std::sin(omega);
  }
}

float NextEdgeValue(EdgeContinuation* c) {
  double sum = 0.0;
  for (int32_t i = 0; i < c->tones; ++i) {
    EdgeTone& t = c->tone[i];
    sum += t.re;
    const double re = t.re * t.stepRe - t.im * t.stepIm;
    t.im = t.re * t.stepIm + t.im * t.stepRe;
    t.re = re;
  }
  return static_cast<float>(sum);
}
