#include "engine/services/import_output.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/import/sampledata.h"
#include "engine/services/storage_dither.h"

namespace rx {
namespace {

// Rounds to the nearest integer, ties to even, as nearbyint does in the
// default rounding mode, without its library call: adding 1.5 x 2^52 pushes
// every fraction bit out of the double, and taking it away again leaves the
// rounded value. Exact for |v| < 2^51; callers clamp first, which changes
// nothing since rounding keeps integer bounds where they are.
inline double RoundTiesToEven(double v) {
  constexpr double kShift = 6755399441055744.0;
  return (v + kShift) - kShift;
}

// Converts n values to integers: each scaled, given its dither (the table
// holds noise in the 16-bit scale x 256), clipped to [lo, hi] and rounded to
// the nearest, ties to even. Returns the largest finite magnitude of the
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
  const __m128 vSign = _mm_set1_ps(-0.0f);
  const __m128 vInf = _mm_set1_ps(std::numeric_limits<float>::infinity());
  __m128 vPeak = _mm_set1_ps(peak);
  for (; j + 4 <= n; j += 4) {
    const __m128 f = _mm_loadu_ps(in + j);
    const __m128 a = _mm_andnot_ps(vSign, f);
    vPeak = _mm_max_ps(_mm_and_ps(a, _mm_cmplt_ps(a, vInf)), vPeak);  // non-finite as 0
    const __m128 d = _mm_mul_ps(_mm_loadu_ps(noise + j), vNoise);
    const __m128d lowV = _mm_add_pd(_mm_mul_pd(_mm_cvtps_pd(f), vScale), _mm_mul_pd(_mm_cvtps_pd(d), vDither));
    const __m128d highV = _mm_add_pd(_mm_mul_pd(_mm_cvtps_pd(_mm_movehl_ps(f, f)), vScale),
                                     _mm_mul_pd(_mm_cvtps_pd(_mm_movehl_ps(d, d)), vDither));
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
    const double d = static_cast<double>(noise[j] / 256.0f) * ditherScale;
    // A NaN is written as silence. Converting it to an integer is undefined
    // in C++; the vector conversion above gives 0x80000000, whose low 16 and
    // 24 bits (all that is stored) are 0 as well.
    const double v = f == f ? std::clamp(static_cast<double>(f) * scale + d, lo, hi) : 0.0;
    out[j] = static_cast<int32_t>(RoundTiesToEven(v));
  }
  return peak;
}

// Converts `count` values in one pass over the input: runs of the dither
// table that end at its end (so no value tests for the wrap), in steps small
// enough that the integers stay in the first-level cache until `put(first,
// values, n)` stores them. The phase moves on by count.
template <class Put>
float ConvertDithered(const float* in, size_t count, size_t* phase, float peak, double scale,
                      double ditherScale, double lo, double hi, Put put) {
  constexpr size_t kStep = 1024;
  alignas(16) int32_t values[kStep];
  size_t k = *phase % kDitherNoiseTableSize;
  *phase += count;
  for (size_t i = 0; i < count;) {
    const size_t n = std::min({count - i, kDitherNoiseTableSize - k, kStep});
    peak = ConvertRun(in + i, DitherNoiseTable + k, n, peak, scale, ditherScale, lo, hi, values);
    put(i, values, n);
    i += n;
    k += n;
    if (k == kDitherNoiseTableSize) k = 0;
  }
  return peak;
}

}  // namespace

void FloatToInt16(const float* in, int16_t* out, size_t count, size_t* phase, float* peak) {
  size_t local = 0;
  if (phase == nullptr) phase = &local;
  const float p = ConvertDithered(in, count, phase, peak != nullptr ? *peak : 0.0f, 32768.0, 1.0, -32768.0, 32767.0,
                                  [out](size_t first, const int32_t* values, size_t n) {
                                    for (size_t j = 0; j < n; ++j) out[first + j] = static_cast<int16_t>(values[j]);
                                  });
  if (peak != nullptr) *peak = p;
}

void FloatToPacked24(const float* in, uint8_t* out, size_t count, size_t* phase, float* peak) {
  size_t local = 0;
  if (phase == nullptr) phase = &local;
  const float p = ConvertDithered(
      in, count, phase, peak != nullptr ? *peak : 0.0f, 8388608.0, 256.0, -8388608.0, 8388607.0,
      [out, count](size_t first, const int32_t* values, size_t n) {
        uint8_t* at = out + 3 * first;
        size_t j = 0;
        if constexpr (std::endian::native == std::endian::little) {
          // Four bytes at once; the fourth is overwritten by the next value,
          // so the very last value of the output goes byte by byte.
          const size_t whole = first + n < count ? n : n - 1;
          for (; j < whole; ++j, at += 3) {
            const uint32_t u = static_cast<uint32_t>(values[j]);
            std::memcpy(at, &u, 4);
          }
        }
        for (; j < n; ++j, at += 3) {
          at[0] = static_cast<uint8_t>(values[j]);
          at[1] = static_cast<uint8_t>(values[j] >> 8);
          at[2] = static_cast<uint8_t>(values[j] >> 16);
        }
      });
  if (peak != nullptr) *peak = p;
}

double MeasureSamplePeak24(SampleInfo* s, int64_t start, int64_t count) {
  if (s == nullptr || s->si_Width <= 0) return 0.0;
  start = std::max<int64_t>(0, start);
  count = std::min(count, s->si_Size - start);
  const int w = s->si_Width;
  constexpr int64_t kValues = 65536;
  std::vector<uint8_t> buf(static_cast<size_t>(kValues * w));
  double peak = 0.0;
  for (int64_t i = 0; i < count; i += kValues) {
    const int64_t n = std::min(kValues, count - i);
    if (!ReadSampleValues(s, (start + i) * w, buf.data(), n * w)) break;
    for (int64_t k = 0; k < n; ++k) {
      double v;
      if (w == 4) v = reinterpret_cast<const float*>(buf.data())[k] * 8388608.0;
      else if (w == 2) v = reinterpret_cast<const int16_t*>(buf.data())[k] * 128.0;
      else v = static_cast<int8_t>(buf[static_cast<size_t>(k)]) * 32768.0;
      peak = std::max(peak, std::fabs(v));
    }
  }
  return peak;
}

}  // namespace rx
