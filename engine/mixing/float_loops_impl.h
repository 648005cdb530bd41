#pragma once
// The loops of float_loops.h, included by their two builds only (the
// default one and the one for 256-bit vectors). Internal linkage, so that
// each build keeps its own machine code.
// The vector types never cross a function boundary that is not inlined in
// the same file, so the ABI note on 32-byte vectors does not concern us.
#pragma GCC diagnostic ignored "-Wpsabi"

#include <cstdint>
#include <cstring>
#if defined(__AVX512F__)
#include <immintrin.h>
#endif

namespace rx::floatloops {
namespace {

inline void ScaleLoop(float* d, const float* s, int64_t n, float gain) {
  for (int64_t i = 0; i < n; ++i) d[i] = s[i] * gain;
}
inline void ScaleAddLoop(float* d, const float* s, int64_t n, float gain) {
  for (int64_t i = 0; i < n; ++i) d[i] += s[i] * gain;
}
inline void PanLoop(float* d, const float* s, int count, float left, float right) {
  for (int i = 0; i + 1 < count; i += 2) {
    d[i] = s[i] * left;
    d[i + 1] = s[i + 1] * right;
  }
}
inline void PanAddLoop(float* d, const float* s, int count, float left, float right) {
  for (int i = 0; i + 1 < count; i += 2) {
    d[i] += s[i] * left;
    d[i + 1] += s[i + 1] * right;
  }
}
inline void ScaleChannelLoop(float* d, int count, int first, float f) {
  for (int i = first; i < count; i += 2) d[i] *= f;
}
inline void GainFramesLoop(float* d, const float* __restrict g, int64_t frames) {
  for (int64_t i = 0; i < frames; ++i) {
    d[2 * i] *= g[i];
    d[2 * i + 1] *= g[i];
  }
}
inline void Widen16Loop(float* d, const uint8_t* s, int64_t n) {
  for (int64_t i = 0; i < n; ++i) {
    int16_t x;
    std::memcpy(&x, s + 2 * i, 2);
    d[i] = static_cast<float>(x) / 32768.0f;
  }
}


// The cleaner's test (see CleanFloatBlock) over blocks, without an early
// way out: a bad block is rare, and then cleaned whole anyway. All blocks
// go into one set of vector accumulators and one final test: a plug-in's
// two channels of 256 frames cost little more than their loads.
using U8 = uint32_t __attribute__((vector_size(32)));
using I8 = int32_t __attribute__((vector_size(32)));
inline I8 Signed(U8 v) {
  I8 s;
  std::memcpy(&s, &v, sizeof s);
  return s;
}

inline bool NeedsCleaningLoop(const float* const* blocks, int count, int64_t n) {
  // Scalar remainders: the same rule as the vectors' below.
  uint32_t restHigh = 0, restLow = 0xFFFFFFFFu;
#if defined(__AVX512F__)
  // Twice the values per instruction, and the final test goes into a mask
  // register without folding the lanes: a plug-in's output is scanned
  // after every plug-in but the last, and this is what the host adds to
  // the plug-ins' own work.
  using UV = uint32_t __attribute__((vector_size(64)));
#elif defined(__AVX2__)
  using UV = U8;
#endif
#if defined(__AVX2__)
  // The magnitudes' largest tells NaN and infinity (0x7F800000 and up);
  // the smallest magnitude - 1 (a zero wraps to the top) the non-zero
  // values below 2^-47 (1 .. 0x27FFFFFF). Unsigned minimum and maximum are
  // one instruction each here; two sets keep two chains going.
  constexpr int64_t kLanes = sizeof(UV) / sizeof(uint32_t);
  UV high0 = UV{}, high1 = UV{}, low0 = ~UV{}, low1 = ~UV{};
#else
  // Without unsigned minimum and maximum: signed comparisons, whose masks
  // are or-ed. With the top bit flipped, magnitude - 1 below
  // 0x27FFFFFF ^ 0x80000000 marks a non-zero value below 2^-47.
  constexpr int64_t kLanes = 8;
  I8 bad = I8{};
#endif
  for (int c = 0; c < count; ++c) {
    const float* s = blocks[c];
    if (s == nullptr) continue;
    int64_t i = 0;
    for (; i + 2 * kLanes <= n; i += 2 * kLanes) {
#if defined(__AVX2__)
      UV a, b;
      std::memcpy(&a, s + i, sizeof a);
      std::memcpy(&b, s + i + kLanes, sizeof b);
      a &= 0x7FFFFFFFu;
      b &= 0x7FFFFFFFu;
      high0 = high0 > a ? high0 : a;
      high1 = high1 > b ? high1 : b;
      a -= 1u;
      b -= 1u;
      low0 = low0 < a ? low0 : a;
      low1 = low1 < b ? low1 : b;
#else
      U8 a, b;
      std::memcpy(&a, s + i, sizeof a);
      std::memcpy(&b, s + i + 8, sizeof b);
      a &= 0x7FFFFFFFu;
      b &= 0x7FFFFFFFu;
      const I8 sa = Signed(a), sb = Signed(b);
      const I8 ta = Signed((a - 1u) ^ 0x80000000u), tb = Signed((b - 1u) ^ 0x80000000u);
      constexpr int32_t kTiny = static_cast<int32_t>(0x27FFFFFFu ^ 0x80000000u);
      bad |= (sa > 0x7F7FFFFF) | (sb > 0x7F7FFFFF) | (ta < kTiny) | (tb < kTiny);
#endif
    }
    for (; i < n; ++i) {
      uint32_t bits;
      std::memcpy(&bits, s + i, sizeof bits);
      const uint32_t magnitude = bits & 0x7FFFFFFFu;
      restHigh = restHigh > magnitude ? restHigh : magnitude;
      restLow = restLow < magnitude - 1u ? restLow : magnitude - 1u;
    }
  }
  const bool rest = restHigh >= 0x7F800000u || restLow < 0x27FFFFFFu;
#if defined(__AVX2__)
  high0 = high0 > high1 ? high0 : high1;
  low0 = low0 < low1 ? low0 : low1;
#endif
#if defined(__AVX512F__)
  // Straight into mask registers: folding the lanes of a vector of masks
  // costs a good part of a short block's scan.
  __m512i high, low;
  std::memcpy(&high, &high0, sizeof high);
  std::memcpy(&low, &low0, sizeof low);
  const __mmask16 bad = _mm512_cmpge_epu32_mask(high, _mm512_set1_epi32(0x7F800000)) |
                        _mm512_cmplt_epu32_mask(low, _mm512_set1_epi32(0x27FFFFFF));
  return rest || bad != 0;
#else
#if defined(__AVX2__)
  const I8 bad = (high0 >= 0x7F800000u) | (low0 < 0x27FFFFFFu);
#endif
  uint64_t words[4];
  std::memcpy(words, &bad, sizeof words);
  return rest || (words[0] | words[1] | words[2] | words[3]) != 0;
#endif
}

// x 32768 rounded to nearest (ties to even, as nearbyint in the default
// rounding) and clipped to -32767 .. 32767; NaN and infinity give 0, as
// the cleaner would make them. Clipped on the magnitude's bits (32767 /
// 32768 is 0x3F7FFE00), where the compiler keeps the selections in
// vectors; the clipped value is then rounded by adding and taking away
// 1.5 x 2^23.
inline int16_t To16(float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  uint32_t magnitude = bits & 0x7FFFFFFFu;
  magnitude = magnitude < 0x7F800000u ? magnitude : 0u;
  magnitude = magnitude < 0x3F7FFE00u ? magnitude : 0x3F7FFE00u;
  bits = (bits & 0x80000000u) | magnitude;
  float x;
  std::memcpy(&x, &bits, sizeof x);
  x = (x * 32768.0f + 12582912.0f) - 12582912.0f;
  return static_cast<int16_t>(static_cast<int32_t>(x));
}

// The cleaner's rule (see CleanFloatBlock) on one value: NaN, infinity
// and non-zero values below 2^-47 become +0; everything else, a zero of
// either sign included, stays as it is.
inline float Cleaned(float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  const uint32_t magnitude = bits & 0x7FFFFFFFu;
  const bool keep = magnitude == 0 || (magnitude >= 0x28000000u && magnitude < 0x7F800000u);
  bits = keep ? bits : 0u;
  float x;
  std::memcpy(&x, &bits, sizeof x);
  return x;
}

inline void Split16Loop(float* __restrict l, float* __restrict r, const int16_t* __restrict s, int64_t frames) {
  for (int64_t i = 0; i < frames; ++i) {
    l[i] = static_cast<float>(s[2 * i]) * (1.0f / 32768.0f);
    r[i] = static_cast<float>(s[2 * i + 1]) * (1.0f / 32768.0f);
  }
}
inline void Join16Loop(int16_t* __restrict d, const float* __restrict l, const float* __restrict r, int64_t frames) {
  for (int64_t i = 0; i < frames; ++i) {
    d[2 * i] = To16(l[i]);
    d[2 * i + 1] = To16(r[i]);
  }
}
inline void Narrow16Loop(int16_t* __restrict d, const float* __restrict s, int64_t n) {
  for (int64_t i = 0; i < n; ++i) d[i] = To16(s[i]);
}
inline void SplitLoop(float* __restrict l, float* __restrict r, const float* __restrict s, int64_t frames) {
  for (int64_t i = 0; i < frames; ++i) {
    l[i] = s[2 * i];
    r[i] = s[2 * i + 1];
  }
}
inline void JoinCleanedLoop(float* __restrict d, const float* __restrict l, const float* __restrict r,
                            int64_t frames) {
  for (int64_t i = 0; i < frames; ++i) {
    d[2 * i] = Cleaned(l[i]);
    d[2 * i + 1] = Cleaned(r[i]);
  }
}
inline void CopyCleanedLoop(float* __restrict d, const float* __restrict s, int64_t n) {
  for (int64_t i = 0; i < n; ++i) d[i] = Cleaned(s[i]);
}
inline void JoinLoop(float* __restrict d, const float* __restrict l, const float* __restrict r, int64_t frames) {
  for (int64_t i = 0; i < frames; ++i) {
    d[2 * i] = l[i];
    d[2 * i + 1] = r[i];
  }
}

}  // namespace
}  // namespace rx::floatloops
