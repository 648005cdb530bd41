#include "engine/project/overview_scan.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "engine/project/overview.h"
#include "platform/base/cpu.h"

#if defined(__x86_64__) || defined(__i386__)
#define RX_OVERVIEW_X86 1
#include <immintrin.h>
#endif

namespace rx {

float DropTinyOverviewValue(float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, 4);
  return ((bits >> 27) & 0xF) <= 0x5 ? 0.0f : v;
}

namespace {

template <class T>
inline float LoadAs(const uint8_t* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return static_cast<float>(v);
}

// Written without branches so that the compiler keeps it in registers; the
// comparisons are OverviewExtremes::Add's (a NaN changes nothing).
template <class T>
void ScanValues(const uint8_t* p, int64_t n, int channels, int first, bool monoFloat, OverviewExtremes* e) {
  if (channels == 1) {
    float hi = e[0].hi, lo = e[0].lo;
    for (int64_t j = 0; j < n; ++j) {
      float v = LoadAs<T>(p + j * sizeof(T));
      if (monoFloat) v = DropTinyOverviewValue(v);
      hi = v > hi ? v : hi;
      lo = v < lo ? v : lo;
    }
    e[0].hi = hi;
    e[0].lo = lo;
    return;
  }
  for (int k = 0; k < 2 && k < n; ++k) {
    OverviewExtremes& x = e[(first + k) & 1];
    float hi = x.hi, lo = x.lo;
    for (int64_t j = k; j < n; j += 2) {
      const float v = LoadAs<T>(p + j * sizeof(T));
      hi = v > hi ? v : hi;
      lo = v < lo ? v : lo;
    }
    x.hi = hi;
    x.lo = lo;
  }
}

// 16-bit values compared as integers in 16 lanes, which the compiler keeps
// in vector registers even in the plain build (the float form converts each
// value first). Lane l holds the values at j = l (mod 16), all of one
// channel, so the lanes fold into the channels at the end. A lane that saw
// nothing keeps its start value, which never passes the zero start.
void ScanInt16(const uint8_t* p, int64_t n, int channels, int first, OverviewExtremes* e) {
  constexpr int kLanes = 16;
  int16_t hi[kLanes], lo[kLanes];
  for (int l = 0; l < kLanes; ++l) {
    hi[l] = INT16_MIN;
    lo[l] = INT16_MAX;
  }
  int64_t j = 0;
  for (; j + kLanes <= n; j += kLanes) {
    int16_t v[kLanes];
    std::memcpy(v, p + j * 2, sizeof v);
    for (int l = 0; l < kLanes; ++l) {
      hi[l] = v[l] > hi[l] ? v[l] : hi[l];
      lo[l] = v[l] < lo[l] ? v[l] : lo[l];
    }
  }
  for (int k = 0; j < n; ++j, ++k) {
    int16_t v;
    std::memcpy(&v, p + j * 2, 2);
    hi[k] = v > hi[k] ? v : hi[k];
    lo[k] = v < lo[k] ? v : lo[k];
  }
  for (int l = 0; l < kLanes; ++l) {
    OverviewExtremes& x = e[channels == 1 ? 0 : (first + l) & 1];
    x.hi = std::max(x.hi, static_cast<float>(hi[l]));
    x.lo = std::min(x.lo, static_cast<float>(lo[l]));
  }
}

void BlocksScalar(const uint8_t* p, int64_t blocks, int width, int channels, bool monoFloat, OverviewExtremes* out) {
  const int64_t blockValues = kOverviewBlock * channels;
  for (int64_t b = 0; b < blocks; ++b) {
    OverviewExtremes e[2];
    ScanOverviewValues(p + b * blockValues * width, blockValues, width, channels, 0, monoFloat, e);
    for (int c = 0; c < channels; ++c) out[b * channels + c] = e[c];
  }
}

// Integer extremes of a block as the zero-start extremes the plain scan
// gives: a block without a value above zero keeps hi at +0.
inline void IntegerExtremes(int hi, int lo, OverviewExtremes* out) {
  out->hi = hi > 0 ? static_cast<float>(hi) : 0.0f;
  out->lo = lo < 0 ? static_cast<float>(lo) : 0.0f;
}

#if defined(RX_OVERVIEW_X86) && defined(__SSE2__)
#define RX_OVERVIEW_SSE2 1

// The folds of the lanes: the lanes of one parity hold one channel (the
// block's first value is a first-channel one and every vector holds an
// even number of values), so halves, then pairs of 32 bits, then pairs of
// 16 bits fold together, down to the lanes of one channel each.
inline __m128i Swap64(__m128i v) { return _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2)); }
inline __m128i Swap32(__m128i v) { return _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 3, 0, 1)); }
inline __m128i Swap16(__m128i v) { return _mm_shufflelo_epi16(v, _MM_SHUFFLE(2, 3, 0, 1)); }

// Signed bytes compared as unsigned ones with their sign bit flipped (the
// signed byte comparisons need SSE4.1).
inline void FoldBytes(__m128i h, __m128i l, int channels, OverviewExtremes* out) {
  h = _mm_max_epu8(h, Swap64(h));
  l = _mm_min_epu8(l, Swap64(l));
  h = _mm_max_epu8(h, Swap32(h));
  l = _mm_min_epu8(l, Swap32(l));
  h = _mm_max_epu8(h, Swap16(h));
  l = _mm_min_epu8(l, Swap16(l));
  if (channels == 1) {
    h = _mm_max_epu8(h, _mm_srli_epi16(h, 8));
    l = _mm_min_epu8(l, _mm_srli_epi16(l, 8));
  }
  const uint32_t hv = static_cast<uint32_t>(_mm_cvtsi128_si32(h)), lv = static_cast<uint32_t>(_mm_cvtsi128_si32(l));
  for (int c = 0; c < channels; ++c) {
    const int hc = static_cast<int>((hv >> (8 * c)) & 0xFF) - 128, lc = static_cast<int>((lv >> (8 * c)) & 0xFF) - 128;
    IntegerExtremes(hc, lc, &out[c]);
  }
}

inline void FoldInt16(__m128i h, __m128i l, int channels, OverviewExtremes* out) {
  h = _mm_max_epi16(h, Swap64(h));
  l = _mm_min_epi16(l, Swap64(l));
  h = _mm_max_epi16(h, Swap32(h));
  l = _mm_min_epi16(l, Swap32(l));
  if (channels == 1) {
    h = _mm_max_epi16(h, Swap16(h));
    l = _mm_min_epi16(l, Swap16(l));
  }
  const uint32_t hv = static_cast<uint32_t>(_mm_cvtsi128_si32(h)), lv = static_cast<uint32_t>(_mm_cvtsi128_si32(l));
  for (int c = 0; c < channels; ++c) {
    IntegerExtremes(static_cast<int16_t>(hv >> (16 * c)), static_cast<int16_t>(lv >> (16 * c)), &out[c]);
  }
}

// max(v, x) is v > x ? v : x and min(v, x) is v < x ? v : x, NaN and equal
// values (zeros of both signs) included: the plain scan's comparisons with
// the value first.
inline void FoldFloats(__m128 h, __m128 l, int channels, OverviewExtremes* out) {
  h = _mm_max_ps(h, _mm_castsi128_ps(Swap64(_mm_castps_si128(h))));
  l = _mm_min_ps(l, _mm_castsi128_ps(Swap64(_mm_castps_si128(l))));
  if (channels == 1) {
    h = _mm_max_ps(h, _mm_castsi128_ps(Swap32(_mm_castps_si128(h))));
    l = _mm_min_ps(l, _mm_castsi128_ps(Swap32(_mm_castps_si128(l))));
  }
  float hv[4], lv[4];
  _mm_storeu_ps(hv, h);
  _mm_storeu_ps(lv, l);
  for (int c = 0; c < channels; ++c) out[c] = {hv[c], lv[c]};
}

// Mono float values below 2^-31 become +0: the top four exponent bits at
// most 5.
inline __m128 DropTiny4(__m128 v) {
  const __m128i top = _mm_and_si128(_mm_castps_si128(v), _mm_set1_epi32(0x78000000));
  return _mm_and_ps(v, _mm_castsi128_ps(_mm_cmpgt_epi32(top, _mm_set1_epi32(0x28000000))));
}

void BlocksSse2(const uint8_t* p, int64_t blocks, int width, int channels, bool monoFloat, OverviewExtremes* out) {
  const int vectors = static_cast<int>(kOverviewBlock) * channels * width / 16;
  const auto* v = reinterpret_cast<const __m128i*>(p);
  for (int64_t b = 0; b < blocks; ++b, v += vectors, out += channels) {
    if (width == 2) {
      __m128i h0 = _mm_set1_epi16(INT16_MIN), h1 = h0, l0 = _mm_set1_epi16(INT16_MAX), l1 = l0;
      for (int i = 0; i < vectors; i += 2) {
        const __m128i a = _mm_loadu_si128(v + i), c = _mm_loadu_si128(v + i + 1);
        h0 = _mm_max_epi16(h0, a);
        l0 = _mm_min_epi16(l0, a);
        h1 = _mm_max_epi16(h1, c);
        l1 = _mm_min_epi16(l1, c);
      }
      FoldInt16(_mm_max_epi16(h0, h1), _mm_min_epi16(l0, l1), channels, out);
    } else if (width == 1) {
      const __m128i flip = _mm_set1_epi8(static_cast<char>(0x80));
      __m128i h = _mm_setzero_si128(), l = _mm_set1_epi8(static_cast<char>(0xFF));
      for (int i = 0; i < vectors; ++i) {
        const __m128i a = _mm_xor_si128(_mm_loadu_si128(v + i), flip);
        h = _mm_max_epu8(h, a);
        l = _mm_min_epu8(l, a);
      }
      FoldBytes(h, l, channels, out);
    } else {
      __m128 h0 = _mm_setzero_ps(), h1 = h0, l0 = h0, l1 = h0;
      const auto* f = reinterpret_cast<const float*>(v);
      for (int i = 0; i < vectors; i += 2) {
        __m128 a = _mm_loadu_ps(f + 4 * i), c = _mm_loadu_ps(f + 4 * i + 4);
        if (monoFloat) {
          a = DropTiny4(a);
          c = DropTiny4(c);
        }
        h0 = _mm_max_ps(a, h0);
        l0 = _mm_min_ps(a, l0);
        h1 = _mm_max_ps(c, h1);
        l1 = _mm_min_ps(c, l1);
      }
      FoldFloats(_mm_max_ps(h0, h1), _mm_min_ps(l0, l1), channels, out);
    }
  }
}

#define RX_OVERVIEW_AVX2_FN __attribute__((target("avx2")))

RX_OVERVIEW_AVX2_FN inline __m256 DropTiny8(__m256 v) {
  const __m256i top = _mm256_and_si256(_mm256_castps_si256(v), _mm256_set1_epi32(0x78000000));
  return _mm256_and_ps(v, _mm256_castsi256_ps(_mm256_cmpgt_epi32(top, _mm256_set1_epi32(0x28000000))));
}

// Both halves of the 256-bit lanes hold the same channels in the same
// places, so they fold into one 128-bit vector and from there as above.
RX_OVERVIEW_AVX2_FN void BlocksAvx2(const uint8_t* p, int64_t blocks, int width, int channels, bool monoFloat,
                                    OverviewExtremes* out) {
  const int vectors = static_cast<int>(kOverviewBlock) * channels * width / 32;
  const auto* v = reinterpret_cast<const __m256i*>(p);
  for (int64_t b = 0; b < blocks; ++b, v += vectors, out += channels) {
    if (width == 2) {
      __m256i h0 = _mm256_set1_epi16(INT16_MIN), h1 = h0, l0 = _mm256_set1_epi16(INT16_MAX), l1 = l0;
      for (int i = 0; i < vectors; i += 2) {
        const __m256i a = _mm256_loadu_si256(v + i), c = _mm256_loadu_si256(v + i + 1);
        h0 = _mm256_max_epi16(h0, a);
        l0 = _mm256_min_epi16(l0, a);
        h1 = _mm256_max_epi16(h1, c);
        l1 = _mm256_min_epi16(l1, c);
      }
      const __m256i h = _mm256_max_epi16(h0, h1), l = _mm256_min_epi16(l0, l1);
      FoldInt16(_mm_max_epi16(_mm256_castsi256_si128(h), _mm256_extracti128_si256(h, 1)),
                _mm_min_epi16(_mm256_castsi256_si128(l), _mm256_extracti128_si256(l, 1)), channels, out);
    } else if (width == 1) {
      // Signed all the way here; flipped to the unsigned form the fold takes.
      __m256i h = _mm256_set1_epi8(INT8_MIN), l = _mm256_set1_epi8(INT8_MAX);
      for (int i = 0; i < vectors; ++i) {
        const __m256i a = _mm256_loadu_si256(v + i);
        h = _mm256_max_epi8(h, a);
        l = _mm256_min_epi8(l, a);
      }
      const __m128i flip = _mm_set1_epi8(static_cast<char>(0x80));
      FoldBytes(_mm_xor_si128(_mm_max_epi8(_mm256_castsi256_si128(h), _mm256_extracti128_si256(h, 1)), flip),
                _mm_xor_si128(_mm_min_epi8(_mm256_castsi256_si128(l), _mm256_extracti128_si256(l, 1)), flip),
                channels, out);
    } else {
      __m256 h0 = _mm256_setzero_ps(), h1 = h0, l0 = h0, l1 = h0;
      const auto* f = reinterpret_cast<const float*>(v);
      for (int i = 0; i < vectors; i += 2) {
        __m256 a = _mm256_loadu_ps(f + 8 * i), c = _mm256_loadu_ps(f + 8 * i + 8);
        if (monoFloat) {
          a = DropTiny8(a);
          c = DropTiny8(c);
        }
        h0 = _mm256_max_ps(a, h0);
        l0 = _mm256_min_ps(a, l0);
        h1 = _mm256_max_ps(c, h1);
        l1 = _mm256_min_ps(c, l1);
      }
      const __m256 h = _mm256_max_ps(h0, h1), l = _mm256_min_ps(l0, l1);
      FoldFloats(_mm_max_ps(_mm256_castps256_ps128(h), _mm256_extractf128_ps(h, 1)),
                 _mm_min_ps(_mm256_castps256_ps128(l), _mm256_extractf128_ps(l, 1)), channels, out);
    }
  }
}
#endif

bool CanRun(OverviewScanPath path) {
  switch (path) {
    case OverviewScanPath::kScalar: return true;
#if defined(RX_OVERVIEW_SSE2)
    case OverviewScanPath::kSse2: return true;
    case OverviewScanPath::kAvx2: return platform::GetCpuInfo().avx2;
#endif
    default: return false;
  }
}

OverviewScanPath ChosenPath() { return OverviewScanPathForProcessor(platform::GetCpuInfo()); }

// -1 until the first scan chooses.
std::atomic<int> g_path{-1};

OverviewScanPath Path() {
  int p = g_path.load(std::memory_order_relaxed);
  if (p < 0) {
    int expected = -1;
    g_path.compare_exchange_strong(expected, static_cast<int>(ChosenPath()));
    p = g_path.load(std::memory_order_relaxed);
  }
  return static_cast<OverviewScanPath>(p);
}

}  // namespace

void ScanOverviewValues(const uint8_t* values, int64_t n, int width, int channels, int first, bool monoFloat,
                        OverviewExtremes* e) {
  if (width == 1) ScanValues<int8_t>(values, n, channels, first, false, e);
  else if (width == 2) ScanInt16(values, n, channels, first, e);
  else ScanValues<float>(values, n, channels, first, monoFloat, e);
}

void ScanOverviewBlocks(const uint8_t* values, int64_t blocks, int width, int channels, bool monoFloat,
                        OverviewExtremes* out) {
  if (blocks <= 0) return;
  channels = channels == 2 ? 2 : 1;
  if (width != 1 && width != 2) width = 4;
  monoFloat = monoFloat && width == 4 && channels == 1;
  switch (Path()) {
#if defined(RX_OVERVIEW_SSE2)
    case OverviewScanPath::kSse2: BlocksSse2(values, blocks, width, channels, monoFloat, out); return;
    case OverviewScanPath::kAvx2: BlocksAvx2(values, blocks, width, channels, monoFloat, out); return;
#endif
    default: BlocksScalar(values, blocks, width, channels, monoFloat, out); return;
  }
}

OverviewScanPath OverviewScanPathForProcessor(const platform::CpuInfo& cpu) {
#if defined(RX_OVERVIEW_SSE2)
  return cpu.avx2 ? OverviewScanPath::kAvx2 : OverviewScanPath::kSse2;
#else
  (void)cpu;
  return OverviewScanPath::kScalar;
#endif
}

OverviewScanPath OverviewScanPathInUse() { return Path(); }

bool OverviewScanPathSupported(OverviewScanPath path) { return CanRun(path); }

bool ForceOverviewScanPath(OverviewScanPath path) {
  if (!CanRun(path)) return false;
  g_path.store(static_cast<int>(path));
  return true;
}

void UnforceOverviewScanPath() { g_path.store(static_cast<int>(ChosenPath())); }

const char* OverviewScanPathName(OverviewScanPath path) {
  switch (path) {
    case OverviewScanPath::kScalar: return "plain";
    case OverviewScanPath::kSse2: return "SSE2";
    case OverviewScanPath::kAvx2: return "AVX2";
  }
  return "?";
}

}  // namespace rx
