#include "engine/mixing/float_convert_run.h"

#include <algorithm>
#include <cmath>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace rx {

// Converts n values to integers: each scaled, given its dither (the table
// holds noise in the 16-bit scale x 256), clipped to [lo, hi] and rounded to
// the nearest, ties to even. A value that falls on a step of the output
// exactly gets no dither: it lost nothing to rounding that noise would
// have to spread, and audio that passed at unity (an unedited file
// rendered, saved or exported again) keeps its samples bit for bit. Returns the largest finite magnitude of the
// values and `peak`: an infinity or NaN (clipped or silent here) must not set
// the scale of a whole file, which would make every other value silence.
float ConvertRun(const float* in, const float* noise, size_t n, float peak, double scale, double ditherScale,
                 double lo, double hi, int32_t* out) {
  size_t j = 0;
#if defined(__SSE2__)
  // Four values at a time, with the scalar steps below operation for
  // operation: max(lo, v) and min(hi, v) are std::clamp's comparisons in the
  // same operand order (a NaN passes through both, as it does there), and
  // the conversion rounds in the default mode, ties to even. Multiplying by
  // 1/256 is exact, as the division by 256 is.
  const __m128d vScale = _mm_set1_pd(scale), vDither = _mm_set1_pd(ditherScale);
  const __m128d vLo = _mm_set1_pd(lo), vHi = _mm_set1_pd(hi);
  const __m128 vNoise = _mm_set1_ps(1.0f / 256.0f);
  const __m128d vShift = _mm_set1_pd(6755399441055744.0);  // RoundTiesToEven's
  const __m128 vSign = _mm_set1_ps(-0.0f);
  const __m128 vInf = _mm_set1_ps(std::numeric_limits<float>::infinity());
  __m128 vPeak = _mm_set1_ps(peak);
  for (; j + 4 <= n; j += 4) {
    const __m128 f = _mm_loadu_ps(in + j);
    const __m128 a = _mm_andnot_ps(vSign, f);
    vPeak = _mm_max_ps(_mm_and_ps(a, _mm_cmplt_ps(a, vInf)), vPeak);  // non-finite as 0
    const __m128 d = _mm_mul_ps(_mm_loadu_ps(noise + j), vNoise);
    const __m128d lowS = _mm_mul_pd(_mm_cvtps_pd(f), vScale);
    const __m128d highS = _mm_mul_pd(_mm_cvtps_pd(_mm_movehl_ps(f, f)), vScale);
    const __m128d lowExact = _mm_cmpeq_pd(lowS, _mm_sub_pd(_mm_add_pd(lowS, vShift), vShift));
    const __m128d highExact = _mm_cmpeq_pd(highS, _mm_sub_pd(_mm_add_pd(highS, vShift), vShift));
    const __m128d lowV = _mm_add_pd(lowS, _mm_andnot_pd(lowExact, _mm_mul_pd(_mm_cvtps_pd(d), vDither)));
    const __m128d highV =
        _mm_add_pd(highS, _mm_andnot_pd(highExact, _mm_mul_pd(_mm_cvtps_pd(_mm_movehl_ps(d, d)), vDither)));
    const __m128i lowI = _mm_cvtpd_epi32(_mm_min_pd(vHi, _mm_max_pd(vLo, lowV)));
    const __m128i highI = _mm_cvtpd_epi32(_mm_min_pd(vHi, _mm_max_pd(vLo, highV)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + j), _mm_unpacklo_epi64(lowI, highI));
  }
  alignas(16) float lanes[4];
  _mm_store_ps(lanes, vPeak);
  for (const float lane : lanes) peak = peak < lane ? lane : peak;
#endif
  for (; j < n; ++j) {
    const float f = in[j];
    const float a = std::fabs(f);
    if (a < std::numeric_limits<float>::infinity() && peak < a) peak = a;
    const double s = static_cast<double>(f) * scale;
    const double d = s == RoundTiesToEven(s) ? 0.0 : static_cast<double>(noise[j] / 256.0f) * ditherScale;
    // A NaN is written as silence. Converting it to an integer is undefined
    // in C++; the vector conversion above gives 0x80000000, whose low 16 and
    // 24 bits (all that is stored) are 0 as well.
    const double v = f == f ? std::clamp(s + d, lo, hi) : 0.0;
    out[j] = static_cast<int32_t>(RoundTiesToEven(v));
  }
  return peak;
}


}  // namespace rx
