/*
 * Turns a filter kind, frequency, width, rate and gain into the five coefficients that the inline
 * processing step uses. Construction, Init and Set store the parameters and then call Design,
 * which can also be called alone after a field has changed. Design doesn't touch the running
 * state.
 */
#include "effects/reverb/reverb_biquad.h"

#include <cmath>

namespace rx::reverb {

namespace {
constexpr double kTwoPi = 6.2831855f;  // the single-precision value the designs use
constexpr double kLowestRate = 11025, kHighestRate = 192000;
}  // namespace

// ln2Half must be set before Design, which uses it for alpha.
ReverbBiquad::ReverbBiquad() : ln2Half(std::log(2.0) / 2) {
  sampleRate = ReverbClamp(sampleRate, kLowestRate, kHighestRate);
  frequency = ReverbClamp(frequency, 1.0, 0.49 * sampleRate);
  Design();
}

// With a gain of 0 dB, A is 1 and the shelf's numerator equals its denominator, hence unity.
void ReverbBiquad::Init() {
  type = RB_LOW_SHELF;
  frequency = 1000;
  width = 1.0;
  sampleRate = 44100;
  gain = 0;
  linearGain = 0;
  s1 = s2 = 0;
  Design();
}

// s1 and s2 stay, so a sounding section carries on through a change; only Init clears them.
void ReverbBiquad::Set(int32_t newType, double newFrequency, double newWidth, double newRate, double newGain,
                       bool newLinearGain) {
  type = newType;
  frequency = ReverbClamp(newFrequency, 1.0, 0.49 * sampleRate);
  width = newWidth;
  sampleRate = ReverbClamp(newRate, kLowestRate, kHighestRate);
  gain = newGain;
  linearGain = newLinearGain ? 1 : 0;
  Design();
}

void ReverbBiquad::Design() {
  const double w0 = kTwoPi * frequency / sampleRate;
  const double sn = std::sin(w0), cs = std::cos(w0);
  // Width in octaves; w0 / sn makes up for the bilinear warping, from about 1 at low frequencies
  // to 1.57 at a quarter of the rate.
  const double alpha = sn * std::sinh(ln2Half * width * w0 / sn);
  // A is the square root of the amplitude: +6 dB gives about 1.41, and the shelves and the peak
  // reach A * A, about 2. With linearGain, gain is A itself.
  const double A = linearGain ? gain : std::pow(10.0, gain * 0.025);
  const double beta = std::sqrt(A) / width * sn;
  double c[6];  // b0, b1, b2, a0, a1, a2
  switch (type) {
    case RB_LOW_PASS:
      c[0] = (1 - cs) / 2, c[1] = 1 - cs, c[2] = (1 - cs) / 2;
      c[3] = 1 + alpha, c[4] = -2 * cs, c[5] = 1 - alpha;
      break;
    case RB_BAND_PASS:
      c[0] = sn / 2, c[1] = 0, c[2] = -sn / 2;
      c[3] = 1 + alpha, c[4] = -2 * cs, c[5] = 1 - alpha;
      break;
    case RB_HIGH_PASS:
      c[0] = (1 + cs) / 2, c[1] = -(1 + cs), c[2] = (1 + cs) / 2;
      c[3] = 1 + alpha, c[4] = -2 * cs, c[5] = 1 - alpha;
      break;
    case RB_LOW_SHELF:
      c[0] = A * ((A + 1) - (A - 1) * cs + beta);
      c[1] = 2 * A * ((A - 1) - (A + 1) * cs);
      c[2] = A * ((A + 1) - (A - 1) * cs - beta);
      c[3] = (A + 1) + (A - 1) * cs + beta;
      c[4] = -2 * ((A - 1) + (A + 1) * cs);
      c[5] = (A + 1) + (A - 1) * cs - beta;
      break;
    case RB_PEAK:
      c[0] = 1 + alpha * A, c[1] = -2 * cs, c[2] = 1 - alpha * A;
      c[3] = 1 + alpha / A, c[4] = -2 * cs, c[5] = 1 - alpha / A;
      break;
    case RB_HIGH_SHELF:
      c[0] = A * ((A + 1) + (A - 1) * cs + beta);
      c[1] = -2 * A * ((A - 1) + (A + 1) * cs);
      c[2] = A * ((A + 1) + (A - 1) * cs - beta);
      c[3] = (A + 1) - (A - 1) * cs + beta;
      c[4] = 2 * ((A - 1) - (A + 1) * cs);
      c[5] = (A + 1) - (A - 1) * cs - beta;
      break;
    case RB_BILINEAR_LOW_PASS: {
      // The tangent prewarps the cutoff so that it lands on frequency; at a quarter of the rate K
      // is 1.
      const double K = std::tan(w0 / 2);
      c[0] = K * K, c[1] = 2 * K * K, c[2] = K * K;
      c[3] = 1 + K / width + K * K, c[4] = 2 * (K * K - 1), c[5] = 1 - K / width + K * K;
      break;
    }
    case RB_NOTCH:
      c[0] = 1, c[1] = -2 * cs, c[2] = 1;
      c[3] = 1 + alpha, c[4] = -2 * cs, c[5] = 1 - alpha;
      break;
    default:
      c[0] = 1, c[1] = c[2] = 0, c[3] = 1, c[4] = c[5] = 0;
      break;
  }
  // A width of 0 or a gain no control gives leaves no usable design: the
  // section then passes its input rather than feeding NaN into the tail.
  bool finite = std::isfinite(c[3]) && c[3] != 0;
  for (double v : c) finite = finite && std::isfinite(v);
  if (!finite) {
    b0 = 1, b1 = b2 = a1 = a2 = 0;
    return;
  }
  // Divided by a0, because Process has no a0 term.
  b0 = c[0] / c[3];
  b1 = c[1] / c[3];
  b2 = c[2] / c[3];
  a1 = c[4] / c[3];
  a2 = c[5] / c[3];
}

}  // namespace rx::reverb
