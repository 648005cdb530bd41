#include "engine/mixing/channel_eq.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/mixing/gain_kernels.h"
#include "engine/mixing/lane_kernels.h"
#include "engine/mixing/lane_vectors.h"
#include "engine/mixing/output_conversion.h"
#include "engine/playback/mix_kernels.h"
#include "engine/services/eq_kernels.h"

namespace rx {

namespace {

using lanes::kFlushBelow;
using lanes::kKeepAbove;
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
  const float g = w[0], a = w[1];
  float r, t;
  lanes::ShelfFactors(w, high, &r, &t);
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

enum class StepKind { kSkip, kBiquad, kLowShelf, kHighShelf, kPeak };

StepKind StepKindOf(const EqBand& band) {
  const int32_t type = band.type & 0xFF;
  if (type == dsp::EQ_LOW_PASS || type == dsp::EQ_HIGH_PASS) return StepKind::kBiquad;
  if (band.gain == 0.0f) return StepKind::kSkip;
  if (type == dsp::EQ_LOW_SHELF) return StepKind::kLowShelf;
  if (type == dsp::EQ_HIGH_SHELF) return StepKind::kHighShelf;
  return StepKind::kPeak;
}

// One track's bands as the lanes take them.
struct LaneBands {
  FilterSectionState* sections;
  const EqBand* bands;
  int n;  // at most 16
  float* block;
  bool cleanInput;
};

// The steps a track's bands take, 2 bits a band (0: skipped): tracks with
// one signature run their bands in the same lanes.
uint32_t LaneSignature(const EqBand* bands, int n) {
  uint32_t signature = 0;
  for (int b = 0; b < n; ++b) {
    uint32_t code = 0;
    switch (StepKindOf(bands[b])) {
      case StepKind::kSkip: code = 0; break;
      case StepKind::kBiquad: code = 1; break;
      case StepKind::kLowShelf:
      case StepKind::kHighShelf: code = 2; break;
      case StepKind::kPeak: code = 3; break;
    }
    signature |= code << (2 * b);
  }
  return signature;
}

lanes::BandStep LaneStep(uint32_t code) {
  return code == 1 ? lanes::BandStep::kBiquad : code == 2 ? lanes::BandStep::kShelf : lanes::BandStep::kPeak;
}

// The bands of up to kEqTracks stereo tracks of one signature (count > 0,
// at least one band that runs), a band a pass, each followed by the
// cleaner; a channel whose values all came back silent has its history in
// that section cleared, the other one flushed. The lanes of missing tracks
// repeat the last one.
void RunEqLaneGroup(const LaneBands* const* group, int count, uint32_t signature, int32_t frames) {
  constexpr int kTracks = lanes::kEqTracks;
  lanes::EqLanePass pass;
  pass.tracks = count;
  pass.frames = frames;
  for (int t = 0; t < kTracks; ++t) {
    const LaneBands* track = group[t < count ? t : count - 1];
    pass.block[t] = track->block;
    // Cleaning a value the cleaner passed leaves it as it is: one lane's
    // need for it is every lane's.
    pass.cleanInput = pass.cleanInput || track->cleanInput;
  }
  for (int b = 0; b < group[0]->n; ++b) {
    const uint32_t code = (signature >> (2 * b)) & 3;
    if (code == 0) continue;
    pass.step = LaneStep(code);
    for (int t = 0; t < kTracks; ++t) {
      const LaneBands* track = group[t < count ? t : count - 1];
      pass.section[t] = &track->sections[b];
      pass.high[t] = StepKindOf(track->bands[b]) == StepKind::kHighShelf;
    }
    lanes::RunEqLanePass(&pass);
    pass.cleanInput = false;
    for (int t = 0; t < count; ++t) {
      const int flags = (pass.silent[2 * t] ? 1 : 0) | (pass.silent[2 * t + 1] ? 2 : 0);
      if (flags) ResetFilterStates(pass.section[t], 1, flags);
    }
  }
}

// The float sections of one stereo band, with exactly the operations of the
// strided loops above: lane 0 is the left channel, lane 1 the right one, so
// that both recurrences run in one register, and the cleaner that follows
// every section is folded into the same pass.
using Pair = lanes::F4;
using PairBits = lanes::I4;
using lanes::Abs;
using lanes::Bits;
using lanes::Flush;
using lanes::FromBits;
using lanes::Half;
using lanes::Keep;
using lanes::LoadHalf;
using lanes::StoreHalf;

inline Pair Splat(float v) { return lanes::SplatTo<Pair>(v); }
// A band's history values of both channels: index i for the left, i + 2
// for the right, in lanes 0 and 1; lanes 2 and 3 hold those of a second
// band b run beside it, or 0.
inline Pair Lanes(const float* a, const float* b, int i) {
  return b != nullptr ? Pair{a[i], a[i + 2], b[i], b[i + 2]} : Pair{a[i], a[i + 2], 0.0f, 0.0f};
}
// A coefficient of band a in lanes 0 and 1 and of band b (or a again) in
// lanes 2 and 3.
inline Pair Lanes2(float a, float b) { return Pair{a, a, b, b}; }
inline Pair Coef(const float* a, const float* b, int k) { return Lanes2(a[k], b != nullptr ? b[k] : a[k]); }
inline void Store(float* a, float* b, int i, Pair v) {
  a[i] = v[0];
  a[i + 2] = v[1];
  if (b != nullptr) {
    b[i] = v[2];
    b[i + 2] = v[3];
  }
}
// Two values (a frame) as they lie in the block, and the halves of a Pair.
inline Half Low(Pair v) { return __builtin_shufflevector(v, v, 0, 1); }
inline Half High(Pair v) { return __builtin_shufflevector(v, v, 2, 3); }
inline Pair Join(Half low, Half high) { return __builtin_shufflevector(low, high, 0, 1, 2, 3); }

// The steps run one band (lanes 0 and 1) or two bands of one kind side by
// side (the second in lanes 2 and 3); wb is the second band's words or null.
struct ShelfStep {
  Pair r, t, a, u1, y1;
  ShelfStep(const float* wa, bool highA, const float* wb = nullptr, bool highB = false)
      : a(Coef(wa, wb, 1)), u1(Lanes(wa, wb, 6)), y1(Lanes(wa, wb, 10)) {
    float ra, ta, rb, tb;
    lanes::ShelfFactors(wa, highA, &ra, &ta);
    if (wb != nullptr) lanes::ShelfFactors(wb, highB, &rb, &tb);
    else rb = ra, tb = ta;
    r = Lanes2(ra, rb);
    t = Lanes2(ta, tb);
  }
  Pair Run(Pair g, Pair x) {
    u1 = Flush(u1);
    y1 = Flush(y1);
    const Pair u = g * x;
    const Pair y = r * u + t * u1 - a * y1;
    u1 = u;
    y1 = Keep(y);
    return y;
  }
  void Save(float* wa, float* wb) const {
    Store(wa, wb, 6, u1);
    Store(wa, wb, 10, y1);
  }
};

struct PeakStep {
  Pair t, u, v4, w5, e1, e2, a1, a2;
  // The older values of the history are the newer ones of the sample
  // before, flushed already: only the stored ones need it here.
  explicit PeakStep(const float* wa, const float* wb = nullptr)
      : t(Coef(wa, wb, 2)), u(Coef(wa, wb, 3)), v4(Coef(wa, wb, 4)), w5(Coef(wa, wb, 5)), e1(Lanes(wa, wb, 6)),
        e2(Flush(Lanes(wa, wb, 7))), a1(Lanes(wa, wb, 10)), a2(Flush(Lanes(wa, wb, 11))) {}
  Pair Run(Pair g, Pair x) {
    e1 = Flush(e1);
    a1 = Flush(a1);
    const Pair e = g * x;
    const Pair ap = t * e + u * e1 + e2 - u * a1 - t * a2;
    const Pair y = v4 * (e + ap) + w5 * (e - ap);
    e2 = e1;
    e1 = e;
    a2 = a1;
    a1 = Keep(ap);
    return y;
  }
  void Save(float* wa, float* wb) const {
    Store(wa, wb, 6, e1);
    Store(wa, wb, 7, e2);
    Store(wa, wb, 10, a1);
    Store(wa, wb, 11, a2);
  }
};

struct BiquadStep {
  Pair c1, c2, c4, c5, s1, s2;
  explicit BiquadStep(const float* wa, const float* wb = nullptr)
      : c1(Coef(wa, wb, 1)), c2(Coef(wa, wb, 2)), c4(Coef(wa, wb, 4)), c5(Coef(wa, wb, 5)), s1(Lanes(wa, wb, 6)),
        s2(Flush(Lanes(wa, wb, 7))) {}
  Pair Run(Pair g, Pair x) {
    s1 = Flush(s1);
    const Pair sn = x - c4 * s1 - c5 * s2;
    const Pair y = g * sn + c1 * s1 + c2 * s2;
    s2 = s1;
    s1 = Keep(sn);
    return y;
  }
  void Save(float* wa, float* wb) const {
    Store(wa, wb, 6, s1);
    Store(wa, wb, 7, s2);
  }
};

// The cleaner's rule (see CleanFloatBlock) on every lane: NaN, infinity and
// tiny values become 0 (a zero keeps its sign); -1 in *silent's lane when
// the value counts as silent.
inline Pair CleanPair(Pair v, PairBits* silent) {
  const PairBits bits = Bits(v);
  const PairBits magnitude = bits & 0x7FFFFFFF;
  // The exponent test on the magnitude: its lower 27 bits cannot move it
  // across 0x28000000. Written as greater-than tests, which the processor
  // has.
  const PairBits huge = magnitude > 0x7F7FFFFF;
  const PairBits tiny = PairBits{0x28000000, 0x28000000, 0x28000000, 0x28000000} > magnitude;
  *silent = huge | tiny;
  return FromBits(bits & ~(huge | (tiny & (magnitude > 0))));
}

inline Pair Frame(const float* block, int32_t i, bool clean) {
  Pair x = Join(LoadHalf(block + 2 * i), Half{0.0f, 0.0f});
  if (clean) {
    PairBits ignored;
    x = CleanPair(x, &ignored);
  }
  return x;
}

// Whole-block silence of a band's channels, from its cleaner's counts
// (lanes `first` and first + 1): the history of a silent channel is cleared.
void ResetSilentChannels(FilterSectionState* s, PairBits count, int first, int32_t frames) {
  const int flags = (count[first] == frames ? 1 : 0) | (count[first + 1] == frames ? 2 : 0);
  if (flags) ResetFilterStates(s, 1, flags);
}

// One band over the block with its cleaner (and, with clean, the input's
// cleaner before it). frames > 0: the steps flush their older history
// once, before the first sample, and the loop must store it back flushed.
template <class Step>
void StereoBandFloat(FilterSectionState* s, float* block, int32_t frames, Step step, bool clean) {
  const Pair g = Splat(s->w[0]);
  PairBits count = {0, 0, 0, 0};
  for (int32_t i = 0; i < frames; ++i) {
    PairBits silent;
    const Pair y = CleanPair(step.Run(g, Frame(block, i, clean)), &silent);
    count -= silent;
    StoreHalf(block + 2 * i, Low(y));
  }
  step.Save(s->w, nullptr);
  ResetSilentChannels(s, count, 0, frames);
}

// Two bands of one kind in one pass, the second kLag frames behind the
// first: lanes 0 and 1 take frame i through band a, which leaves its output
// in the block, while lanes 2 and 3 take band a's output of frame i - kLag
// through band b; both recurrences share the vector, and the lag keeps
// band b's input off the loop's critical path. Each lane meets exactly the
// operations of the band by band passes. The first frames of a and the
// last of b run alone. make(wa, wb) builds a step (wb null: band a alone).
constexpr int32_t kLag = 8;

template <class Make>
void StereoBandPairFloat(FilterSectionState* sa, FilterSectionState* sb, float* block, int32_t frames, bool clean,
                         Make make) {
  const int32_t lead = std::min(frames, kLag);
  // Values each cleaner counted silent: band a in lanes 0 and 1 of countA,
  // band b in lanes 0 and 1 of countB.
  PairBits countA = {0, 0, 0, 0}, countB = {0, 0, 0, 0}, quiet;
  auto alone = [&](FilterSectionState* s, int32_t from, int32_t to, bool cleanInput, PairBits* count) {
    auto step = make(s->w, nullptr);
    const Pair g = Splat(s->w[0]);
    for (int32_t i = from; i < to; ++i) {
      const Pair y = CleanPair(step.Run(g, Frame(block, i, cleanInput)), &quiet);
      *count -= quiet;
      StoreHalf(block + 2 * i, Low(y));
    }
    step.Save(s->w, nullptr);
  };
  alone(sa, 0, lead, clean, &countA);
  if (frames > lead) {
    auto both = make(sa->w, sb->w);
    const Pair g = Lanes2(sa->w[0], sb->w[0]);
    PairBits count = {0, 0, 0, 0};
    for (int32_t i = lead; i < frames; ++i) {
      float* behind = block + 2 * (i - lead);
      const Pair y = CleanPair(both.Run(g, Join(Low(Frame(block, i, clean)), LoadHalf(behind))), &quiet);
      count -= quiet;
      StoreHalf(block + 2 * i, Low(y));
      StoreHalf(behind, High(y));
    }
    both.Save(sa->w, sb->w);
    countA += PairBits{count[0], count[1], 0, 0};
    countB += PairBits{count[2], count[3], 0, 0};
  }
  alone(sb, frames - lead, frames, false, &countB);
  ResetSilentChannels(sa, countA, 0, frames);
  ResetSilentChannels(sb, countB, 0, frames);
}

bool IsShelf(StepKind k) { return k == StepKind::kLowShelf || k == StepKind::kHighShelf; }
// Two bands whose steps share one vector.
bool SameStep(StepKind a, StepKind b) { return a == b || (IsShelf(a) && IsShelf(b)); }

void RunStereoBand(FilterSectionState* s, StepKind kind, float* block, int32_t frames, bool clean) {
  switch (kind) {
    case StepKind::kBiquad: StereoBandFloat(s, block, frames, BiquadStep(s->w), clean); break;
    case StepKind::kLowShelf:
    case StepKind::kHighShelf:
      StereoBandFloat(s, block, frames, ShelfStep(s->w, kind == StepKind::kHighShelf), clean);
      break;
    case StepKind::kPeak: StereoBandFloat(s, block, frames, PeakStep(s->w), clean); break;
    case StepKind::kSkip: break;
  }
}

void RunStereoBandPair(FilterSectionState* sa, StepKind ka, FilterSectionState* sb, StepKind kb, float* block,
                       int32_t frames, bool clean) {
  switch (ka) {
    case StepKind::kBiquad:
      StereoBandPairFloat(sa, sb, block, frames, clean, [](const float* a, const float* b) { return BiquadStep(a, b); });
      break;
    case StepKind::kLowShelf:
    case StepKind::kHighShelf: {
      const bool highA = ka == StepKind::kHighShelf, highB = kb == StepKind::kHighShelf;
      // A step made for band b alone (no second band) is band b's.
      StereoBandPairFloat(sa, sb, block, frames, clean, [sb, highA, highB](const float* a, const float* b) {
        return ShelfStep(a, a == sb->w ? highB : highA, b, highB);
      });
      break;
    }
    case StepKind::kPeak:
      StereoBandPairFloat(sa, sb, block, frames, clean, [](const float* a, const float* b) { return PeakStep(a, b); });
      break;
    case StepKind::kSkip: break;
  }
}

// The stereo bands that run, in order, two of one kind to a pass; the
// first pass cleans the input (which is cleaned alone when no band runs).
void RunStereoBandsFloat(FilterSectionState* sections, const EqBand* bands, int n, float* block, int32_t frames,
                         bool clean) {
  int pending = -1;
  for (int b = 0; b <= n; ++b) {
    const StepKind kind = b < n ? StepKindOf(bands[b]) : StepKind::kSkip;
    if (b < n && kind == StepKind::kSkip) continue;
    if (pending >= 0) {
      const StepKind pendingKind = StepKindOf(bands[pending]);
      if (b < n && SameStep(pendingKind, kind)) {
        RunStereoBandPair(&sections[pending], pendingKind, &sections[b], kind, block, frames, clean);
        clean = false;
        pending = -1;
        continue;
      }
      RunStereoBand(&sections[pending], pendingKind, block, frames, clean);
      clean = false;
    }
    pending = b < n ? b : -1;
  }
  if (clean) CleanFloatBlock(block, 2 * frames, 1);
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

namespace {
// The bank on a float block; cleanInput cleans the block's values first
// (nothing to do for a block the cleaner has just passed). True when the
// block leaves cleaned (no output gain was applied after the bands).
bool RunChannelEqFloat(FilterSectionState* sections, const EqBand* bands, int n, float* block, int32_t frames,
                       int channels, float outputGainDb, int step, bool cleanInput) {
  const int stride = channels == 2 ? 2 : (step == 2 ? 2 : 1);
  // A history that caught the processor's default NaN would keep the band
  // silent for good.
  for (int b = 0; b < n; ++b) {
    if (HistoryHoldsDefaultNaN(sections[b])) ResetFilterStates(&sections[b], 1, 3);
  }
  if (channels == 2) {
    RunStereoBandsFloat(sections, bands, n, block, frames, cleanInput);
  } else {
    if (cleanInput) CleanFloatBlock(block, frames, stride);
    for (int b = 0; b < n; ++b) {
      if (RunBand(&sections[b], bands[b], block, frames, channels, step))
        CleanAfterSection(&sections[b], block, frames, channels, step);
    }
  }
  if (std::fabs(outputGainDb) > 0.0001f) {
    const float factor = static_cast<float>(OutputGainFactor(outputGainDb)) / 65535.0f;
    if (channels == 2)
      ApplyGainFloat(block, 2 * frames, factor, 1);
    else
      ApplyGainFloat(block, frames, factor, stride);
    return false;
  }
  return true;
}
}  // namespace

void ProcessChannelEqFloat(FilterSectionState* sections, const EqBand* bands, int n, float* block, int32_t frames,
                           int channels, float outputGainDb, int step) {
  if (!sections || !bands || !block || frames <= 0) return;
  RunChannelEqFloat(sections, bands, n, block, frames, channels, outputGainDb, step, true);
}

bool ProcessCleanTrackEqFloat(ChannelEq* eq, float* block, int32_t frames, int channels, int step) {
  if (!eq || !block || frames <= 0) return false;
  return RunChannelEqFloat(eq->sections, eq->bands, 4, block, frames, channels, eq->outputGain, step, false);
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

void ProcessTrackEqFloatLanes(EqLaneTrack* tracks, int count, int32_t frames) {
  if (tracks == nullptr) return;
  // Tracks are taken in chunks so that what is grouped fits on the stack.
  constexpr int kChunk = 16;
  for (int base = 0; base < count; base += kChunk) {
    const int size = std::min(kChunk, count - base);
    EqLaneTrack* chunk = tracks + base;
    LaneBands bands[kChunk];
    uint32_t signature[kChunk];
    bool open[kChunk];
    for (int i = 0; i < size; ++i) {
      EqLaneTrack& t = chunk[i];
      t.leavesClean = false;
      open[i] = false;
      if (t.eq == nullptr || t.block == nullptr || frames <= 0) continue;
      signature[i] = LaneSignature(t.eq->bands, 4);
      if (signature[i] == 0) {
        t.leavesClean = RunChannelEqFloat(t.eq->sections, t.eq->bands, 4, t.block, frames, 2, t.eq->outputGain, 2,
                                          t.cleanInput);
        continue;
      }
      // A history that caught the processor's default NaN would keep the
      // band silent for good.
      for (int b = 0; b < 4; ++b) {
        if (HistoryHoldsDefaultNaN(t.eq->sections[b])) ResetFilterStates(&t.eq->sections[b], 1, 3);
      }
      bands[i] = LaneBands{t.eq->sections, t.eq->bands, 4, t.block, t.cleanInput};
      open[i] = true;
    }
    for (int i = 0; i < size; ++i) {
      if (!open[i]) continue;
      const LaneBands* group[lanes::kEqTracks];
      int n = 0;
      for (int j = i; j < size && n < lanes::kEqTracks; ++j) {
        if (open[j] && signature[j] == signature[i]) {
          group[n++] = &bands[j];
          open[j] = false;
        }
      }
      RunEqLaneGroup(group, n, signature[i], frames);
    }
    for (int i = 0; i < size; ++i) {
      EqLaneTrack& t = chunk[i];
      if (t.eq == nullptr || t.block == nullptr || frames <= 0 || signature[i] == 0) continue;
      t.leavesClean = std::fabs(t.eq->outputGain) <= 0.0001f;
      if (!t.leavesClean) {
        const float factor = static_cast<float>(OutputGainFactor(t.eq->outputGain)) / 65535.0f;
        ApplyGainFloat(t.block, 2 * frames, factor, 1);
      }
    }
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
