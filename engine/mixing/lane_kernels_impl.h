#pragma once
// The lane loops of lane_kernels.h, included by their two builds only (the
// default one and the one for 256-bit vectors). Everything here has
// internal linkage, so that each build keeps its own machine code.
#include <algorithm>
#include <cstring>
#include <limits>
#include <type_traits>
#ifdef __AVX2__
#include <immintrin.h>
#endif

#include "engine/mixing/lane_kernels.h"
#include "engine/mixing/lane_vectors.h"
#include "engine/mixing/output_conversion.h"

namespace rx::lanes {
namespace {

// The cleaner's rule (see CleanFloatBlock): NaN, infinity and values
// below 2^-47 become 0, a zero keeping its sign. *ok holds -1 in each lane
// whose value the cleaner does not count as silent. Tested on the float
// magnitudes: bits 0x28000000 are 2^-47 and bits above 0x7F7FFFFF are
// infinity and NaN, for which every comparison is false.
inline I Fine(F v) {
  const F magnitude = Abs(v);
  return (magnitude >= SplatTo<F>(0x1p-47f)) & (magnitude <= SplatTo<F>(3.40282347e38f));
}
inline F Clean(F v, I* ok) {
  const I fine = Fine(v);
  *ok = fine;
  return FromBits(Bits(v) & (fine | (v == SplatTo<F>(0.0f))));
}

// ---- EQ: lane 2 t is track t's left channel, 2 t + 1 its right one --------------------------

// The four tracks' blocks of a pass, each frame two floats.
struct FrameBlocks {
  float* b0;
  float* b1;
  float* b2;
  float* b3;
};
#ifdef __AVX2__
// Two halves of a frame loaded into and stored from one register each:
// what the generic forms below do, in fewer instructions.
inline F Frame(const FrameBlocks& b, int64_t i) {
  const __m128 low = _mm_loadh_pi(_mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(b.b0 + 2 * i))),
                                  reinterpret_cast<const __m64*>(b.b1 + 2 * i));
  const __m128 high = _mm_loadh_pi(_mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(b.b2 + 2 * i))),
                                   reinterpret_cast<const __m64*>(b.b3 + 2 * i));
  return reinterpret_cast<F>(_mm256_insertf128_ps(_mm256_castps128_ps256(low), high, 1));
}
// Every lane is read before any is written: a track in two lanes gets the
// same values twice.
inline void StoreFrame(const FrameBlocks& b, int64_t i, F v) {
  const __m256 all = reinterpret_cast<__m256>(v);
  const __m128 low = _mm256_castps256_ps128(all), high = _mm256_extractf128_ps(all, 1);
  _mm_storel_pi(reinterpret_cast<__m64*>(b.b0 + 2 * i), low);
  _mm_storeh_pi(reinterpret_cast<__m64*>(b.b1 + 2 * i), low);
  _mm_storel_pi(reinterpret_cast<__m64*>(b.b2 + 2 * i), high);
  _mm_storeh_pi(reinterpret_cast<__m64*>(b.b3 + 2 * i), high);
}
#else
inline F Frame(const FrameBlocks& b, int64_t i) {
  const F4 low = __builtin_shufflevector(LoadHalf(b.b0 + 2 * i), LoadHalf(b.b1 + 2 * i), 0, 1, 2, 3);
  const F4 high = __builtin_shufflevector(LoadHalf(b.b2 + 2 * i), LoadHalf(b.b3 + 2 * i), 0, 1, 2, 3);
  return __builtin_shufflevector(low, high, 0, 1, 2, 3, 4, 5, 6, 7);
}
// Every lane is read before any is written: a track in two lanes gets the
// same values twice.
inline void StoreFrame(const FrameBlocks& b, int64_t i, F v) {
  const F4 low = __builtin_shufflevector(v, v, 0, 1, 2, 3);
  const F4 high = __builtin_shufflevector(v, v, 4, 5, 6, 7);
  StoreHalf(b.b0 + 2 * i, __builtin_shufflevector(low, low, 0, 1));
  StoreHalf(b.b1 + 2 * i, __builtin_shufflevector(low, low, 2, 3));
  StoreHalf(b.b2 + 2 * i, __builtin_shufflevector(high, high, 0, 1));
  StoreHalf(b.b3 + 2 * i, __builtin_shufflevector(high, high, 2, 3));
}
#endif

// Two frames of the four tracks at once: tracks 0 and 2 loaded into one
// register, 1 and 3 into another, and turned into one register a frame
// (and back, where every lane is read before any is written: a track in
// two lanes gets the same values twice). Fewer memory operations than a
// frame at a time, and few enough registers for two vectors' histories.
inline void LoadFrames2(const FrameBlocks& b, int64_t i, F* r) {
  F4 q0, q1, q2, q3;
  std::memcpy(&q0, b.b0 + 2 * i, sizeof q0);
  std::memcpy(&q1, b.b1 + 2 * i, sizeof q1);
  std::memcpy(&q2, b.b2 + 2 * i, sizeof q2);
  std::memcpy(&q3, b.b3 + 2 * i, sizeof q3);
  const F p = __builtin_shufflevector(q0, q2, 0, 1, 2, 3, 4, 5, 6, 7);
  const F q = __builtin_shufflevector(q1, q3, 0, 1, 2, 3, 4, 5, 6, 7);
  r[0] = __builtin_shufflevector(p, q, 0, 1, 8, 9, 4, 5, 12, 13);
  r[1] = __builtin_shufflevector(p, q, 2, 3, 10, 11, 6, 7, 14, 15);
}
inline void StoreFrames2(const FrameBlocks& b, int64_t i, const F* r) {
  const F p = __builtin_shufflevector(r[0], r[1], 0, 1, 8, 9, 4, 5, 12, 13);
  const F q = __builtin_shufflevector(r[0], r[1], 2, 3, 10, 11, 6, 7, 14, 15);
  const F4 q0 = __builtin_shufflevector(p, p, 0, 1, 2, 3), q2 = __builtin_shufflevector(p, p, 4, 5, 6, 7);
  const F4 q1 = __builtin_shufflevector(q, q, 0, 1, 2, 3), q3 = __builtin_shufflevector(q, q, 4, 5, 6, 7);
  std::memcpy(b.b0 + 2 * i, &q0, sizeof q0);
  std::memcpy(b.b1 + 2 * i, &q1, sizeof q1);
  std::memcpy(b.b2 + 2 * i, &q2, sizeof q2);
  std::memcpy(b.b3 + 2 * i, &q3, sizeof q3);
}

// A band's words across the lanes: coefficient k of each track, history
// word i of each channel (i for the left, i + 2 for the right).
struct BandWords {
  FilterSectionState* const* s;  // kEqVectorTracks sections
  F Coef(int k) const {
    F v;
    for (int t = 0; t < kEqVectorTracks; ++t) v[2 * t] = v[2 * t + 1] = s[t]->w[k];
    return v;
  }
  F History(int i) const {
    F v;
    for (int t = 0; t < kEqVectorTracks; ++t) {
      v[2 * t] = s[t]->w[i];
      v[2 * t + 1] = s[t]->w[i + 2];
    }
    return v;
  }
  void Store(int i, F v) const {
    for (int t = 0; t < kEqVectorTracks; ++t) {
      s[t]->w[i] = v[2 * t];
      s[t]->w[i + 2] = v[2 * t + 1];
    }
  }
};

// The steps: one sample of each lane through a section, as the
// one-channel kernels compute it. Those flush a history value below 2^-31
// when the next sample uses it, and keep an output history value only
// above 1e-30 when they store it: the steps flush each value as they make
// it (both at once for the kept ones), and only the last sample
// (Run<true>) keeps the raw values that Save stores. At least one sample
// must run before Save. A step's coefficients lie in the caller's array
// (kStepCoefs vectors), read through the pointer Run is given.
inline constexpr int kStepCoefs = 5;

struct ShelfStep {
  BandWords words;
  F u1, y1, uLast, yLast;
  ShelfStep(FilterSectionState* const* section, const bool* high, F* c)
      : words{section}, u1(Flush(words.History(6))), y1(Flush(words.History(10))), uLast{}, yLast{} {
    c[0] = words.Coef(0);  // g
    c[3] = words.Coef(1);  // a
    for (int k = 0; k < kEqVectorTracks; ++k) {
      float rk, tk;
      ShelfFactors(section[k]->w, high[k], &rk, &tk);
      c[1][2 * k] = c[1][2 * k + 1] = rk;
      c[2][2 * k] = c[2][2 * k + 1] = tk;
    }
  }
  template <bool kLast>
  F Run(F x, const F* c) {
    const F u = c[0] * x;
    const F y = c[1] * u + c[2] * u1 - c[3] * y1;
    u1 = Flush(u);
    y1 = KeptAndFlushed(y);
    if constexpr (kLast) {
      uLast = u;
      yLast = y;
    }
    return y;
  }
  void Save() const {
    words.Store(6, uLast);
    words.Store(10, Keep(yLast));
  }
};

struct PeakStep {
  BandWords words;
  F e1, e2, a1, a2, eLast, apLast;
  PeakStep(FilterSectionState* const* section, const bool*, F* c)
      : words{section}, e1(Flush(words.History(6))), e2(Flush(words.History(7))), a1(Flush(words.History(10))),
        a2(Flush(words.History(11))), eLast{}, apLast{} {
    c[0] = words.Coef(0);  // g
    for (int k = 2; k <= 5; ++k) c[k - 1] = words.Coef(k);  // t, u, v, w
  }
  template <bool kLast>
  F Run(F x, const F* c) {
    const F e = c[0] * x;
    const F ap = c[1] * e + c[2] * e1 + e2 - c[2] * a1 - c[1] * a2;
    const F y = c[3] * (e + ap) + c[4] * (e - ap);
    e2 = e1;
    e1 = Flush(e);
    a2 = a1;
    a1 = KeptAndFlushed(ap);
    if constexpr (kLast) {
      eLast = e;
      apLast = ap;
    }
    return y;
  }
  void Save() const {
    words.Store(6, eLast);
    words.Store(7, e2);
    words.Store(10, Keep(apLast));
    words.Store(11, a2);
  }
};

struct BiquadStep {
  BandWords words;
  F s1, s2, snLast;
  BiquadStep(FilterSectionState* const* section, const bool*, F* c)
      : words{section}, s1(Flush(words.History(6))), s2(Flush(words.History(7))), snLast{} {
    c[0] = words.Coef(0);  // g
    c[1] = words.Coef(1);
    c[2] = words.Coef(2);
    c[3] = words.Coef(4);
    c[4] = words.Coef(5);
  }
  template <bool kLast>
  F Run(F x, const F* c) {
    const F sn = x - c[3] * s1 - c[4] * s2;
    const F y = c[0] * sn + c[1] * s1 + c[2] * s2;
    s2 = s1;
    s1 = KeptAndFlushed(sn);
    if constexpr (kLast) snLast = sn;
    return y;
  }
  void Save() const {
    words.Store(6, Keep(snLast));
    words.Store(7, s2);
  }
};

// What the loop of two frames keeps of the values it stores (see
// EqPassLoop).
struct Stretch {
  using U = uint32_t __attribute__((vector_size(32)));
  I top = {};
  U low = ~U{};
  [[gnu::always_inline]] void Take(F v) {
    const I m = Bits(v) & 0x7FFFFFFF;
    top = top > m ? top : m;
    const U d = BitCast<U>(m) - 1u;
    low = low < d ? low : d;
  }
  // Whether lane l held a value the cleaner passes as sound; the lane's
  // channel (every other value, `frames` of them from `at`) is cleaned
  // first where it held one the cleaner changes. A track in two lanes is
  // cleaned twice, which changes nothing.
  bool Sound(int l, float* at, int32_t frames) const {
    const uint32_t largest = static_cast<uint32_t>(top[l]);
    if (!Changes(l)) return largest >= 0x28000000u;
    const int silentValues = CleanFloatBlock(at, frames, 2);
    return largest > 0x7F7FFFFFu ? silentValues < frames : largest >= 0x28000000u;
  }
  // Whether lane l held a value the cleaner changes: beyond the largest
  // finite one, or nonzero below 2^-47.
  bool Changes(int l) const { return static_cast<uint32_t>(top[l]) > 0x7F7FFFFFu || low[l] < 0x27FFFFFFu; }
  // Takes the first `frames` frames of a stereo block into lanes `left`
  // and left + 1: eight values (four frames) at a time, whose even lanes
  // are left values and odd ones right values, then folded.
  void TakeStereo(int left, const float* block, int64_t frames) {
    Stretch all, more;
    const int64_t n = 2 * frames;
    int64_t k = 0;
    // Two accounts, folded below, so that neither waits for the other.
    for (; k + 16 <= n; k += 16) {
      F v, w;
      std::memcpy(&v, block + k, sizeof v);
      std::memcpy(&w, block + k + 8, sizeof w);
      all.Take(v);
      more.Take(w);
    }
    for (; k + 8 <= n; k += 8) {
      F v;
      std::memcpy(&v, block + k, sizeof v);
      all.Take(v);
    }
    all.top = all.top > more.top ? all.top : more.top;
    all.low = all.low < more.low ? all.low : more.low;
    uint32_t t[2] = {static_cast<uint32_t>(top[left]), static_cast<uint32_t>(top[left + 1])};
    uint32_t d[2] = {low[left], low[left + 1]};
    for (int l = 0; l < 8; ++l) {
      t[l % 2] = std::max(t[l % 2], static_cast<uint32_t>(all.top[l]));
      d[l % 2] = std::min(d[l % 2], all.low[l]);
    }
    for (; k < n; ++k) {
      uint32_t m;
      std::memcpy(&m, block + k, sizeof m);
      m &= 0x7FFFFFFFu;
      t[k % 2] = std::max(t[k % 2], m);
      d[k % 2] = std::min(d[k % 2], m - 1u);
    }
    for (int c = 0; c < 2; ++c) {
      top[left + c] = static_cast<int32_t>(t[c]);
      low[left + c] = d[c];
    }
  }
};

// frames > 0: the last frame keeps what Save stores. With kTwo the second
// vector's tracks run beside the first's: two recurrences the processor
// overlaps. Two vectors' histories, coefficients and the rules' constants
// are more than the sixteen registers hold: the coefficients are read from
// memory every frame (the pointer is hidden from the optimiser, which
// would keep them in registers and move the histories to memory instead,
// adding a store and a reload to each recursion). For the same reason the
// loop of two frames keeps no account of the values it stores: a pass
// over the written blocks takes it afterwards, off the recursions' path.
template <bool kCleanInput, bool kTwo, class Step>
void EqPassLoop(EqLanePass* p) {
  F coefs[2 * kStepCoefs];
  Step a(p->section, p->high, coefs);
  Step b(p->section + kEqVectorTracks, p->high + kEqVectorTracks, coefs + kStepCoefs);
  // Whether any value of each lane was not silent after the band (-1).
  I soundA = {}, soundB = {};
  // The loop of two frames stores the band's values as they come and
  // leaves the cleaner's rule, which changes no recursion, to a pass over
  // the rare lanes that need it. A scan of what it stored keeps per lane
  // the largest magnitude's bits and the smallest of the magnitude bits
  // less 1 (a zero wrapping to the top): values above the largest finite
  // one or nonzero below 2^-47 show, and whether a value the cleaner
  // passes as sound came.
  Stretch stretchA, stretchB;
  // In locals: the stores into the blocks could otherwise alias them.
  const FrameBlocks blockA{p->block[0], p->block[1], p->block[2], p->block[3]};
  const FrameBlocks blockB{p->block[4], p->block[5], p->block[6], p->block[7]};
  auto frame = [&](int64_t i, auto last) {
    constexpr bool kLast = decltype(last)::value;
    const F* c = coefs;
    asm("" : "+r"(c));
    F x = Frame(blockA, i);
    F z;
    if constexpr (kTwo) z = Frame(blockB, i);
    I ok;
    if constexpr (kCleanInput) {
      x = Clean(x, &ok);
      if constexpr (kTwo) z = Clean(z, &ok);
    }
    x = Clean(a.template Run<kLast>(x, c), &ok);
    soundA |= ok;
    if constexpr (kTwo) {
      z = Clean(b.template Run<kLast>(z, c + kStepCoefs), &ok);
      soundB |= ok;
    }
    StoreFrame(blockA, i, x);
    if constexpr (kTwo) StoreFrame(blockB, i, z);
  };
  // Two frames a time but for the last one.
  auto frames2 = [&](int64_t i) {
    const F* c = coefs;
    asm("" : "+r"(c));
    F x[2], z[2];
    LoadFrames2(blockA, i, x);
    if constexpr (kTwo) LoadFrames2(blockB, i, z);
#pragma GCC unroll 2
    for (int j = 0; j < 2; ++j) {
      I ok;
      if constexpr (kCleanInput) {
        x[j] = Clean(x[j], &ok);
        if constexpr (kTwo) z[j] = Clean(z[j], &ok);
      }
      x[j] = a.template Run<false>(x[j], c);
      if constexpr (kTwo) z[j] = b.template Run<false>(z[j], c + kStepCoefs);
    }
    StoreFrames2(blockA, i, x);
    if constexpr (kTwo) StoreFrames2(blockB, i, z);
  };
  const int64_t last = p->frames - 1;
  int64_t i = 0;
  for (; i + 2 <= last; i += 2) frames2(i);
  for (int t = 0; t < kEqVectorTracks; ++t) {
    stretchA.TakeStereo(2 * t, p->block[t], i);
    if constexpr (kTwo) stretchB.TakeStereo(2 * t, p->block[kEqVectorTracks + t], i);
  }
  for (; i < last; ++i) frame(i, std::false_type{});
  frame(last, std::true_type{});
  a.Save();
  if constexpr (kTwo) b.Save();
  for (int l = 0; l < 2 * kEqVectorTracks; ++l) {
    // Sound cleans as well: asked of every lane.
    const bool soundInA = stretchA.Sound(l, p->block[l / 2] + l % 2, p->frames);
    const bool soundInB = kTwo && stretchB.Sound(l, p->block[kEqVectorTracks + l / 2] + l % 2, p->frames);
    p->silent[l] = soundA[l] == 0 && !soundInA;
    p->silent[l + 2 * kEqVectorTracks] = soundB[l] == 0 && !soundInB;
  }
}

template <class Step>
void EqPassWith(EqLanePass* p) {
  const bool two = p->tracks > kEqVectorTracks;
  if (p->cleanInput) {
    if (two) EqPassLoop<true, true, Step>(p);
    else EqPassLoop<true, false, Step>(p);
  } else {
    if (two) EqPassLoop<false, true, Step>(p);
    else EqPassLoop<false, false, Step>(p);
  }
}

void EqPass(EqLanePass* p) {
  if (p->frames <= 0 || p->tracks < 1) return;
  switch (p->step) {
    case BandStep::kBiquad: return EqPassWith<BiquadStep>(p);
    case BandStep::kShelf: return EqPassWith<ShelfStep>(p);
    case BandStep::kPeak: return EqPassWith<PeakStep>(p);
  }
}

// ---- dynamics: lane t is track t ------------------------------------------------------------

inline F Load(const float* v) {
  F f;
  std::memcpy(&f, v, sizeof f);
  return f;
}
inline void Store(float* v, F f) { std::memcpy(v, &f, sizeof f); }

// Eight rows of eight become eight columns.
inline void Transpose(F* r) {
  F t[8], u[8];
#pragma GCC unroll 2
  for (int k = 0; k < 8; k += 4) {
    t[k] = __builtin_shufflevector(r[k], r[k + 1], 0, 8, 1, 9, 4, 12, 5, 13);
    t[k + 1] = __builtin_shufflevector(r[k], r[k + 1], 2, 10, 3, 11, 6, 14, 7, 15);
    t[k + 2] = __builtin_shufflevector(r[k + 2], r[k + 3], 0, 8, 1, 9, 4, 12, 5, 13);
    t[k + 3] = __builtin_shufflevector(r[k + 2], r[k + 3], 2, 10, 3, 11, 6, 14, 7, 15);
    u[k] = __builtin_shufflevector(t[k], t[k + 2], 0, 1, 8, 9, 4, 5, 12, 13);
    u[k + 1] = __builtin_shufflevector(t[k], t[k + 2], 2, 3, 10, 11, 6, 7, 14, 15);
    u[k + 2] = __builtin_shufflevector(t[k + 1], t[k + 3], 0, 1, 8, 9, 4, 5, 12, 13);
    u[k + 3] = __builtin_shufflevector(t[k + 1], t[k + 3], 2, 3, 10, 11, 6, 7, 14, 15);
  }
#pragma GCC unroll 4
  for (int k = 0; k < 4; ++k) {
    r[k] = __builtin_shufflevector(u[k], u[k + 4], 0, 1, 2, 3, 8, 9, 10, 11);
    r[k + 4] = __builtin_shufflevector(u[k], u[k + 4], 4, 5, 6, 7, 12, 13, 14, 15);
  }
}

// One track's samples through its gains: y = gain x, then std::clamp's
// min(max(y, lo), hi) (infinite bounds leave every value, NaN too); the
// peak as std::max(peak, |x|) folds it, per lane.
inline F Ramp(F x, F gain, F lo, F hi, F* peak, bool clamp = true) {
  const F ax = Abs(x);
  *peak = *peak < ax ? ax : *peak;
  const F y = gain * x;
  if (!clamp) return y;
  const F atLeast = y < lo ? lo : y;
  return hi < atLeast ? hi : atLeast;
}

// The cleaner's rule where the lane's mask is set.
inline F CleanWhere(F v, I mask) {
  I ignored;
  return FromBits((Bits(Clean(v, &ignored)) & mask) | (Bits(v) & ~mask));
}

struct TrackRamp {
  F lo, hi, peak;
  // Straight gains (see StraightGains): the gain of the run's sample j is
  // base + j delta.
  float base, delta;
  // A track's samples [0, n) (n a multiple of 8) through their gains.
  void (*run)(TrackRamp* r, float* x, const float* gain, int64_t n);
  // The lanes' peaks in one: std::max's fold ignores NaN samples and keeps
  // the first of equal values, and no |x| is -0, so the lanes may be
  // folded in any order and give the serial fold's bits.
  float Peak() const {
    float p = peak[0];
    for (int k = 1; k < 8; ++k) p = p < peak[k] ? peak[k] : p;
    return p;
  }
};

// The loop of one kind of track, its choices made once: whether its input
// and output take the cleaner's rule, and whether it has bounds (infinite
// bounds leave every value as it is: no clamp to make). What is written
// goes out as it comes; the cleaner's rule, which nothing here reads back,
// follows over the samples only where one needs it.
// With kStraight the gains are made as the samples come (gain unused):
// each product and sum is exact, so their order does not matter, and each
// vector of gains is the one before plus 8 delta (every gain of the run,
// and that step, exact).
template <bool kCleanInput, bool kCleanOutput, bool kClamp, bool kStraight>
void RampRun(TrackRamp* r, float* x, const float* gain, int64_t n) {
  F peak = r->peak;
  const F lo = r->lo, hi = r->hi;
  const F eight = SplatTo<F>(8.0f * r->delta);
  F straight = F{0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f} * SplatTo<F>(r->delta) + SplatTo<F>(r->base);
  Stretch out;
  for (int64_t k = 0; k < n; k += 8) {
    I ignored;
    F v = Load(x + k);
    if constexpr (kCleanInput) v = Clean(v, &ignored);
    F g;
    if constexpr (kStraight) {
      g = straight;
      straight += eight;
    } else {
      g = Load(gain + k);
    }
    const F y = Ramp(v, g, lo, hi, &peak, kClamp);
    if constexpr (kCleanOutput) out.Take(y);
    Store(x + k, y);
  }
  r->peak = peak;
  if constexpr (kCleanOutput) {
    bool changes = false;
    for (int l = 0; l < 8; ++l) changes = changes || out.Changes(l);
    if (changes) (void)CleanFloatBlock(x, static_cast<int32_t>(n), 1);
  }
}

using RampLoop = void (*)(TrackRamp*, float*, const float*, int64_t);
template <bool kStraight>
inline RampLoop RampLoopFor(bool cleanInput, bool cleanOutput, bool clamp) {
  static constexpr RampLoop kLoops[8] = {
      RampRun<false, false, false, kStraight>, RampRun<false, false, true, kStraight>,
      RampRun<false, true, false, kStraight>,  RampRun<false, true, true, kStraight>,
      RampRun<true, false, false, kStraight>,  RampRun<true, false, true, kStraight>,
      RampRun<true, true, false, kStraight>,   RampRun<true, true, true, kStraight>,
  };
  return kLoops[(cleanInput ? 4 : 0) | (cleanOutput ? 2 : 0) | (clamp ? 1 : 0)];
}

// The gains of a segment depend on no sample. Where every track's gains
// run straight (StraightGains), each track takes its whole segment in one
// loop of its own kind that makes its gains as it goes. Otherwise they are
// made eight samples at a time with the tracks in the lanes (each lane
// adding its step once a sample, as the one-track loop does), turned into
// one row per track and kept for a chunk of samples; then each track's
// samples of the chunk are taken through its row of gains in a loop of its
// own kind.
void DynamicsSegment(DynamicsLaneSegment* s) {
  static_assert(kDynamicsTracks == 8);
  constexpr int64_t kChunk = 128;  // samples a track's loop takes at once
  const int tracks = s->tracks;
  const int64_t whole = s->count & ~int64_t{7};
  float delta[kDynamicsTracks] = {};
  bool straight = whole > 0;
  for (int t = 0; t < tracks && straight; ++t) straight = StraightGains(s->gain[t], s->step[t], s->count, &delta[t]);
  // In locals: the stores into the blocks could otherwise alias them.
  float* block[kDynamicsTracks];
  TrackRamp track[kDynamicsTracks];
  for (int t = 0; t < kDynamicsTracks; ++t) {
    block[t] = s->block[t];
    const bool clamp = s->lo[t] != -std::numeric_limits<float>::infinity() ||
                       s->hi[t] != std::numeric_limits<float>::infinity();
    track[t] = TrackRamp{SplatTo<F>(s->lo[t]),
                         SplatTo<F>(s->hi[t]),
                         SplatTo<F>(s->peak[t]),
                         s->gain[t],
                         delta[t],
                         straight ? RampLoopFor<true>(s->cleanInput[t], s->cleanOutput[t], clamp)
                                  : RampLoopFor<false>(s->cleanInput[t], s->cleanOutput[t], clamp)};
  }
  F gain = Load(s->gain);
  const F step = Load(s->step);
  int64_t j = s->first;
  const int64_t end = s->first + s->count;
  if (straight) {
    for (int t = 0; t < tracks; ++t) track[t].run(&track[t], block[t] + j, nullptr, whole);
    // Exact, as the gains were: where the last few samples start.
    for (int t = 0; t < tracks; ++t) gain[t] = s->gain[t] + static_cast<float>(whole) * delta[t];
    j += whole;
  }
  alignas(32) float gains[kDynamicsTracks][kChunk];
  while (j + 8 <= end) {
    const int64_t n = std::min(kChunk, (end - j) & ~int64_t{7});
    for (int64_t v = 0; v < n; v += 8) {
      F rows[8];
#pragma GCC unroll 8
      for (int k = 0; k < 8; ++k) {
        rows[k] = gain;
        gain += step;
      }
      Transpose(rows);
#pragma GCC unroll 8
      for (int t = 0; t < 8; ++t) Store(gains[t] + v, rows[t]);
    }
    for (int t = 0; t < tracks; ++t) track[t].run(&track[t], block[t] + j, gains[t], n);
    j += n;
  }
  float peak[kDynamicsTracks];
  for (int t = 0; t < kDynamicsTracks; ++t) peak[t] = track[t].Peak();
  // The last few samples one at a time, each track in its lane.
  I cleanInput = {}, cleanOutput = {};
  for (int t = 0; t < kDynamicsTracks; ++t) {
    cleanInput[t] = s->cleanInput[t] ? -1 : 0;
    cleanOutput[t] = s->cleanOutput[t] ? -1 : 0;
  }
  const F lo = Load(s->lo), hi = Load(s->hi);
  F p = Load(peak);
  for (; j < end; ++j) {
    F x = {};
    for (int t = 0; t < tracks; ++t) x[t] = block[t][j];
    const F y = CleanWhere(Ramp(CleanWhere(x, cleanInput), gain, lo, hi, &p), cleanOutput);
    gain += step;
    for (int t = 0; t < tracks; ++t) block[t][j] = y[t];
  }
  Store(peak, p);
  Store(s->peak, Load(peak));
  Store(s->gain, gain);
}

}  // namespace
}  // namespace rx::lanes
