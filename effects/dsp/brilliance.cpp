#include "effects/dsp/brilliance.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "effects/dsp/vector_ops.h"

namespace {
constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 2.0f * kPi;
// The band's top at the rate and FFT length it was first tuned for.
constexpr double kTopHz = 204.0 * 44100.0 / 512.0;
constexpr double kWideTopHz = 240.0 * 44100.0 / 512.0;
constexpr int32_t kRampBins = 25;

// The angle to within 3e-6 rad: a minimax polynomial of atan on [0, 1],
// folded out to the four quadrants without a branch, so that the loops
// over the bins vectorise. The phase vocoder runs it on every source bin of
// every frame; the library's atan2 cost more than the transforms. Zeros
// give what atan2 gives: the signs decide between 0 and pi.
inline float Angle(float y, float x) {
  const float ax = std::fabs(x), ay = std::fabs(y);
  const float hi = std::max(ax, ay), lo = std::min(ax, ay);
  const float a = lo / (hi > 0.0f ? hi : 1.0f), q = a * a;
  float r = a * (0.99997726f + q * (-0.33262347f + q * (0.19354346f + q * (-0.11643287f + q * (0.05265332f + q * -0.01172120f)))));
  r = ay > ax ? 0.5f * kPi - r : r;
  r = std::signbit(x) ? kPi - r : r;
  return std::signbit(y) ? -r : r;
}

void Polar(const float* c, float* magnitudes, float* phases, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    const float re = c[2 * i], im = c[2 * i + 1];
    magnitudes[i] = std::sqrt(re * re + im * im);
    phases[i] = Angle(im, re);
  }
}

// mag at the angle of each bin of c, into out: the bin's own direction
// scaled, without the angle's round trip through cos and sin. A bin of
// magnitude 0 points where the angle atan2 gives it points.
void AlongBins(const float* mag, const float* c, float* out, int32_t count) {
  int32_t zeros = 0;
  for (int32_t i = 0; i < count; ++i) {
    const float re = c[2 * i], im = c[2 * i + 1];
    const float r = std::sqrt(re * re + im * im);
    const float d = r > 0.0f ? r : 1.0f;
    zeros |= r > 0.0f ? 0 : 1;
    out[2 * i] = mag[i] * (re / d);
    out[2 * i + 1] = mag[i] * (im / d);
  }
  for (int32_t i = 0; i < count && zeros != 0; ++i) {
    const float re = c[2 * i], im = c[2 * i + 1];
    if (re * re + im * im > 0.0f) continue;
    const float phi = Angle(im, re);
    out[2 * i] = mag[i] * std::cos(phi);
    out[2 * i + 1] = mag[i] * std::sin(phi);
  }
}

}  // namespace

BrillianceBand DeriveBrillianceBand(const BrillianceSettings& s, int32_t n, int32_t sampleRate, int32_t frameMode) {
  BrillianceBand b;
  if (n < 4) return b;
  const double rate = sampleRate > 0 ? sampleRate : 44100;
  b.binWidth = static_cast<float>(rate / n);
  const double q = std::max(0.0, static_cast<double>(s.minFreq) * 0.5 / b.binWidth);
  b.sourceStart = static_cast<int32_t>(std::min(q, static_cast<double>(n / 2)));
  const bool wide = frameMode == kBrillianceWideFrameMode;
  const double top = std::lround((wide ? kWideTopHz : kTopHz) * n / rate);
  b.top = static_cast<int32_t>(std::min(top, static_cast<double>(n / 2)));
  b.level = s.strength * 0.5f * (s.originalPhase ? 0.3125f : 0.10526316f);
  if (wide) b.level *= s.originalPhase ? 1.1f : 1.2f;
  b.gain = std::pow(10.0f, 0.1f * b.level) - 1.0f;
  if (!(b.gain > 0.01f)) b.gain = 0.0f;
  return b;
}

bool BrillianceProcessor::Prepare(int32_t n) {
  if (n < 4 || (n & (n - 1)) != 0) {
    Release();
    return false;
  }
  const size_t half = static_cast<size_t>(n / 2);
  for (std::vector<float>* v : {&magnitude_, &phase_, &targetMag_, &targetFreq_, &targetPhase_,
                                &displayIn_, &displayOut_, &displayMag_, &displayPhase_}) {
    v->assign(half + 1, 0.0f);
  }
  added_.assign(static_cast<size_t>(n) + 2, 0.0f);
  n_ = n;
  ResetDisplay();
  return true;
}

void BrillianceProcessor::Release() {
  for (std::vector<float>* v : {&magnitude_, &phase_, &targetMag_, &targetFreq_, &targetPhase_, &added_,
                                &displayIn_, &displayOut_, &displayMag_, &displayPhase_}) {
    std::vector<float>().swap(*v);
  }
  n_ = 0;
}

void BrillianceProcessor::ResetDisplay() {
  std::fill(displayIn_.begin(), displayIn_.end(), 0.0f);
  std::fill(displayOut_.begin(), displayOut_.end(), 0.0f);
  displayCount_[0] = displayCount_[1] = 0;
  displayBlock_ = 0;
}

void BrillianceProcessor::AccumulateDisplay(const float* spectrum, bool output) {
  if (n_ == 0 || spectrum == nullptr) return;
  const int32_t half = n_ / 2;
  CartToPolar(spectrum, displayMag_.data(), displayPhase_.data(), half);
  float* sum = output ? displayOut_.data() : displayIn_.data();
  for (int32_t i = 0; i < half; ++i) sum[i] += displayMag_[i];
  ++displayCount_[output ? 1 : 0];
}

bool BrillianceProcessor::TakeDisplay(float* input, float* output, int32_t count) {
  if (n_ == 0 || displayCount_[0] == 0 || input == nullptr || output == nullptr) return false;
  const int32_t half = n_ / 2;
  constexpr float kScale = 1.0f / 32768.0f;
  const float inScale = kScale / static_cast<float>(displayCount_[0]);
  const float outScale = displayCount_[1] > 0 ? kScale / static_cast<float>(displayCount_[1]) : 0.0f;
  for (int32_t i = 0; i < count; ++i) {
    input[i] = i < half ? displayIn_[i] * inScale : 0.0f;
    output[i] = i < half ? displayOut_[i] * outScale : 0.0f;
  }
  std::fill(displayIn_.begin(), displayIn_.end(), 0.0f);
  std::fill(displayOut_.begin(), displayOut_.end(), 0.0f);
  displayCount_[0] = displayCount_[1] = 0;
  return true;
}

void BrillianceProcessor::ProcessSpectrum(float* x, int32_t n, const BrillianceSettings& s, const BrillianceBand& b,
                                          int32_t overlapCount, float* previousPhases, float* outputPhases) {
  if (x == nullptr || n != n_ || n_ == 0 || previousPhases == nullptr || outputPhases == nullptr) return;
  if (s.bypass || s.strength == 0.0f || b.gain == 0.0f) return;
  const int32_t half = n / 2;
  const int32_t q = b.sourceStart, m = std::min(b.top, half);
  // Source bins Q .. ceil(M/2) - 1: with an odd top (48 kHz at n 512) the
  // band's last bin comes from a source bin that must be analysed in this
  // frame, or it would sound what an earlier frame or band left there.
  const int32_t sourceEnd = (m + 1) / 2;
  const float d = static_cast<float>(std::max(overlapCount, 1));
  const float w = b.binWidth;
  // Only bins the band writes are read back; the added spectrum is read
  // whole when only it is heard.
  if (s.enhancedOnly || q >= sourceEnd) std::fill(added_.begin(), added_.end(), 0.0f);

  if (q < sourceEnd) {
    Polar(x + 2 * q, magnitude_.data() + q, phase_.data() + q, sourceEnd - q);
    for (int32_t j = q; j < sourceEnd; ++j) {
      float delta = phase_[j] - previousPhases[j] - static_cast<float>(j) * kTwoPi / d;
      previousPhases[j] = phase_[j];
      // The nearest multiple of pi (halves away from zero, exactly as
      // lround: a float plus 0.5 is exact in double), made even away from
      // zero, so that an odd multiple of pi wraps the same way as its
      // neighbours. Selects, not branches: the loop vectorises.
      const float turns = delta / kPi;
      int32_t k = static_cast<int32_t>(static_cast<double>(turns) + std::copysign(0.5, static_cast<double>(turns)));
      k += (k & 1) != 0 ? (k > 0 ? 1 : -1) : 0;
      delta -= static_cast<float>(k) * kPi;
      const float f = (delta * d / kTwoPi + static_cast<float>(j)) * w;
      magnitude_[j] *= 2.0f;
      phase_[j] = f;  // the source bin's frequency from here on
    }
    // Bins 2j and 2j + 1 take source bin j (with an odd top, bin M is
    // written and never read; the arrays hold n / 2 + 1 values).
    int32_t still = 0;
    for (int32_t j = q; j < sourceEnd; ++j) {
      const float mag = magnitude_[j], freq = 2.0f * phase_[j];
      targetMag_[2 * j] = targetMag_[2 * j + 1] = mag;
      targetFreq_[2 * j] = targetFreq_[2 * j + 1] = freq;
      still |= freq == 0.0f ? 1 : 0;
    }
    // A bin of no frequency continues the bin below it (a run continues the
    // first bin below the run).
    for (int32_t l = 2 * q + 1; l < m && still != 0; ++l) {
      if (targetFreq_[l] != 0.0f) continue;
      targetMag_[l] = targetMag_[l - 1];
      targetFreq_[l] = targetFreq_[l - 1];
    }
    if (s.originalPhase) {
      for (int32_t l = 2 * q; l < m; ++l) {
        float psi = outputPhases[l] + kTwoPi * targetFreq_[l] / (w * d);
        // Kept within one turn so that long runs lose no precision.
        psi = std::remainder(psi, kTwoPi);
        outputPhases[l] = psi;
        targetPhase_[l] = psi;
      }
    }
    if (s.originalPhase) {
      PolarToCart(targetMag_.data() + 2 * q, targetPhase_.data() + 2 * q, added_.data() + 2 * (2 * q), m - 2 * q);
    } else {
      // Each added bin takes the phase the spectrum already has there.
      AlongBins(targetMag_.data() + 2 * q, x + 2 * (2 * q), added_.data() + 2 * (2 * q), m - 2 * q);
    }
  }

  auto ramp = [q](int32_t l) { return l - q <= kRampBins ? 0.04f * static_cast<float>(l - q) : 1.0f; };
  if (s.enhancedOnly) {
    for (int32_t l = 0; l < half; ++l) {
      const float g = l >= q && l < m ? b.gain * ramp(l) : 0.0f;
      x[2 * l] = g * added_[2 * l];
      x[2 * l + 1] = g * added_[2 * l + 1];
    }
    return;
  }
  for (int32_t l = std::max(q, 2 * q); l < m; ++l) {
    const float g = b.gain * ramp(l);
    x[2 * l] += g * added_[2 * l];
    x[2 * l + 1] += g * added_[2 * l + 1];
  }
}
