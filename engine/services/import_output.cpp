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
#include "engine/mixing/float_convert_run.h"
#include "engine/playback/dither.h"

namespace rx {
namespace {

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
