#include "engine/mixing/channel_eq.h"

#include <cmath>
#include <cstring>

#include "engine/mixing/gain_kernels.h"
#include "engine/mixing/output_conversion.h"
#include "engine/playback/sample_kernels.h"
#include "engine/services/eq_kernels.h"

namespace rx {

namespace {

constexpr float kFlushBelow = 4.656613e-10f;  // 2^-31
constexpr float kKeepAbove = 1e-30f;
constexpr uint32_t kDefaultNaN = 0xFFC00000u;

// What a sample type does around the section recurrences: the float kernels
// keep denormals out of the history; the 16-bit ones clamp their outputs
// (rounding and counting in the peaking section, truncating elsewhere).
template <class T>
struct SampleRules;

template <>
struct SampleRules<float> {
  static float Flush(float v) { return std::fabs(v) < kFlushBelow ? 0.0f : v; }
  static float Keep(float v) { return std::fabs(v) > kKeepAbove ? v : 0.0f; }
  static float Rounded(float y, uint32_t*) { return y; }
  static float Truncated(float y) { return y; }
};

template <>
struct SampleRules<int16_t> {
  static float Flush(float v) { return v; }
  static float Keep(float v) { return v; }
  static int16_t Rounded(float y, uint32_t* clipped) {
    const float r = std::nearbyint(y);
    if (r > 32767.0f || r < -32768.0f || r != r) {
      ++*clipped;
      return r > 0.0f ? 32767 : -32768;
    }
    return static_cast<int16_t>(r);
  }
  static int16_t Truncated(float y) {
    if (!(y < 32767.0f)) return 32767;
    if (!(y > -32768.0f)) return -32768;
    return static_cast<int16_t>(y);
  }
};

// One channel of a block: n samples, stride apart; c is the channel whose
// history the section keeps (0 left, 1 right).
struct Channel {
  int c;
  int64_t first;
  int stride;
};

// Calls run(channel) for each channel the block holds.
template <class Run>
void ForChannels(int32_t frames, int channels, int step, Run run) {
  if (frames <= 0) return;
  if (channels == 2) {
    run(Channel{0, 0, 2});
    run(Channel{1, 1, 2});
  } else {
    run(Channel{0, 0, step == 2 ? 2 : 1});
  }
}

template <class T>
void LowShelf(FilterSectionState* s, T* block, int32_t frames, Channel ch, bool high) {
  using R = SampleRules<T>;
  float* w = s->w;
  const float g = w[0], a = w[1], k = w[2];
  float r, t;
  if (high) {
    r = k * (1.0f - a) / 2.0f + 1.0f;
    t = a + k * (a - 1.0f) / 2.0f;
  } else {
    const float o = (1.0f + a) * k / 2.0f;
    r = 1.0f + o;
    t = a + o;
  }
  float u1 = w[6 + 2 * ch.c], y1 = w[10 + 2 * ch.c];
  for (int32_t i = 0; i < frames; ++i) {
    T& v = block[ch.first + static_cast<int64_t>(i) * ch.stride];
    u1 = R::Flush(u1);
    y1 = R::Flush(y1);
    const float u = g * static_cast<float>(v);
    const float y = r * u + t * u1 - a * y1;
    u1 = u;
    y1 = R::Keep(y);
    v = R::Truncated(y);
  }
  w[6 + 2 * ch.c] = u1;
  w[10 + 2 * ch.c] = y1;
}

template <class T>
void Peak(FilterSectionState* s, T* block, int32_t frames, Channel ch) {
  using R = SampleRules<T>;
  float* w = s->w;
  const float g = w[0], t = w[2], u = w[3], v4 = w[4], w5 = w[5];
  float e1 = w[6 + 2 * ch.c], e2 = w[7 + 2 * ch.c], a1 = w[10 + 2 * ch.c], a2 = w[11 + 2 * ch.c];
  uint32_t clipped = 0;
  for (int32_t i = 0; i < frames; ++i) {
    T& x = block[ch.first + static_cast<int64_t>(i) * ch.stride];
    e1 = R::Flush(e1);
    e2 = R::Flush(e2);
    a1 = R::Flush(a1);
    a2 = R::Flush(a2);
    const float e = g * static_cast<float>(x);
    const float ap = t * e + u * e1 + e2 - u * a1 - t * a2;
    const float y = v4 * (e + ap) + w5 * (e - ap);
    e2 = e1;
    e1 = e;
    a2 = a1;
    a1 = R::Keep(ap);
    x = R::Rounded(y, &clipped);
  }
  w[6 + 2 * ch.c] = e1;
  w[7 + 2 * ch.c] = e2;
  w[10 + 2 * ch.c] = a1;
  w[11 + 2 * ch.c] = a2;
  if (clipped) AddClipCounts(ch.c == 0 ? clipped : 0, ch.c == 1 ? clipped : 0);
}

template <class T>
void Biquad(FilterSectionState* s, T* block, int32_t frames, Channel ch) {
  using R = SampleRules<T>;
  float* w = s->w;
  const float g = w[0], c1 = w[1], c2 = w[2], c4 = w[4], c5 = w[5];
  float s1 = w[6 + 2 * ch.c], s2 = w[7 + 2 * ch.c];
  for (int32_t i = 0; i < frames; ++i) {
    T& x = block[ch.first + static_cast<int64_t>(i) * ch.stride];
    s1 = R::Flush(s1);
    s2 = R::Flush(s2);
    const float sn = static_cast<float>(x) - c4 * s1 - c5 * s2;
    const float y = g * sn + c1 * s1 + c2 * s2;
    s2 = s1;
    s1 = R::Keep(sn);
    x = R::Truncated(y);
  }
  w[6 + 2 * ch.c] = s1;
  w[7 + 2 * ch.c] = s2;
}

bool HistoryHoldsDefaultNaN(const FilterSectionState& s) {
  for (int i = 6; i < 14; ++i) {
    uint32_t bits;
    std::memcpy(&bits, &s.w[i], sizeof bits);
    if (bits == kDefaultNaN) return true;
  }
  return false;
}

// Runs one band's section; false when the band is skipped.
template <class T>
bool RunBand(FilterSectionState* s, const EqBand& band, T* block, int32_t frames, int channels, int step) {
  const int32_t type = band.type & 0xFF;
  if (type == dsp::EQ_LOW_PASS || type == dsp::EQ_HIGH_PASS) {
    BiquadSection(s, block, frames, channels, step);
    return true;
  }
  if (band.gain == 0.0f) return false;
  if (type == dsp::EQ_LOW_SHELF)
    LowShelfSection(s, block, frames, channels, step);
  else if (type == dsp::EQ_HIGH_SHELF)
    HighShelfSection(s, block, frames, channels, step);
  else
    PeakSection(s, block, frames, channels, step);
  return true;
}

// The cleaner's count per channel; a channel that came back all zero or
// tiny has its history in the section cleared, the other one flushed.
void CleanAfterSection(FilterSectionState* s, float* block, int32_t frames, int channels, int step) {
  int silent = 0;
  if (channels == 2) {
    silent |= CleanFloatBlock(block, frames, 2) == frames ? 1 : 0;
    silent |= CleanFloatBlock(block + 1, frames, 2) == frames ? 2 : 0;
  } else {
    silent |= CleanFloatBlock(block, frames, step == 2 ? 2 : 1) == frames ? 1 : 0;
  }
  if (silent) ResetFilterStates(s, 1, silent);
}

// The output gain's factor, 65535 for unity.
int32_t OutputGainFactor(float outputGainDb) {
  return static_cast<int32_t>(std::pow(10.0, outputGainDb * 0.05) * 65535.1);
}

}  // namespace

void LowShelfSection(FilterSectionState* s, float* block, int32_t frames, int channels, int step) {
  if (s && block) ForChannels(frames, channels, step, [&](Channel c) { LowShelf(s, block, frames, c, false); });
}
void LowShelfSection(FilterSectionState* s, int16_t* block, int32_t frames, int channels, int step) {
  if (s && block) ForChannels(frames, channels, step, [&](Channel c) { LowShelf(s, block, frames, c, false); });
}
void HighShelfSection(FilterSectionState* s, float* block, int32_t frames, int channels, int step) {
  if (s && block) ForChannels(frames, channels, step, [&](Channel c) { LowShelf(s, block, frames, c, true); });
}
void HighShelfSection(FilterSectionState* s, int16_t* block, int32_t frames, int channels, int step) {
  if (s && block) ForChannels(frames, channels, step, [&](Channel c) { LowShelf(s, block, frames, c, true); });
}
void PeakSection(FilterSectionState* s, float* block, int32_t frames, int channels, int step) {
  if (s && block) ForChannels(frames, channels, step, [&](Channel c) { Peak(s, block, frames, c); });
}
void PeakSection(FilterSectionState* s, int16_t* block, int32_t frames, int channels, int step) {
  if (s && block) ForChannels(frames, channels, step, [&](Channel c) { Peak(s, block, frames, c); });
}
void BiquadSection(FilterSectionState* s, float* block, int32_t frames, int channels, int step) {
  if (s && block) ForChannels(frames, channels, step, [&](Channel c) { Biquad(s, block, frames, c); });
}
void BiquadSection(FilterSectionState* s, int16_t* block, int32_t frames, int channels, int step) {
  if (s && block) ForChannels(frames, channels, step, [&](Channel c) { Biquad(s, block, frames, c); });
}

void ProcessChannelEqFloat(FilterSectionState* sections, const EqBand* bands, int n, float* block, int32_t frames,
                           int channels, float outputGainDb, int step) {
  if (!sections || !bands || !block || frames <= 0) return;
  const int stride = channels == 2 ? 2 : (step == 2 ? 2 : 1);
  if (channels == 2) {
    CleanFloatBlock(block, frames, 2);
    CleanFloatBlock(block + 1, frames, 2);
  } else {
    CleanFloatBlock(block, frames, stride);
  }
  for (int b = 0; b < n; ++b) {
    // A history that caught the processor's default NaN would keep the band
    // silent for good.
    if (HistoryHoldsDefaultNaN(sections[b])) ResetFilterStates(&sections[b], 1, 3);
    if (RunBand(&sections[b], bands[b], block, frames, channels, step))
      CleanAfterSection(&sections[b], block, frames, channels, step);
  }
  if (std::fabs(outputGainDb) > 0.0001f) {
    const float factor = static_cast<float>(OutputGainFactor(outputGainDb)) / 65535.0f;
    if (channels == 2)
      ApplyGainFloat(block, 2 * frames, factor, 1);
    else
      ApplyGainFloat(block, frames, factor, stride);
  }
}

void ProcessChannelEq16(FilterSectionState* sections, const EqBand* bands, int n, int16_t* block, int32_t frames,
                        int channels, float outputGainDb, int step) {
  if (!sections || !bands || !block || frames <= 0) return;
  for (int b = 0; b < n; ++b) RunBand(&sections[b], bands[b], block, frames, channels, step);
  if (std::fabs(outputGainDb) > 0.0001f) {
    const int32_t factor = OutputGainFactor(outputGainDb);
    if (channels == 2)
      ScaleGain16(block, 2 * frames, static_cast<uint32_t>(factor));
    else
      ApplyGain16(block, frames, factor, step == 2 ? 2 : 1);
  }
}

void ProcessTrackEqFloat(ChannelEq* eq, float* block, int32_t frames, int channels, int step) {
  if (eq) ProcessChannelEqFloat(eq->sections, eq->bands, 4, block, frames, channels, eq->outputGain, step);
}

void ProcessTrackEq16(ChannelEq* eq, int16_t* block, int32_t frames, int channels, int step) {
  if (eq) ProcessChannelEq16(eq->sections, eq->bands, 4, block, frames, channels, eq->outputGain, step);
}

void ProcessMasterEqFloat(ChannelEq* eq, float* block, int32_t frames) { ProcessTrackEqFloat(eq, block, frames, 2, 2); }

void ProcessMasterEq16(ChannelEq* eq, int16_t* block, int32_t frames) { ProcessTrackEq16(eq, block, frames, 2, 2); }

}  // namespace rx
