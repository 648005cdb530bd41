#include "platform/dsp/eq_design.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace rx::dsp {

namespace {

// The single-precision constants the designs were made with.
constexpr float kTwoPi = 6.28318f;
constexpr float kPi = 3.14159f;
constexpr int kReferenceLength = 256;
constexpr float kImpulse = 10000.0f;

// The section words a design record gives (as FillEqSections makes them).
void SectionFromRecord(const EqDesignRecord& r, int32_t type, const float* passSet, EqFilterSection* s) {
  s->w[0] = r.inputScale;
  s->w[1] = r.k;
  s->w[2] = r.g;
  s->w[4] = r.c;
  s->w[3] = (s->w[2] + 1.0f) * s->w[1];
  const float* set = type == EQ_HIGH_PASS || type == EQ_LOW_PASS ? passSet : nullptr;
  if (set) {
    s->w[0] = set[2];
    s->w[1] = set[3];
    s->w[2] = set[4];
    s->w[4] = set[1];
    s->w[5] = set[0];
  } else {
    s->w[5] = 1.0f - s->w[4];
  }
}

// The response of the band with input scale 1 to an impulse, measured at
// one bin of the 256-point spectrum.
float ReferenceMagnitude(const EqDesignRecord& r, int32_t type, const float* passSet, int bin) {
  EqFilterSection s{};
  EqDesignRecord unscaled = r;
  unscaled.inputScale = 1.0f;
  SectionFromRecord(unscaled, type, passSet, &s);
  return SectionImpulseMagnitude(s, type, kReferenceLength, bin);
}

}  // namespace

float EqBandwidth(float gain, float frequency, float quality) {
  if (!(quality > 0.0f) || !std::isfinite(quality)) quality = 0.1f;
  return gain > 0.0f ? frequency / quality : 2.0f * frequency / quality;
}

float SectionImpulseMagnitude(const EqFilterSection& section, int32_t type, int length, int bin) {
  constexpr int kLongest = 4096;
  if (length <= 0 || length > kLongest) return 0.0f;
  EqFilterSection s = section;
  std::fill(s.w + 6, s.w + 14, 0.0f);
  float out[kLongest];
  for (int n = 0; n < length; ++n) {
    out[n] = RunEqSection(s, type, 0, n == 0 ? kImpulse : 0.0f);
    // Denormals stay out of the recurrence.
    for (int i = 6; i < 14; ++i)
      if (std::fabs(s.w[i]) < 1e-34f) s.w[i] = 0.0f;
  }
  return DftMagnitude(out, length, bin);
}

float DftMagnitude(const float* values, int n, int bin) {
  double re = 0.0, im = 0.0;
  const double step = 2.0 * M_PI * bin / n;
  for (int i = 0; i < n; ++i) {
    re += values[i] * std::cos(step * i);
    im -= values[i] * std::sin(step * i);
  }
  return static_cast<float>(std::sqrt(re * re + im * im) / n);
}

void DesignEqBlock(EqDesignBlock* b, int sampleRate) {
  if (!b || sampleRate <= 0) return;
  const float fs = static_cast<float>(sampleRate);
  const int count = std::clamp(b->count, 0, 5);
  for (int i = 0; i < count; ++i) {
    EqDesignRecord& r = b->records[i];
    const int32_t type = b->types[i];
    // Values no control gives (a band read from a damaged preset) are held
    // where the formulas stay finite.
    if (!(r.frequency > 0.0f) || !std::isfinite(r.frequency)) r.frequency = 1.0f;
    if (!std::isfinite(r.gain)) r.gain = 0.0f;
    if (!(r.bandwidth > 0.0f) || !std::isfinite(r.bandwidth)) r.bandwidth = EqBandwidth(r.gain, r.frequency, 0.1f);
    const float G = r.gain, B = r.bandwidth;
    const float V = std::pow(10.0f, 0.05f * G);
    r.c = 1.0f / (V + 1.0f);
    // Every kind designed from a tangent turns unstable at or above half the
    // rate (the pass kinds' poles leave the unit circle): they stay below
    // 0.45 of it. The plain peak's all-pass is stable at any frequency.
    if (type != EQ_PEAK) {
      const float limit = 0.5f * fs - 0.05f * fs;
      if (r.frequency > limit) r.frequency = limit;
    }
    const float f = r.frequency;
    switch (type) {
      case EQ_PEAK_TAN: {
        r.k = -std::cos(kTwoPi * f / fs);
        if (G > 0.0f) {
          const float t = std::tan(0.5f * kTwoPi * B / fs);
          r.g = (1.0f - t) / (1.0f + t);
        } else {
          const float t = std::tan(0.25f * kTwoPi * B / fs);
          r.g = (V - t) / (V + t);
        }
        break;
      }
      case EQ_HIGH_SHELF:
      case EQ_LOW_SHELF: {
        r.g = V - 1.0f;
        const float t = std::tan(0.5f * kTwoPi * f / fs);
        if (G > 0.0f)
          r.k = (t - 1.0f) / (t + 1.0f);
        else if (type == EQ_HIGH_SHELF)
          r.k = (V * t - 1.0f) / (V * t + 1.0f);
        else
          r.k = (t - V) / (t + V);
        break;
      }
      case EQ_LOW_PASS:
      case EQ_HIGH_PASS: {
        const float K = std::tan(kPi * f / fs), s2 = std::sqrt(2.0f);
        const float D = K * K + s2 * K + 1.0f;
        float* set = b->passSets[i];
        set[0] = (K * K - s2 * K + 1.0f) / D;  // a2
        set[1] = 2.0f * (K * K - 1.0f) / D;    // a1
        if (type == EQ_LOW_PASS) {
          set[2] = set[4] = K * K / D;
          set[3] = 2.0f * K * K / D;
        } else {
          set[2] = set[4] = 1.0f / D;
          set[3] = -2.0f / D;
        }
        std::copy(set, set + 5, type == EQ_LOW_PASS ? b->lowPass : b->highPass);
        break;
      }
      default:  // EQ_PEAK
        r.k = -std::cos(kTwoPi * f / fs);
        r.g = std::exp(-kTwoPi * B / fs);
        break;
    }
    float R = 40.0f;
    if (type == EQ_PEAK || type == EQ_PEAK_TAN) {
      const int bin = fs / 8.0f > f ? kReferenceLength / 2 - 1 : 0;
      R = ReferenceMagnitude(r, type, b->passSets[i], bin);
    }
    if (R > 0.0f && std::isfinite(R)) r.inputScale = kImpulse / R / kReferenceLength;
  }
}

void FillEqSections(EqDesignBlock* b, int resetHistory) {
  if (!b) return;
  const int count = std::clamp(b->count, 0, 5);
  for (int i = 0; i < count; ++i) {
    EqFilterSection& s = b->sections[i];
    if (resetHistory) std::fill(s.w + 6, s.w + 14, 0.0f);
    SectionFromRecord(b->records[i], b->types[i], b->passSets[i], &s);
  }
}

void DesignEQBands(const EqBandParams* bands, EqFilterSection* sections, int count, int sampleRate) {
  if (!bands || !sections || count <= 0) return;
  if (sampleRate <= 0) sampleRate = 44100;
  // (count - 1) / 5 whole batches, then the (count - 1) % 5 + 1 left.
  for (int first = 0; first < count; first += 5) {
    EqDesignBlock block{};
    block.count = std::min(5, count - first);
    for (int i = 0; i < block.count; ++i) {
      const EqBandParams& p = bands[first + i];
      block.sections[i] = sections[first + i];
      block.records[i].frequency = p.frequency;
      block.records[i].bandwidth = EqBandwidth(p.gain, p.frequency, p.quality);
      block.records[i].gain = p.gain;
      block.types[i] = p.type;
    }
    DesignEqBlock(&block, sampleRate);
    FillEqSections(&block, 0);
    for (int i = 0; i < block.count; ++i) sections[first + i] = block.sections[i];
  }
}

}  // namespace rx::dsp
