#include "effects/resample/polyphase_dot.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <utility>

#include "platform/base/cpu.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define RX_POLYPHASE_X86 1
#include <immintrin.h>
#endif

namespace {

float DotReference(const float* k, const float* x, int n) {
  double s = 0.0;
  for (int i = 0; i < n; ++i) s += static_cast<double>(k[i]) * x[i];
  return static_cast<float>(s);
}

void Dot2Reference(const float* k, const float* a, const float* b, int n, float* ya, float* yb) {
  double sa = 0.0, sb = 0.0;
  for (int i = 0; i < n; ++i) {
    sa += static_cast<double>(k[i]) * a[i];
    sb += static_cast<double>(k[i]) * b[i];
  }
  *ya = static_cast<float>(sa);
  *yb = static_cast<float>(sb);
}

void DotGroupReference(const float* k, const float* const* x, int count, int n, float* y) {
  for (int e = 0; e < count; ++e) y[e] = DotReference(k, x[e], n);
}

#if defined(RX_POLYPHASE_X86)

inline float Sum4(__m128 s) {
  s = _mm_add_ps(s, _mm_movehl_ps(s, s));
  s = _mm_add_ss(s, _mm_shuffle_ps(s, s, 1));
  return _mm_cvtss_f32(s);
}

// Four accumulators of four lanes: the adds of one accumulator wait for
// each other, four in flight keep the adder busy.
float DotSse2(const float* k, const float* x, int n) {
  __m128 s0 = _mm_setzero_ps(), s1 = s0, s2 = s0, s3 = s0;
  for (int i = 0; i < n; i += 16) {
    s0 = _mm_add_ps(s0, _mm_mul_ps(_mm_loadu_ps(k + i), _mm_loadu_ps(x + i)));
    s1 = _mm_add_ps(s1, _mm_mul_ps(_mm_loadu_ps(k + i + 4), _mm_loadu_ps(x + i + 4)));
    s2 = _mm_add_ps(s2, _mm_mul_ps(_mm_loadu_ps(k + i + 8), _mm_loadu_ps(x + i + 8)));
    s3 = _mm_add_ps(s3, _mm_mul_ps(_mm_loadu_ps(k + i + 12), _mm_loadu_ps(x + i + 12)));
  }
  return Sum4(_mm_add_ps(_mm_add_ps(s0, s1), _mm_add_ps(s2, s3)));
}

void Dot2Sse2(const float* k, const float* a, const float* b, int n, float* ya, float* yb) {
  __m128 a0 = _mm_setzero_ps(), a1 = a0, a2 = a0, a3 = a0, b0 = a0, b1 = a0, b2 = a0, b3 = a0;
  for (int i = 0; i < n; i += 16) {
    const __m128 k0 = _mm_loadu_ps(k + i), k1 = _mm_loadu_ps(k + i + 4);
    const __m128 k2 = _mm_loadu_ps(k + i + 8), k3 = _mm_loadu_ps(k + i + 12);
    a0 = _mm_add_ps(a0, _mm_mul_ps(k0, _mm_loadu_ps(a + i)));
    a1 = _mm_add_ps(a1, _mm_mul_ps(k1, _mm_loadu_ps(a + i + 4)));
    a2 = _mm_add_ps(a2, _mm_mul_ps(k2, _mm_loadu_ps(a + i + 8)));
    a3 = _mm_add_ps(a3, _mm_mul_ps(k3, _mm_loadu_ps(a + i + 12)));
    b0 = _mm_add_ps(b0, _mm_mul_ps(k0, _mm_loadu_ps(b + i)));
    b1 = _mm_add_ps(b1, _mm_mul_ps(k1, _mm_loadu_ps(b + i + 4)));
    b2 = _mm_add_ps(b2, _mm_mul_ps(k2, _mm_loadu_ps(b + i + 8)));
    b3 = _mm_add_ps(b3, _mm_mul_ps(k3, _mm_loadu_ps(b + i + 12)));
  }
  *ya = Sum4(_mm_add_ps(_mm_add_ps(a0, a1), _mm_add_ps(a2, a3)));
  *yb = Sum4(_mm_add_ps(_mm_add_ps(b0, b1), _mm_add_ps(b2, b3)));
}

// The group and pair kernels sum every window in the order of the single
// dot of their path (DotSse2, DotAvx2): partial p of a row takes lanes
// [V p, V p + V) of every step of 4 V values, one chain of adds from the
// row's start to its end, and the four partials meet as
// (p0 + p1) + (p2 + p3) before the lanes' tree. A window's sum thus does
// not depend on the windows it is grouped or paired with, and a stream
// gives the same bits in any block sizes.
// Four partials of every window do not fit the sixteen vector registers at
// once, so a kernel runs a row's partials in passes of J at a time
// (GroupPartials, PairPartials), as many accumulators as the registers
// hold beside the row's vectors and a window's. Each row and window value
// is still loaded once per kernel (the passes read disjoint lanes); a pass
// reads a row in strides of 4 V values, which the prefetchers follow.
// The asm keeps a loaded window vector in its register for both rows of a
// pair (the compiler would fold it into each product and load twice). A
// pair fetches its caller's next rows while it runs, a line per 64 bytes of
// both rows it reads.
constexpr int GroupPartials(int w) { return w <= 3 ? 4 : w <= 6 ? 2 : 1; }
constexpr int PairPartials(int w) { return w == 1 ? 4 : w <= 3 ? 2 : 1; }

// The caller's next rows, fetched one line per call; row A then row B, or
// the current row again where there is none (it is in the cache already,
// and the loop needs no test).
class NextRowFetch {
 public:
  // step: bytes of both rows one call stands for.
  NextRowFetch(const float* ka, const float* kb, const float* const* next, int n, int step)
      : step_(step),
        line_(reinterpret_cast<const char*>(next && next[0] ? next[0] : ka)),
        endA_(line_ + 4 * static_cast<int64_t>(n)),
        startB_(reinterpret_cast<const char*>(next && next[1] ? next[1] : kb)) {}
  void Line() {
    __builtin_prefetch(line_);
    line_ += step_;
    if (line_ == endA_) line_ = startB_;
  }

 private:
  const int step_;
  const char* line_;
  const char* const endA_;
  const char* const startB_;
};

inline __m128 Madd4(__m128 k, __m128 x, __m128 s) { return _mm_add_ps(s, _mm_mul_ps(k, x)); }

inline float SumPartials4(__m128 p0, __m128 p1, __m128 p2, __m128 p3) {
  return Sum4(_mm_add_ps(_mm_add_ps(p0, p1), _mm_add_ps(p2, p3)));
}

template <int W>
void DotGroupSse2(const float* k, const float* const* x, int n, float* y) {
  constexpr int J = GroupPartials(W);
  __m128 p[4][W];
  for (int p0 = 0; p0 < 4; p0 += J) {
    __m128 s[J][W];
#pragma GCC unroll 16
    for (int j = 0; j < J; ++j)
#pragma GCC unroll 16
      for (int e = 0; e < W; ++e) s[j][e] = _mm_setzero_ps();
    for (int i = 4 * p0; i < n; i += 16) {
#pragma GCC unroll 4
      for (int j = 0; j < J; ++j) {
        const __m128 kv = _mm_loadu_ps(k + i + 4 * j);
#pragma GCC unroll 16
        for (int e = 0; e < W; ++e) s[j][e] = Madd4(kv, _mm_loadu_ps(x[e] + i + 4 * j), s[j][e]);
      }
    }
#pragma GCC unroll 16
    for (int j = 0; j < J; ++j)
#pragma GCC unroll 16
      for (int e = 0; e < W; ++e) p[p0 + j][e] = s[j][e];
  }
  for (int e = 0; e < W; ++e) y[e] = SumPartials4(p[0][e], p[1][e], p[2][e], p[3][e]);
}

// One step at the ends of a pair: each row weighs the window vectors it has.
template <int W, int J>
inline void PairTestedStepSse2(const float* ka, const float* kb, int lead, const float* const* x, int n, int at,
                               __m128 (&a)[J][W], __m128 (&b)[J][W]) {
#pragma GCC unroll 4
  for (int j = 0; j < J; ++j) {
      const int xoff = at + 4 * j;
      if (xoff < n) {
        const __m128 kv = _mm_loadu_ps(ka + xoff);
        for (int e = 0; e < W; ++e) a[j][e] = Madd4(kv, _mm_loadu_ps(x[e] + xoff), a[j][e]);
      }
      if (xoff >= lead && xoff - lead < n) {
        const __m128 kw = _mm_loadu_ps(kb + xoff - lead);
        for (int e = 0; e < W; ++e) b[j][e] = Madd4(kw, _mm_loadu_ps(x[e] + xoff), b[j][e]);
      }
    }
}

// Row b starts lead values into the windows, so the window vector at xoff
// serves partial (xoff mod 16) / 4 of row a and partial
// ((xoff - lead) mod 16) / 4 of row b; row b has no values before lead and
// row a none past n. Steps where every partial of a pass weighs the vector
// with both rows run without tests, the few at either end test each row.
template <int W>
void DotPairSse2(const float* ka, const float* kb, int lead, const float* const* x, int n, float* ya,
                 float* yb, const float* const* next) {
  constexpr int J = PairPartials(W);
  NextRowFetch fetch(ka, kb, next, n, 32);
  __m128 pa[4][W], pb[4][W];
  for (int p0 = 0; p0 < 4; p0 += J) {
    __m128 a[J][W], b[J][W];
#pragma GCC unroll 16
    for (int j = 0; j < J; ++j)
#pragma GCC unroll 16
      for (int e = 0; e < W; ++e) a[j][e] = b[j][e] = _mm_setzero_ps();
    int at = 4 * p0;
    for (; at < lead && at < n; at += 16) PairTestedStepSse2<W, J>(ka, kb, lead, x, n, at, a, b);
    for (; at < n; at += 16) {
#pragma GCC unroll 4
      for (int j = 0; j < J; ++j) {
        const int xoff = at + 4 * j;
        const __m128 kv = _mm_loadu_ps(ka + xoff), kw = _mm_loadu_ps(kb + xoff - lead);
#pragma GCC unroll 16
        for (int e = 0; e < W; ++e) {
          __m128 xv = _mm_loadu_ps(x[e] + xoff);
          __asm__("" : "+x"(xv));
          a[j][e] = Madd4(kv, xv, a[j][e]);
          b[j][e] = Madd4(kw, xv, b[j][e]);
        }
        fetch.Line();
      }
    }
    for (; at < n + lead; at += 16) PairTestedStepSse2<W, J>(ka, kb, lead, x, n, at, a, b);
#pragma GCC unroll 4
    for (int j = 0; j < J; ++j) {
      const int q = (p0 + j - lead / 4) & 3;
#pragma GCC unroll 16
      for (int e = 0; e < W; ++e) {
        pa[p0 + j][e] = a[j][e];
        pb[q][e] = b[j][e];
      }
    }
  }
  for (int e = 0; e < W; ++e) {
    ya[e] = SumPartials4(pa[0][e], pa[1][e], pa[2][e], pa[3][e]);
    yb[e] = SumPartials4(pb[0][e], pb[1][e], pb[2][e], pb[3][e]);
  }
}


__attribute__((target("avx2,fma"))) inline float Sum8(__m256 s) {
  const __m128 h = _mm_add_ps(_mm256_castps256_ps128(s), _mm256_extractf128_ps(s, 1));
  const __m128 q = _mm_add_ps(h, _mm_movehl_ps(h, h));
  return _mm_cvtss_f32(_mm_add_ss(q, _mm_shuffle_ps(q, q, 1)));
}

__attribute__((target("avx2,fma"))) float DotAvx2(const float* k, const float* x, int n) {
  __m256 s0 = _mm256_setzero_ps(), s1 = s0, s2 = s0, s3 = s0;
  for (int i = 0; i < n; i += 32) {
    s0 = _mm256_fmadd_ps(_mm256_loadu_ps(k + i), _mm256_loadu_ps(x + i), s0);
    s1 = _mm256_fmadd_ps(_mm256_loadu_ps(k + i + 8), _mm256_loadu_ps(x + i + 8), s1);
    s2 = _mm256_fmadd_ps(_mm256_loadu_ps(k + i + 16), _mm256_loadu_ps(x + i + 16), s2);
    s3 = _mm256_fmadd_ps(_mm256_loadu_ps(k + i + 24), _mm256_loadu_ps(x + i + 24), s3);
  }
  return Sum8(_mm256_add_ps(_mm256_add_ps(s0, s1), _mm256_add_ps(s2, s3)));
}

__attribute__((target("avx2,fma"))) void Dot2Avx2(const float* k, const float* a, const float* b, int n, float* ya,
                                                   float* yb) {
  __m256 a0 = _mm256_setzero_ps(), a1 = a0, a2 = a0, a3 = a0, b0 = a0, b1 = a0, b2 = a0, b3 = a0;
  for (int i = 0; i < n; i += 32) {
    const __m256 k0 = _mm256_loadu_ps(k + i), k1 = _mm256_loadu_ps(k + i + 8);
    const __m256 k2 = _mm256_loadu_ps(k + i + 16), k3 = _mm256_loadu_ps(k + i + 24);
    a0 = _mm256_fmadd_ps(k0, _mm256_loadu_ps(a + i), a0);
    a1 = _mm256_fmadd_ps(k1, _mm256_loadu_ps(a + i + 8), a1);
    a2 = _mm256_fmadd_ps(k2, _mm256_loadu_ps(a + i + 16), a2);
    a3 = _mm256_fmadd_ps(k3, _mm256_loadu_ps(a + i + 24), a3);
    b0 = _mm256_fmadd_ps(k0, _mm256_loadu_ps(b + i), b0);
    b1 = _mm256_fmadd_ps(k1, _mm256_loadu_ps(b + i + 8), b1);
    b2 = _mm256_fmadd_ps(k2, _mm256_loadu_ps(b + i + 16), b2);
    b3 = _mm256_fmadd_ps(k3, _mm256_loadu_ps(b + i + 24), b3);
  }
  *ya = Sum8(_mm256_add_ps(_mm256_add_ps(a0, a1), _mm256_add_ps(a2, a3)));
  *yb = Sum8(_mm256_add_ps(_mm256_add_ps(b0, b1), _mm256_add_ps(b2, b3)));
}

// The kernels above in vectors of eight, with fused multiply-adds.
#define AVX2_FMA __attribute__((target("avx2,fma")))

AVX2_FMA inline float SumPartials8(__m256 p0, __m256 p1, __m256 p2, __m256 p3) {
  return Sum8(_mm256_add_ps(_mm256_add_ps(p0, p1), _mm256_add_ps(p2, p3)));
}

template <int W>
AVX2_FMA void DotGroupAvx2(const float* k, const float* const* x, int n, float* y) {
  constexpr int J = GroupPartials(W);
  __m256 p[4][W];
  for (int p0 = 0; p0 < 4; p0 += J) {
    __m256 s[J][W];
#pragma GCC unroll 16
    for (int j = 0; j < J; ++j)
#pragma GCC unroll 16
      for (int e = 0; e < W; ++e) s[j][e] = _mm256_setzero_ps();
    for (int i = 8 * p0; i < n; i += 32) {
#pragma GCC unroll 4
      for (int j = 0; j < J; ++j) {
        const __m256 kv = _mm256_loadu_ps(k + i + 8 * j);
#pragma GCC unroll 16
        for (int e = 0; e < W; ++e) s[j][e] = _mm256_fmadd_ps(kv, _mm256_loadu_ps(x[e] + i + 8 * j), s[j][e]);
      }
    }
#pragma GCC unroll 16
    for (int j = 0; j < J; ++j)
#pragma GCC unroll 16
      for (int e = 0; e < W; ++e) p[p0 + j][e] = s[j][e];
  }
  for (int e = 0; e < W; ++e) y[e] = SumPartials8(p[0][e], p[1][e], p[2][e], p[3][e]);
}

// One step at the ends of a pair: each row weighs the window vectors it has.
template <int W, int J>
AVX2_FMA inline void PairTestedStepAvx2(const float* ka, const float* kb, int lead, const float* const* x, int n, int at,
                               __m256 (&a)[J][W], __m256 (&b)[J][W]) {
#pragma GCC unroll 4
  for (int j = 0; j < J; ++j) {
      const int xoff = at + 8 * j;
      if (xoff < n) {
        const __m256 kv = _mm256_loadu_ps(ka + xoff);
        for (int e = 0; e < W; ++e) a[j][e] = _mm256_fmadd_ps(kv, _mm256_loadu_ps(x[e] + xoff), a[j][e]);
      }
      if (xoff >= lead && xoff - lead < n) {
        const __m256 kw = _mm256_loadu_ps(kb + xoff - lead);
        for (int e = 0; e < W; ++e) b[j][e] = _mm256_fmadd_ps(kw, _mm256_loadu_ps(x[e] + xoff), b[j][e]);
      }
    }
}

// Row b starts lead values into the windows, so the window vector at xoff
// serves partial (xoff mod 32) / 8 of row a and partial
// ((xoff - lead) mod 32) / 8 of row b; row b has no values before lead and
// row a none past n. Steps where every partial of a pass weighs the vector
// with both rows run without tests, the few at either end test each row.
template <int W>
AVX2_FMA void DotPairAvx2(const float* ka, const float* kb, int lead, const float* const* x, int n, float* ya,
                 float* yb, const float* const* next) {
  constexpr int J = PairPartials(W);
  NextRowFetch fetch(ka, kb, next, n, 64);
  __m256 pa[4][W], pb[4][W];
  for (int p0 = 0; p0 < 4; p0 += J) {
    __m256 a[J][W], b[J][W];
#pragma GCC unroll 16
    for (int j = 0; j < J; ++j)
#pragma GCC unroll 16
      for (int e = 0; e < W; ++e) a[j][e] = b[j][e] = _mm256_setzero_ps();
    int at = 8 * p0;
    for (; at < lead && at < n; at += 32) PairTestedStepAvx2<W, J>(ka, kb, lead, x, n, at, a, b);
    for (; at < n; at += 32) {
#pragma GCC unroll 4
      for (int j = 0; j < J; ++j) {
        const int xoff = at + 8 * j;
        const __m256 kv = _mm256_loadu_ps(ka + xoff), kw = _mm256_loadu_ps(kb + xoff - lead);
#pragma GCC unroll 16
        for (int e = 0; e < W; ++e) {
          __m256 xv = _mm256_loadu_ps(x[e] + xoff);
          __asm__("" : "+x"(xv));
          a[j][e] = _mm256_fmadd_ps(kv, xv, a[j][e]);
          b[j][e] = _mm256_fmadd_ps(kw, xv, b[j][e]);
        }
        fetch.Line();
      }
    }
    for (; at < n + lead; at += 32) PairTestedStepAvx2<W, J>(ka, kb, lead, x, n, at, a, b);
#pragma GCC unroll 4
    for (int j = 0; j < J; ++j) {
      const int q = (p0 + j - lead / 8) & 3;
#pragma GCC unroll 16
      for (int e = 0; e < W; ++e) {
        pa[p0 + j][e] = a[j][e];
        pb[q][e] = b[j][e];
      }
    }
  }
  for (int e = 0; e < W; ++e) {
    ya[e] = SumPartials8(pa[0][e], pa[1][e], pa[2][e], pa[3][e]);
    yb[e] = SumPartials8(pb[0][e], pb[1][e], pb[2][e], pb[3][e]);
  }
}

// Several rows over the same windows in vectors of eight (the kernel of
// the 512-bit path below, for the sixteen registers of this path): each
// window vector is loaded once for every row, each row vector once for
// every window, 12 products beside the rows' and a window's vectors. Four
// passes take the eight values 8p .. 8p + 7 of every step of 32; row r
// meets the window vector at `at` with its own values at - lead[r], so
// lane j of pass p holds DotAvx2's lane (8p + j - lead) mod 32, one chain
// from the row's start to its end as there. The first three passes' sums
// wait on the stack; at the end of the last, DotAvx2's first levels are
// formed from all four and put back in order, and its lanes' tree is
// taken for eight outputs at once (SumEight). Vectors that reach before a
// row's start or past its end run masked: those lanes are neither loaded
// nor added.

// Lanes j of an 8-value vector whose values i + j lie in [0, n).
AVX2_FMA inline __m256i LaneMask8(int i, int n) {
  const __m256i at = _mm256_add_epi32(_mm256_set1_epi32(i), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
  return _mm256_andnot_si256(_mm256_cmpgt_epi32(_mm256_setzero_si256(), at),
                             _mm256_cmpgt_epi32(_mm256_set1_epi32(n), at));
}

template <int R, int W, bool kMasked>
AVX2_FMA __attribute__((always_inline)) inline void RowsStepAvx2(const float* const* k, const int* lead,
                                                                 const float* const* x, int at, int n,
                                                                 __m256 (&acc)[R][W]) {
  if constexpr (kMasked) {
    __m256i m[R];
    __m256i any = _mm256_setzero_si256();
    __m256 kv[R];
#pragma GCC unroll 8
    for (int r = 0; r < R; ++r) {
      m[r] = LaneMask8(at - lead[r], n);
      any = _mm256_or_si256(any, m[r]);
      kv[r] = _mm256_maskload_ps(k[r] + (at - lead[r]), m[r]);
    }
#pragma GCC unroll 8
    for (int e = 0; e < W; ++e) {
      const __m256 xv = _mm256_maskload_ps(x[e] + at, any);
#pragma GCC unroll 8
      for (int r = 0; r < R; ++r)
        acc[r][e] = _mm256_blendv_ps(acc[r][e], _mm256_fmadd_ps(kv[r], xv, acc[r][e]), _mm256_castsi256_ps(m[r]));
    }
  } else {
    __m256 kv[R];
#pragma GCC unroll 8
    for (int r = 0; r < R; ++r) kv[r] = _mm256_loadu_ps(k[r] + (at - lead[r]));
#pragma GCC unroll 8
    for (int e = 0; e < W; ++e) {
      // Kept in its register for every row (the compiler would fold the
      // load into each product and load it R times).
      __m256 xv = _mm256_loadu_ps(x[e] + at);
      __asm__("" : "+x"(xv));
#pragma GCC unroll 8
      for (int r = 0; r < R; ++r) acc[r][e] = _mm256_fmadd_ps(kv[r], xv, acc[r][e]);
    }
  }
}

// One pass of DotRowsAvx2: lanes 8p .. 8p + 7 of every step of 32, for
// every row and window. kEnds: the pass begins and ends with a masked step.
template <int R, int W, int P, bool kEnds = (P < 2)>
AVX2_FMA __attribute__((always_inline)) inline void RowsPassAvx2(const float* const* k, const int* lead,
                                                                 const float* const* x, int n,
                                                                 __m256 (&acc)[R][W]) {
#pragma GCC unroll 8
  for (int r = 0; r < R; ++r)
#pragma GCC unroll 8
    for (int e = 0; e < W; ++e) acc[r][e] = _mm256_setzero_ps();
  int at = 8 * P;
  if constexpr (kEnds) {
    RowsStepAvx2<R, W, true>(k, lead, x, at, n, acc);
    at += 32;
  }
  for (; at < n; at += 32) RowsStepAvx2<R, W, false>(k, lead, x, at, n, acc);
  if constexpr (kEnds) RowsStepAvx2<R, W, true>(k, lead, x, at, n, acc);
}

// The first three passes' sums wait on the stack for the last one's.
template <int R, int W, int P>
AVX2_FMA __attribute__((always_inline)) inline void KeepPassAvx2(const __m256 (&acc)[R][W], float* kept) {
#pragma GCC unroll 8
  for (int r = 0; r < R; ++r)
#pragma GCC unroll 8
    for (int e = 0; e < W; ++e) _mm256_store_ps(kept + 24 * (r * W + e) + 8 * P, acc[r][e]);
}

// The sums of up to 8 outputs at once, each given as DotAvx2's
// (p0 + p1) + (p2 + p3): Sum8's tree (lanes l and l + 4, then l and l + 2,
// then l and l + 1) taken for all of them together, each add combining the
// same two values an output's own tree would, so that every sum keeps its
// bits. Output i of v goes to y[i], the first kCount of them.
template <int kCount>
AVX2_FMA __attribute__((always_inline)) inline void SumEight(const __m256 (&v)[kCount], float* y) {
  static_assert(kCount >= 1 && kCount <= 8);
  const __m256 zero = _mm256_setzero_ps();
  // Lanes l and l + 4: outputs 2i and 2i + 1, a 128-bit half each.
  __m256 s[4];
#pragma GCC unroll 4
  for (int i = 0; i < 4; ++i) {
    if (2 * i >= kCount) {
      s[i] = zero;
      continue;
    }
    const __m256 a = v[2 * i], b = 2 * i + 1 < kCount ? v[2 * i + 1] : zero;
    s[i] = _mm256_add_ps(_mm256_permute2f128_ps(a, b, 0x20), _mm256_permute2f128_ps(a, b, 0x31));
  }
  // Lanes l and l + 2: half h of t[k] holds outputs 4k + h and 4k + 2 + h,
  // two lanes each.
  __m256 t[2];
#pragma GCC unroll 2
  for (int k = 0; k < 2; ++k)
    t[k] = _mm256_add_ps(_mm256_shuffle_ps(s[2 * k], s[2 * k + 1], _MM_SHUFFLE(1, 0, 1, 0)),
                         _mm256_shuffle_ps(s[2 * k], s[2 * k + 1], _MM_SHUFFLE(3, 2, 3, 2)));
  // Lanes 0 and 1: lane 4h + i holds output 2i + h; put back in order.
  const __m256 sums = _mm256_add_ps(_mm256_shuffle_ps(t[0], t[1], _MM_SHUFFLE(2, 0, 2, 0)),
                                    _mm256_shuffle_ps(t[0], t[1], _MM_SHUFFLE(3, 1, 3, 1)));
  const __m256 ordered = _mm256_permutevar8x32_ps(sums, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
  if constexpr (kCount == 8) {
    _mm256_storeu_ps(y, ordered);
  } else {
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    _mm256_maskstore_ps(y, _mm256_cmpgt_epi32(_mm256_set1_epi32(kCount), lanes), ordered);
  }
}

template <int R, int W>
AVX2_FMA void DotRowsAvx2(const float* const* k, const int* lead, const float* const* x, int n, float* y) {
  alignas(32) float kept[R * W * 24];
  __m256 acc[R][W];
  // A lead above 8p leaves rows unbegun in the first step of pass p and
  // unended in its step past n; below, the pass runs plain throughout.
  int most = 0;
#pragma GCC unroll 8
  for (int r = 0; r < R; ++r) most = lead[r] > most ? lead[r] : most;
  RowsPassAvx2<R, W, 0>(k, lead, x, n, acc);
  KeepPassAvx2<R, W, 0>(acc, kept);
  if (most > 8)
    RowsPassAvx2<R, W, 1>(k, lead, x, n, acc);
  else
    RowsPassAvx2<R, W, 1, false>(k, lead, x, n, acc);
  KeepPassAvx2<R, W, 1>(acc, kept);
  if (most > 16)
    RowsPassAvx2<R, W, 2, true>(k, lead, x, n, acc);
  else
    RowsPassAvx2<R, W, 2>(k, lead, x, n, acc);
  KeepPassAvx2<R, W, 2>(acc, kept);
  if (most > 24)
    RowsPassAvx2<R, W, 3, true>(k, lead, x, n, acc);
  else
    RowsPassAvx2<R, W, 3>(k, lead, x, n, acc);
  // Pass p's sums A_p, lane j holding DotAvx2's lane (8p + j - lead)
  // mod 32: with a = lead / 8 and b = lead mod 8, lane j < 8 - b of
  // DotAvx2's (p0 + p1) + (p2 + p3) is lane b + j of
  // (A_a + A_a+1) + (A_a+2 + A_a+3), the others lane b + j - 8 of
  // (A_a+1 + A_a+2) + (A_a+3 + A_a), indices mod 4. The adds commute, so
  // both are U = (A0 + A1) + (A2 + A3) or V = (A1 + A2) + (A3 + A0) by
  // the parity of a: DotAvx2's first level is lanes lead mod 16 .. + 7 of
  // U, V, U in a row, the same adds of the same values.
  constexpr int kFirst = R * W < 8 ? R * W : 8, kRest = R * W - kFirst;
  __m256 low[kFirst];
  __m256 high[kRest > 0 ? kRest : 1];
  const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
#pragma GCC unroll 8
  for (int r = 0; r < R; ++r) {
    const __m256i at = _mm256_add_epi32(lanes, _mm256_set1_epi32(lead[r] & 15));
    // Lanes whose place in the run (lead mod 16 + j, mod 16) lies in V.
    const __m256 fromV = _mm256_castsi256_ps(_mm256_slli_epi32(at, 28));
#pragma GCC unroll 8
    for (int e = 0; e < W; ++e) {
      const float* run = kept + 24 * (r * W + e);
      const __m256 a0 = _mm256_load_ps(run), a1 = _mm256_load_ps(run + 8), a2 = _mm256_load_ps(run + 16);
      const __m256 a3 = acc[r][e];
      const __m256 u = _mm256_add_ps(_mm256_add_ps(a0, a1), _mm256_add_ps(a2, a3));
      const __m256 v = _mm256_add_ps(_mm256_add_ps(a1, a2), _mm256_add_ps(a3, a0));
      const __m256 s = _mm256_blendv_ps(_mm256_permutevar8x32_ps(u, at), _mm256_permutevar8x32_ps(v, at), fromV);
      const int o = r * W + e;
      if (o < kFirst)
        low[o] = s;
      else
        high[o - kFirst] = s;
    }
  }
  SumEight<kFirst>(low, y);
  if constexpr (kRest > 0) SumEight<kRest>(high, y + kFirst);
}

// The 512-bit path keeps DotAvx2's four partial sums of eight lanes as the
// two halves of two registers (partials 0 and 1, 2 and 3) and sums them in
// DotAvx2's order at the end: every lane sees the same products in the same
// order, so the path gives the AVX2 path's sums bit for bit while it loads
// and multiplies 16 values an instruction, and it reads rows and windows
// front to back in one pass.
#define RX_POLYPHASE_AVX512 __attribute__((target("avx512f,avx512bw,avx512dq,avx512vl,avx2,fma")))

// The halves of a register (taken with an explicit source: the plain casts
// of this compiler's headers read an undefined value).
RX_POLYPHASE_AVX512 inline __m256 LowHalf(__m512 v) { return _mm512_mask_extractf32x8_ps(_mm256_setzero_ps(), 0xFF, v, 0); }
RX_POLYPHASE_AVX512 inline __m256 HighHalf(__m512 v) { return _mm512_mask_extractf32x8_ps(_mm256_setzero_ps(), 0xFF, v, 1); }

// DotAvx2's end: Sum8 of (p0 + p1) + (p2 + p3).
RX_POLYPHASE_AVX512 inline float SumPartials(const __m256* p) {
  return Sum8(_mm256_add_ps(_mm256_add_ps(p[0], p[1]), _mm256_add_ps(p[2], p[3])));
}

template <int W>
RX_POLYPHASE_AVX512 void DotGroupAvx512(const float* k, const float* const* x, int n, float* y) {
  __m512 lo[W], hi[W];
#pragma GCC unroll 16
  for (int e = 0; e < W; ++e) lo[e] = hi[e] = _mm512_setzero_ps();
  for (int i = 0; i < n; i += 32) {
    const __m512 k0 = _mm512_loadu_ps(k + i), k1 = _mm512_loadu_ps(k + i + 16);
#pragma GCC unroll 16
    for (int e = 0; e < W; ++e) {
      lo[e] = _mm512_fmadd_ps(k0, _mm512_loadu_ps(x[e] + i), lo[e]);
      hi[e] = _mm512_fmadd_ps(k1, _mm512_loadu_ps(x[e] + i + 16), hi[e]);
    }
  }
  for (int e = 0; e < W; ++e) {
    const __m256 p[4] = {LowHalf(lo[e]), HighHalf(lo[e]),
                         LowHalf(hi[e]), HighHalf(hi[e])};
    y[e] = SumPartials(p);
  }
}

// One step of 32 window values at x[e] + at for both rows of a pair: row a
// weighs them with ka + at, row b with kb + at - 8m. Lanes outside the
// masks are neither loaded nor added (they lie before row b's start or past
// row a's end).
template <int W, bool kMasked>
RX_POLYPHASE_AVX512 __attribute__((always_inline)) inline void PairStep512(
    const float* ka, const float* kb, const float* const* x, int at, int lead, uint32_t aMask, uint32_t bMask,
    __m512* a0, __m512* a1, __m512* b0, __m512* b1) {
  if constexpr (kMasked) {
    const __mmask16 al = static_cast<__mmask16>(aMask), ah = static_cast<__mmask16>(aMask >> 16);
    const __mmask16 bl = static_cast<__mmask16>(bMask), bh = static_cast<__mmask16>(bMask >> 16);
    const __m512 k0 = _mm512_maskz_loadu_ps(al, ka + at), k1 = _mm512_maskz_loadu_ps(ah, ka + at + 16);
    const __m512 w0 = _mm512_maskz_loadu_ps(bl, kb + at - lead), w1 = _mm512_maskz_loadu_ps(bh, kb + at - lead + 16);
    const __mmask16 xl = al | bl, xh = ah | bh;
#pragma GCC unroll 16
    for (int e = 0; e < W; ++e) {
      const __m512 x0 = _mm512_maskz_loadu_ps(xl, x[e] + at), x1 = _mm512_maskz_loadu_ps(xh, x[e] + at + 16);
      a0[e] = _mm512_mask3_fmadd_ps(k0, x0, a0[e], al);
      a1[e] = _mm512_mask3_fmadd_ps(k1, x1, a1[e], ah);
      b0[e] = _mm512_mask3_fmadd_ps(w0, x0, b0[e], bl);
      b1[e] = _mm512_mask3_fmadd_ps(w1, x1, b1[e], bh);
    }
  } else {
    (void)aMask;
    (void)bMask;
    const __m512 k0 = _mm512_loadu_ps(ka + at), k1 = _mm512_loadu_ps(ka + at + 16);
    const __m512 w0 = _mm512_loadu_ps(kb + at - lead), w1 = _mm512_loadu_ps(kb + at - lead + 16);
#pragma GCC unroll 16
    for (int e = 0; e < W; ++e) {
      // Kept in registers for both rows (the compiler would fold each load
      // into both products and load twice).
      __m512 x0 = _mm512_loadu_ps(x[e] + at), x1 = _mm512_loadu_ps(x[e] + at + 16);
      __asm__("" : "+v"(x0), "+v"(x1));
      a0[e] = _mm512_fmadd_ps(k0, x0, a0[e]);
      a1[e] = _mm512_fmadd_ps(k1, x1, a1[e]);
      b0[e] = _mm512_fmadd_ps(w0, x0, b0[e]);
      b1[e] = _mm512_fmadd_ps(w1, x1, b1[e]);
    }
  }
}

// As DotPairAvx2, in one pass: row b's registers start 8m values into a
// step, so its halves hold partials -m, 1 - m, 2 - m and 3 - m (mod 4) of
// DotAvx2 and are put back in order before the sums. The first step (row b
// not begun) and, for m > 0, one step past row a's end (row b's last 8m
// values) run masked.
// Runs in one pass, so it takes no rows to fetch ahead (the caller's first
// lines of them serve).
template <int W>
RX_POLYPHASE_AVX512 void DotPairAvx512(const float* ka, const float* kb, int m, const float* const* x, int n,
                                       float* ya, float* yb, const float* const*) {
  __m512 a0[W], a1[W], b0[W], b1[W];
#pragma GCC unroll 16
  for (int e = 0; e < W; ++e) a0[e] = a1[e] = b0[e] = b1[e] = _mm512_setzero_ps();
  const int lead = 8 * m;
  int at = 0;
  if (m > 0) {
    PairStep512<W, true>(ka, kb, x, 0, lead, ~0u, ~0u << lead, a0, a1, b0, b1);
    at = 32;
  }
  for (; at < n; at += 32) PairStep512<W, false>(ka, kb, x, at, lead, ~0u, ~0u, a0, a1, b0, b1);
  if (m > 0) PairStep512<W, true>(ka, kb, x, n, lead, 0u, (1u << lead) - 1, a0, a1, b0, b1);
  for (int e = 0; e < W; ++e) {
    const __m256 pa[4] = {LowHalf(a0[e]), HighHalf(a0[e]),
                          LowHalf(a1[e]), HighHalf(a1[e])};
    ya[e] = SumPartials(pa);
    __m256 pb[4];
    pb[(4 - m) & 3] = LowHalf(b0[e]);
    pb[(5 - m) & 3] = HighHalf(b0[e]);
    pb[(6 - m) & 3] = LowHalf(b1[e]);
    pb[(7 - m) & 3] = HighHalf(b1[e]);
    yb[e] = SumPartials(pb);
  }
}

// Several rows over the same windows: each window vector is loaded once
// for every row, each row vector once for every window, so that a step's
// loads (rows + windows) feed rows x windows multiply-adds. A row and a
// window take one register each: the 32 values of a step go in two passes
// of 16 (pass h the values 16h .. 16h + 15 of every step of the first
// windows), and 24 products (4 rows x 6 windows, 6 x 4, 3 x 8) fill 24 of
// the 32 registers beside the rows' and a window's vectors. Row r meets
// the window vector at `at` with its own values at - lead[r], so lane j of
// its register in pass h holds DotAvx2's lane (16h + j - lead) mod 32 (lane
// l of partial p is 8p + l), one chain from the row's start to its end, as
// there; at the end the two passes' registers are permuted back into
// DotAvx2's partials. Vectors that reach before a row's start or past its
// end run masked: those lanes are neither loaded nor added.

// The steps of a row: the first of a pass, at 16h, where a row of lead l
// has no values in lanes 0 .. l - 16h - 1, the plain ones, and the last, at
// the first row's end n + 16h, where it has its last l - 16h values in
// lanes 0 .. l - 16h - 1 (n is a multiple of 32, so no step reaches both
// ends). Masks of the masked steps come from the lead alone: the tests of
// a general range would cost each rows kernel a few branches that follow
// the leads.
enum class RowStep { kFirst, kPlain, kLast };

template <RowStep kStep, int kPass>
inline __mmask16 RowStepMask(int lead) {
  const int behind = std::clamp(lead - 16 * kPass, 0, 16);
  return static_cast<__mmask16>(kStep == RowStep::kFirst ? 0xFFFFu << behind : (1u << behind) - 1);
}

template <int R, int W, RowStep kStep, int kPass = 0>
RX_POLYPHASE_AVX512 __attribute__((always_inline)) inline void RowsStep512(const float* const* k, const int* lead,
                                                                          const float* const* x, int at,
                                                                          __m512 (&acc)[R][W]) {
  if constexpr (kStep != RowStep::kPlain) {
    __mmask16 m[R];
    __mmask16 any = 0;
    __m512 kv[R];
#pragma GCC unroll 8
    for (int r = 0; r < R; ++r) {
      m[r] = RowStepMask<kStep, kPass>(lead[r]);
      any = static_cast<__mmask16>(any | m[r]);
      kv[r] = _mm512_maskz_loadu_ps(m[r], k[r] + (at - lead[r]));
    }
#pragma GCC unroll 8
    for (int e = 0; e < W; ++e) {
      const __m512 xv = _mm512_maskz_loadu_ps(any, x[e] + at);
#pragma GCC unroll 8
      for (int r = 0; r < R; ++r) acc[r][e] = _mm512_mask3_fmadd_ps(kv[r], xv, acc[r][e], m[r]);
    }
  } else {
    __m512 kv[R];
#pragma GCC unroll 8
    for (int r = 0; r < R; ++r) kv[r] = _mm512_loadu_ps(k[r] + (at - lead[r]));
#pragma GCC unroll 8
    for (int e = 0; e < W; ++e) {
      // Kept in its register for every row (the compiler would fold the
      // load into each product and load it R times).
      __m512 xv = _mm512_loadu_ps(x[e] + at);
      __asm__("" : "+v"(xv));
#pragma GCC unroll 8
      for (int r = 0; r < R; ++r) acc[r][e] = _mm512_fmadd_ps(kv[r], xv, acc[r][e]);
    }
  }
}

// 128-bit blocks and lanes within them of two registers (taken with an
// explicit source, as LowHalf is).
#define RX_BLOCKS(a, b, imm) _mm512_mask_shuffle_f32x4(_mm512_setzero_ps(), 0xFFFF, a, b, imm)
#define RX_PICK(a, b, imm) _mm512_mask_shuffle_ps(_mm512_setzero_ps(), 0xFFFF, a, b, imm)

// The sums of up to 16 outputs at once, each given as DotAvx2's
// (p0 + p1 | p2 + p3): the rest of DotAvx2's tree (lanes l and l + 8, then
// l and l + 4, l and l + 2, l and l + 1) taken for all of them together,
// each add combining the same two values an output's own tree would, so
// that every sum keeps its bits. Output i of v goes to y[i], the first
// `count` of them.
template <int kCount>
RX_POLYPHASE_AVX512 __attribute__((always_inline)) inline void SumSixteen(const __m512 (&v)[kCount], float* y) {
  static_assert(kCount >= 1 && kCount <= 16);
  const __m512 zero = _mm512_setzero_ps();
  // Lanes l and l + 8: outputs 2i and 2i + 1, eight lanes each.
  __m512 s[8];
#pragma GCC unroll 8
  for (int i = 0; i < 8; ++i) {
    if (2 * i >= kCount) {
      s[i] = zero;
      continue;
    }
    const __m512 a = v[2 * i], b = 2 * i + 1 < kCount ? v[2 * i + 1] : zero;
    s[i] = _mm512_add_ps(RX_BLOCKS(a, b, 0x44), RX_BLOCKS(a, b, 0xEE));
  }
  // Lanes l and l + 4: outputs 4j .. 4j + 3, a 128-bit block each.
  __m512 h[4];
#pragma GCC unroll 4
  for (int j = 0; j < 4; ++j) {
    if (4 * j >= kCount) {
      h[j] = zero;
      continue;
    }
    h[j] = _mm512_add_ps(RX_BLOCKS(s[2 * j], s[2 * j + 1], 0x88), RX_BLOCKS(s[2 * j], s[2 * j + 1], 0xDD));
  }
  // Lanes l and l + 2: block m of q[k] holds outputs 8k + m and 8k + 4 + m,
  // two lanes each.
  __m512 q[2];
#pragma GCC unroll 2
  for (int k = 0; k < 2; ++k)
    q[k] = _mm512_add_ps(RX_PICK(h[2 * k], h[2 * k + 1], _MM_SHUFFLE(1, 0, 1, 0)),
                         RX_PICK(h[2 * k], h[2 * k + 1], _MM_SHUFFLE(3, 2, 3, 2)));
  // Lanes 0 and 1: lane 4m + i holds output m + 4i; put back in order.
  const __m512 sums = _mm512_add_ps(RX_PICK(q[0], q[1], _MM_SHUFFLE(2, 0, 2, 0)), RX_PICK(q[0], q[1], _MM_SHUFFLE(3, 1, 3, 1)));
  const __m512i order = _mm512_setr_epi32(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
  _mm512_mask_storeu_ps(y, static_cast<__mmask16>((1u << kCount) - 1),
                        _mm512_mask_permutexvar_ps(zero, 0xFFFF, order, sums));
}

template <int R, int W>
RX_POLYPHASE_AVX512 void DotRowsAvx512(const float* const* k, const int* lead, const float* const* x, int n,
                                       float* y) {
  // Leads of at most 16 leave the rows unbegun only in the first pass's
  // first step and unended only past the first row's end, in its step at
  // n: the second pass runs plain throughout. Both masked steps of the
  // first pass run whatever the leads (with nothing to mask they weigh the
  // first values of every row, and nothing): with no test between them and
  // the plain loop, the compiler keeps the sums in registers from the
  // first step to the last. Larger leads, up to 31 (the windows moved back
  // to the first row's line), begin and end the second pass masked too.
  __m512 first[R][W];
#pragma GCC unroll 8
  for (int r = 0; r < R; ++r)
#pragma GCC unroll 8
    for (int e = 0; e < W; ++e) first[r][e] = _mm512_setzero_ps();
  RowsStep512<R, W, RowStep::kFirst>(k, lead, x, 0, first);
  for (int at = 32; at < n; at += 32) RowsStep512<R, W, RowStep::kPlain>(k, lead, x, at, first);
  RowsStep512<R, W, RowStep::kLast>(k, lead, x, n, first);
  __m512 acc[R][W];
#pragma GCC unroll 8
  for (int r = 0; r < R; ++r)
#pragma GCC unroll 8
    for (int e = 0; e < W; ++e) acc[r][e] = _mm512_setzero_ps();
  int most = 0;
#pragma GCC unroll 8
  for (int r = 0; r < R; ++r) most = lead[r] > most ? lead[r] : most;
  if (most > 16) {
    RowsStep512<R, W, RowStep::kFirst, 1>(k, lead, x, 16, acc);
    for (int at = 48; at < n; at += 32) RowsStep512<R, W, RowStep::kPlain>(k, lead, x, at, acc);
    RowsStep512<R, W, RowStep::kLast, 1>(k, lead, x, n + 16, acc);
  } else {
    for (int at = 16; at < n; at += 32) RowsStep512<R, W, RowStep::kPlain>(k, lead, x, at, acc);
  }
  // The two passes' 32 lanes, lane t holding DotAvx2's lane
  // (t - lead) mod 32, into partials 0 and 2 side by side and 1 and 3
  // side by side: their sum is (p0 + p1 | p2 + p3), the first level of
  // DotAvx2's tree; SumSixteen takes the rest for many outputs at once.
  const __m512i evenPartials = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 16, 17, 18, 19, 20, 21, 22, 23);
  const __m512i lanes = _mm512_set1_epi32(31), eight = _mm512_set1_epi32(8);
  constexpr int kFirst = R * W < 16 ? R * W : 16, kRest = R * W - kFirst;
  __m512 low[kFirst];
  __m512 high[kRest > 0 ? kRest : 1];
#pragma GCC unroll 8
  for (int r = 0; r < R; ++r) {
    const __m512i toEven = _mm512_and_si512(_mm512_add_epi32(evenPartials, _mm512_set1_epi32(lead[r])), lanes);
    const __m512i toOdd = _mm512_and_si512(_mm512_add_epi32(toEven, eight), lanes);
#pragma GCC unroll 8
    for (int e = 0; e < W; ++e) {
      const __m512 s = _mm512_add_ps(_mm512_permutex2var_ps(first[r][e], toEven, acc[r][e]),
                                     _mm512_permutex2var_ps(first[r][e], toOdd, acc[r][e]));
      const int o = r * W + e;
      if (o < kFirst)
        low[o] = s;
      else
        high[o - kFirst] = s;
    }
  }
  SumSixteen<kFirst>(low, y);
  if constexpr (kRest > 0) SumSixteen<kRest>(high, y + kFirst);
}

using DotGroupFunction = void (*)(const float*, const float* const*, int, float*);
using DotPairFunction = void (*)(const float*, const float*, int, const float* const*, int, float*, float*,
                                 const float* const*);

template <int... W>
constexpr std::array<DotGroupFunction, sizeof...(W)> Sse2Groups(std::integer_sequence<int, W...>) {
  return {&DotGroupSse2<W + 1>...};
}
template <int... W>
constexpr std::array<DotGroupFunction, sizeof...(W)> Avx2Groups(std::integer_sequence<int, W...>) {
  return {&DotGroupAvx2<W + 1>...};
}
template <int... W>
constexpr std::array<DotGroupFunction, sizeof...(W)> Avx512Groups(std::integer_sequence<int, W...>) {
  return {&DotGroupAvx512<W + 1>...};
}
template <int... W>
constexpr std::array<DotPairFunction, sizeof...(W)> Avx512Pairs(std::integer_sequence<int, W...>) {
  return {&DotPairAvx512<W + 1>...};
}
template <int... W>
constexpr std::array<DotPairFunction, sizeof...(W)> Sse2Pairs(std::integer_sequence<int, W...>) {
  return {&DotPairSse2<W + 1>...};
}
template <int... W>
constexpr std::array<DotPairFunction, sizeof...(W)> Avx2Pairs(std::integer_sequence<int, W...>) {
  return {&DotPairAvx2<W + 1>...};
}
// Entry count - 1 serves count windows.
constexpr auto kSse2Groups = Sse2Groups(std::make_integer_sequence<int, kPolyphaseDotGroup>());
constexpr auto kAvx2Groups = Avx2Groups(std::make_integer_sequence<int, kPolyphaseDotGroup>());
constexpr auto kSse2Pairs = Sse2Pairs(std::make_integer_sequence<int, kPolyphaseDotPair>());
constexpr auto kAvx2Pairs = Avx2Pairs(std::make_integer_sequence<int, kPolyphaseDotPair>());
constexpr auto kAvx512Groups = Avx512Groups(std::make_integer_sequence<int, kPolyphaseDotGroup>());
constexpr auto kAvx512Pairs = Avx512Pairs(std::make_integer_sequence<int, kPolyphaseDotPair>());
using DotRowsFunction = void (*)(const float* const*, const int*, const float* const*, int, float*);
// The slices of rows x windows that fit a path's registers (the 512-bit
// path's, kWide, or the AVX2 path's, half as many); null elsewhere.
template <bool kWide, int R, int W>
constexpr DotRowsFunction RowsEntry() {
  constexpr int products = kWide ? kPolyphaseDotRowsProducts : kPolyphaseDotRowsProductsAvx2;
  if constexpr (R * W > products)
    return nullptr;
  else if constexpr (kWide)
    return &DotRowsAvx512<R, W>;
  else
    return &DotRowsAvx2<R, W>;
}
template <bool kWide, int R, int... W>
constexpr std::array<DotRowsFunction, sizeof...(W)> RowsOf(std::integer_sequence<int, W...>) {
  return {RowsEntry<kWide, R, W + 1>()...};
}
template <bool kWide, int... R>
constexpr std::array<std::array<DotRowsFunction, kPolyphaseDotRowsWindows>, sizeof...(R)> RowsTable(
    std::integer_sequence<int, R...>) {
  return {RowsOf<kWide, R + 1>(std::make_integer_sequence<int, kPolyphaseDotRowsWindows>())...};
}
// Entry [rows - 1][windows - 1].
constexpr auto kAvx512Rows = RowsTable<true>(std::make_integer_sequence<int, kPolyphaseDotRows>());
constexpr auto kAvx2Rows = RowsTable<false>(std::make_integer_sequence<int, kPolyphaseDotRows>());
template <int kProducts, int... W>
constexpr std::array<int, sizeof...(W)> RowsSlices(std::integer_sequence<int, W...>) {
  return {(kProducts / (W + 1) < 1 ? 1 : kProducts / (W + 1))...};
}
// Entry windows - 1: the rows of one slice.
constexpr auto kAvx512RowsSlice =
    RowsSlices<kPolyphaseDotRowsProducts>(std::make_integer_sequence<int, kPolyphaseDotRowsWindows>());
constexpr auto kAvx2RowsSlice =
    RowsSlices<kPolyphaseDotRowsProductsAvx2>(std::make_integer_sequence<int, kPolyphaseDotRowsWindows>());

#endif

bool CanRun(PolyphaseDotPath path) {
  switch (path) {
    case PolyphaseDotPath::kReference: return true;
#if defined(RX_POLYPHASE_X86)
    case PolyphaseDotPath::kSse2: return true;
    case PolyphaseDotPath::kAvx2Fma: {
      const rx::platform::CpuInfo& cpu = rx::platform::GetCpuInfo();
      return cpu.avx2 && cpu.fma;
    }
    case PolyphaseDotPath::kAvx512: {
      const rx::platform::CpuInfo& cpu = rx::platform::GetCpuInfo();
      return cpu.avx2 && cpu.fma && cpu.avx512f && cpu.avx512bw && cpu.avx512dq && cpu.avx512vl;
    }
#endif
    default: return false;
  }
}

PolyphaseDotPath ChosenPath() { return PolyphaseDotPathForProcessor(rx::platform::GetCpuInfo()); }

// -1 until the first use chooses.
std::atomic<int> g_path{-1};

PolyphaseDotPath Path() {
  int p = g_path.load(std::memory_order_relaxed);
  if (p < 0) {
    int expected = -1;
    g_path.compare_exchange_strong(expected, static_cast<int>(ChosenPath()));
    p = g_path.load(std::memory_order_relaxed);
  }
  return static_cast<PolyphaseDotPath>(p);
}

}  // namespace

PolyphaseDotPath PolyphaseDotPathForProcessor(const rx::platform::CpuInfo& cpu) {
#if defined(RX_POLYPHASE_X86)
  // The AVX2 and 512-bit paths give the same bits, so the choice between
  // them is one of speed alone. The 512-bit path comes first: it is the
  // faster where the processor has full-width units, and where it runs each
  // 512-bit instruction as two 256-bit halves (AMD family 19h) the two
  // paths convert at the same speed (bench/resample_bench --speed).
  const bool avx2 = cpu.avx2 && cpu.fma;
  if (avx2 && cpu.avx512f && cpu.avx512bw && cpu.avx512dq && cpu.avx512vl) return PolyphaseDotPath::kAvx512;
  if (avx2) return PolyphaseDotPath::kAvx2Fma;
  return PolyphaseDotPath::kSse2;
#else
  (void)cpu;
  return PolyphaseDotPath::kReference;
#endif
}

PolyphaseDotPath PolyphaseDotPathInUse() { return Path(); }

bool PolyphaseDotPathSupported(PolyphaseDotPath path) { return CanRun(path); }

bool ForcePolyphaseDotPath(PolyphaseDotPath path) {
  if (!PolyphaseDotPathSupported(path)) return false;
  g_path.store(static_cast<int>(path));
  return true;
}

void UnforcePolyphaseDotPath() { g_path.store(static_cast<int>(ChosenPath())); }

const char* PolyphaseDotPathName(PolyphaseDotPath path) {
  switch (path) {
    case PolyphaseDotPath::kReference: return "reference";
    case PolyphaseDotPath::kSse2: return "SSE2";
    case PolyphaseDotPath::kAvx2Fma: return "AVX2+FMA";
    case PolyphaseDotPath::kAvx512: return "AVX-512";
  }
  return "?";
}

float PolyphaseDot(const float* k, const float* x, int n) {
  switch (Path()) {
#if defined(RX_POLYPHASE_X86)
    case PolyphaseDotPath::kSse2: return DotSse2(k, x, n);
    case PolyphaseDotPath::kAvx2Fma:
    case PolyphaseDotPath::kAvx512: return DotAvx2(k, x, n);
#endif
    default: return DotReference(k, x, n);
  }
}

void PolyphaseDot2(const float* k, const float* a, const float* b, int n, float* ya, float* yb) {
  switch (Path()) {
#if defined(RX_POLYPHASE_X86)
    case PolyphaseDotPath::kSse2: Dot2Sse2(k, a, b, n, ya, yb); return;
    case PolyphaseDotPath::kAvx2Fma:
    case PolyphaseDotPath::kAvx512: Dot2Avx2(k, a, b, n, ya, yb); return;
#endif
    default: Dot2Reference(k, a, b, n, ya, yb); return;
  }
}

void PolyphaseDotGroup(const float* k, const float* const* x, int count, int n, float* y) {
  if (count <= 0) return;
  count = count > kPolyphaseDotGroup ? kPolyphaseDotGroup : count;
  switch (Path()) {
#if defined(RX_POLYPHASE_X86)
    case PolyphaseDotPath::kSse2: kSse2Groups[count - 1](k, x, n, y); return;
    case PolyphaseDotPath::kAvx2Fma: kAvx2Groups[count - 1](k, x, n, y); return;
    case PolyphaseDotPath::kAvx512: kAvx512Groups[count - 1](k, x, n, y); return;
#endif
    default: DotGroupReference(k, x, count, n, y); return;
  }
}

void PolyphaseDotPair(const float* ka, const float* kb, int shift, const float* const* x, int count, int n,
                      float* ya, float* yb, const float* nextA, const float* nextB) {
  const float* nextRows[2] = {nextA, nextB};
  const float* const* next = nextA ? nextRows : nullptr;
  (void)next;  // no vector path off x86
  if (count <= 0) return;
  count = count > kPolyphaseDotPair ? kPolyphaseDotPair : count;
  // The kernels take the shift in their own blocks and need each row to
  // start before the other ends.
  const bool paired = shift >= 0 && shift <= kPolyphaseDotPairMaxShift && 8 * shift < n;
  switch (paired ? Path() : PolyphaseDotPath::kReference) {
#if defined(RX_POLYPHASE_X86)
    case PolyphaseDotPath::kSse2: kSse2Pairs[count - 1](ka, kb, 8 * shift, x, n, ya, yb, next); return;
    case PolyphaseDotPath::kAvx2Fma: kAvx2Pairs[count - 1](ka, kb, 8 * shift, x, n, ya, yb, next); return;
    case PolyphaseDotPath::kAvx512: kAvx512Pairs[count - 1](ka, kb, shift, x, n, ya, yb, next); return;
#endif
    default: break;
  }
  const float* shifted[kPolyphaseDotPair];
  for (int e = 0; e < count; ++e) shifted[e] = x[e] + 8 * static_cast<int64_t>(shift);
  PolyphaseDotGroup(ka, x, count, n, ya);
  PolyphaseDotGroup(kb, shifted, count, n, yb);
}

void PolyphaseDotRows(const float* const* rows, const int* lead, int rowCount, const float* const* x, int count,
                      int n, float* y) {
  if (count <= 0 || rowCount <= 0) return;
  count = count > kPolyphaseDotRowsWindows ? kPolyphaseDotRowsWindows : count;
  rowCount = rowCount > kPolyphaseDotRows ? kPolyphaseDotRows : rowCount;
  bool leads = true;
  for (int r = 0; r < rowCount; ++r) leads = leads && lead[r] >= 0 && lead[r] <= kPolyphaseDotRowsMaxLead;
#if defined(RX_POLYPHASE_X86)
  const PolyphaseDotPath path = Path();
  if (leads && (path == PolyphaseDotPath::kAvx512 || path == PolyphaseDotPath::kAvx2Fma)) {
    const bool wide = path == PolyphaseDotPath::kAvx512;
    // Rows a slice holds beside count windows, looked up: a division would
    // take longer than the rest of the call's set-up.
    const int slice = (wide ? kAvx512RowsSlice : kAvx2RowsSlice)[count - 1];
    for (int r = 0; r < rowCount; r += slice) {
      const int here = rowCount - r < slice ? rowCount - r : slice;
      (wide ? kAvx512Rows : kAvx2Rows)[here - 1][count - 1](rows + r, lead + r, x, n, y + r * count);
    }
    return;
  }
#endif
  // One row at a time: each group sums as the single sums do.
  for (int r = 0; r < rowCount; ++r) {
    const float* shifted[kPolyphaseDotRowsWindows];
    for (int e = 0; e < count; ++e) shifted[e] = x[e] + lead[r];
    PolyphaseDotGroup(rows[r], shifted, count, n, y + r * count);
  }
}

bool PolyphaseDotRowsFast() {
  const PolyphaseDotPath path = Path();
  return path == PolyphaseDotPath::kAvx512 || path == PolyphaseDotPath::kAvx2Fma;
}

int PolyphaseDotRowsVectorValues() { return Path() == PolyphaseDotPath::kAvx2Fma ? 8 : 16; }

int PolyphaseDotRowsProductsInUse() {
  const PolyphaseDotPath path = Path();
  return path == PolyphaseDotPath::kAvx512 ? kPolyphaseDotRowsProducts : kPolyphaseDotRowsProductsAvx2;
}

double PolyphaseDotBound(PolyphaseDotPath path, int n, double rowAbsSum, double peak) {
  const int lanes = path == PolyphaseDotPath::kAvx2Fma || path == PolyphaseDotPath::kAvx512 ? 8
                    : path == PolyphaseDotPath::kSse2                                      ? 4
                                                                                           : 0;
  if (lanes == 0) return 0x1p-24 * rowAbsSum * peak;
  // The longest chain of roundings a sum of the path goes through (every
  // kernel of a path sums in its single dot's order): four partial sums of
  // n / 4 lanes' products each and the tree of the partials and lanes, plus
  // the final rounding and the scaling.
  const double perLane = n / static_cast<double>(lanes);
  const double single = perLane / 4.0 + std::log2(4.0 * lanes);
  return (single + 2.0) * 0x1p-24 * rowAbsSum * peak;
}
