#include "io/surround/surround_encoder.h"

#include <algorithm>
#include <cmath>

#include "engine/services/eq_kernels.h"

namespace rx {

namespace {

constexpr double kShare = 0.7;

int16_t Saturate(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, -32767, 32767)); }

dsp::EqFilterSection* const* Sections(SurroundExtra* filter, dsp::EqFilterSection* (&out)[4]) {
  for (int b = 0; b < 4; ++b) out[b] = &filter->sections[b];
  return out;
}

// Both channels of the rear channel carry the same sum, so the bands run
// once, over the sum laid out as one channel at the start of `sig`, which
// is then spread to both channels (from the end, in place).
template <class T>
void SpreadMono(T* sig, int32_t count) {
  for (int32_t i = count - 1; i >= 0; --i) sig[2 * i] = sig[2 * i + 1] = sig[i];
}

// The rear coefficient of a pass: S, or in a static rear pass S / 0.7.
double RearCoefficient(const EncoderCoefficients& c, SurroundPass pass, bool ramp) {
  return pass == SurroundPass::kRear && !ramp ? c.s / kShare : c.s;
}

}  // namespace

int SurroundPassFlags(SurroundPass pass, bool object) {
  switch (pass) {
    case SurroundPass::kFront: return object ? 0x58 : 0x48;
    case SurroundPass::kRear: return object ? 0x98 : 0x88;
    default: return object ? 0x38 : 0x08;
  }
}

SurroundPass SurroundPassOf(uint32_t bounceWord) {
  if ((bounceWord & 0x04) != 0) return SurroundPass::kFront;
  if ((bounceWord & 0x08) != 0) return SurroundPass::kRear;
  return SurroundPass::kNormal;
}

EncoderCoefficients SurroundEncoderCoefficients(const float* g) {
  return {g[0] + kShare * g[8], g[1] + kShare * g[9], g[2] + kShare * g[8], g[3] + kShare * g[9],
          kShare * (static_cast<double>(g[4]) + g[5]) / 2.0};
}

void MakeSurroundChannel(SurroundExtra* filter, const float* frames, float* sig, int32_t count) {
  if (count <= 0 || frames == nullptr || sig == nullptr) return;
  if (filter == nullptr) {
    for (int32_t i = 0; i < count; ++i) sig[2 * i] = sig[2 * i + 1] = frames[2 * i] + frames[2 * i + 1];
    return;
  }
  bool silent = true;
  for (int32_t i = 0; i < count; ++i) {
    const float m = frames[2 * i] + frames[2 * i + 1];
    sig[i] = m;
    silent = silent && std::fabs(m) <= 1e-30f;
  }
  if (filter != nullptr && !silent) {
    // Sample by sample through all four bands: each band's recurrence
    // waits on its previous sample, and four of them side by side keep the
    // processor busy where one band after the other would not.
    int32_t types[4];
    dsp::EqFilterSection* runs[4];
    int n = 0;
    for (int b = 0; b < 4; ++b) {
      const dsp::EqBandParams& band = filter->bands[b];
      if (band.type == dsp::EQ_LOW_PASS || band.type == dsp::EQ_HIGH_PASS || band.gain != 0.0f) {
        types[n] = band.type;
        runs[n++] = &filter->sections[b];
      }
    }
    for (int32_t i = 0; i < count; ++i) {
      float x = sig[i];
      for (int b = 0; b < n; ++b) x = dsp::RunEqSection(*runs[b], types[b], 0, x);
      sig[i] = x;
    }
  }
  SpreadMono(sig, count);
}

void MakeSurroundChannel16(SurroundExtra* filter, const int16_t* frames, int16_t* sig, int32_t count) {
  if (count <= 0 || frames == nullptr || sig == nullptr) return;
  if (filter == nullptr) {
    for (int32_t i = 0; i < count; ++i) {
      sig[2 * i] = sig[2 * i + 1] = Saturate(static_cast<int32_t>(frames[2 * i]) + frames[2 * i + 1]);
    }
    return;
  }
  bool silent = true;
  for (int32_t i = 0; i < count; ++i) {
    sig[i] = Saturate(static_cast<int32_t>(frames[2 * i]) + frames[2 * i + 1]);
    silent = silent && frames[2 * i] == -frames[2 * i + 1];
  }
  if (filter != nullptr && !silent) {
    dsp::EqFilterSection* sections[4];
    ProcessEQBands16(Sections(filter, sections), filter->bands, 4, sig, count, 1, 0.0f);
  }
  SpreadMono(sig, count);
}

void ApplySurroundGains(float* f, const float* sig, int32_t count, const SurroundGains& folded, SurroundPass pass) {
  if (f == nullptr || count <= 0) return;
  const EncoderCoefficients c = SurroundEncoderCoefficients(folded.g);
  const float ll = static_cast<float>(c.ll), rl = static_cast<float>(c.rl), lr = static_cast<float>(c.lr),
              rr = static_cast<float>(c.rr), s = static_cast<float>(RearCoefficient(c, pass, false));
  if (pass == SurroundPass::kRear) {
    for (int32_t i = 0; i < 2 * count; ++i) f[i] = s == 0.0f ? 0.0f : s * f[i];
    return;
  }
  const bool rear = pass == SurroundPass::kNormal && s != 0.0f && sig != nullptr;
  for (int32_t i = 0; i < count; ++i) {
    const float l = f[2 * i], r = f[2 * i + 1];
    float outL = ll * l + rl * r, outR = lr * l + rr * r;
    if (rear) {
      outL += s * sig[2 * i];
      outR -= s * sig[2 * i + 1];
    }
    f[2 * i] = outL;
    f[2 * i + 1] = outR;
  }
}

void ApplySurroundGains16(int16_t* f, const int16_t* sig, int32_t count, const SurroundGains& folded,
                          SurroundPass pass) {
  if (f == nullptr || count <= 0) return;
  const EncoderCoefficients c = SurroundEncoderCoefficients(folded.g);
  // Coefficients at 2^15 per unit, rounded: the shift by 15 then divides
  // exactly, and the integer path stays within a step of the float one.
  const auto q = [](double v) { return std::llround(v * 32768.0); };
  const int64_t ll = q(c.ll), rl = q(c.rl), lr = q(c.lr), rr = q(c.rr);
  const int64_t s = q(RearCoefficient(c, pass, false));
  constexpr int64_t kHalf = int64_t{1} << 14;
  if (pass == SurroundPass::kRear) {
    for (int32_t i = 0; i < 2 * count; ++i) f[i] = Saturate((s * f[i] + kHalf) >> 15);
    return;
  }
  const bool rear = pass == SurroundPass::kNormal && s != 0 && sig != nullptr;
  for (int32_t i = 0; i < count; ++i) {
    const int64_t l = f[2 * i], r = f[2 * i + 1];
    int64_t outL = ll * l + rl * r, outR = lr * l + rr * r;
    if (rear) {
      outL += s * sig[2 * i];
      outR -= s * sig[2 * i + 1];
    }
    f[2 * i] = Saturate((outL + kHalf) >> 15);
    f[2 * i + 1] = Saturate((outR + kHalf) >> 15);
  }
}

void ApplySurroundGainRamp(float* f, const float* sig, int32_t count, const double* start, const double* end,
                           SurroundPass pass) {
  if (f == nullptr || count <= 0 || start == nullptr || end == nullptr) return;
  float a[10], b[10];
  for (int k = 0; k < 10; ++k) {
    a[k] = static_cast<float>(start[k] / 16384.0);
    b[k] = static_cast<float>(end[k] / 16384.0);
  }
  const EncoderCoefficients c0 = SurroundEncoderCoefficients(a), c1 = SurroundEncoderCoefficients(b);
  const double from[5] = {c0.ll, c0.rl, c0.lr, c0.rr, RearCoefficient(c0, pass, true)};
  const double to[5] = {c1.ll, c1.rl, c1.lr, c1.rr, RearCoefficient(c1, pass, true)};
  double step[5], v[5];
  for (int k = 0; k < 5; ++k) {
    v[k] = from[k];
    step[k] = (to[k] - from[k]) / count;
  }
  const bool rear = pass == SurroundPass::kNormal && sig != nullptr;
  for (int32_t i = 0; i < count; ++i) {
    const double l = f[2 * i], r = f[2 * i + 1];
    double outL, outR;
    if (pass == SurroundPass::kRear) {
      outL = v[4] * l;
      outR = v[4] * r;
    } else {
      outL = v[0] * l + v[1] * r;
      outR = v[2] * l + v[3] * r;
      if (rear) {
        outL += v[4] * sig[2 * i];
        outR -= v[4] * sig[2 * i + 1];
      }
    }
    f[2 * i] = static_cast<float>(outL);
    f[2 * i + 1] = static_cast<float>(outR);
    for (int k = 0; k < 5; ++k) v[k] += step[k];
  }
}

void ApplySurroundGainRamp16(int16_t* f, const int16_t* sig, int32_t count, const double* start, const double* end,
                             SurroundPass pass) {
  if (f == nullptr || count <= 0 || start == nullptr || end == nullptr) return;
  float a[10], b[10];
  for (int k = 0; k < 10; ++k) {
    a[k] = static_cast<float>(start[k]);
    b[k] = static_cast<float>(end[k]);
  }
  // The coefficients of the scaled gains (x 16384) at 2^15 per unit: a
  // gain of 4 already needs more than 31 bits, so they are held in 64.
  const EncoderCoefficients c0 = SurroundEncoderCoefficients(a), c1 = SurroundEncoderCoefficients(b);
  const double from[5] = {c0.ll, c0.rl, c0.lr, c0.rr, RearCoefficient(c0, pass, true)};
  const double to[5] = {c1.ll, c1.rl, c1.lr, c1.rr, RearCoefficient(c1, pass, true)};
  int64_t v[5], step[5];
  for (int k = 0; k < 5; ++k) {
    v[k] = std::llround(from[k] * 32768.0);
    step[k] = (std::llround(to[k] * 32768.0) - v[k]) / count;
  }
  // Products at 2^29 per unit (a 16-bit sample times a coefficient of
  // some 2^32 still fits 64 bits), summed before the one rounded shift:
  // cutting each coefficient or product first would lose up to a step of
  // the result for each.
  const auto mul = [](int64_t sample, int64_t coef) { return sample * coef; };
  const bool rear = pass == SurroundPass::kNormal && sig != nullptr;
  for (int32_t i = 0; i < count; ++i) {
    const int64_t l = f[2 * i], r = f[2 * i + 1];
    int64_t outL, outR;
    if (pass == SurroundPass::kRear) {
      outL = mul(l, v[4]);
      outR = mul(r, v[4]);
    } else {
      outL = mul(l, v[0]) + mul(r, v[1]);
      outR = mul(l, v[2]) + mul(r, v[3]);
      if (rear) {
        outL += mul(sig[2 * i], v[4]);
        outR -= mul(sig[2 * i], v[4]);
      }
    }
    f[2 * i] = Saturate((outL + (int64_t{1} << 28)) >> 29);
    f[2 * i + 1] = Saturate((outR + (int64_t{1} << 28)) >> 29);
    for (int k = 0; k < 5; ++k) v[k] += step[k];
  }
}

}  // namespace rx
