#include "engine/services/import_output.h"

#include <algorithm>
#include <cmath>
#include <vector>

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

// The dither of `count` values from the phase on (the table holds noise in
// the 16-bit scale x 256); the index is carried instead of taken modulo the
// table size for every value, and the phase moves on by count.
class DitherWalk {
 public:
  DitherWalk(size_t* phase, size_t count) : k_(*phase % kDitherNoiseTableSize) { *phase += count; }
  float Next() {
    const float d = DitherNoiseTable[k_] / 256.0f;
    if (++k_ == kDitherNoiseTableSize) k_ = 0;
    return d;
  }

 private:
  size_t k_;
};

// Largest magnitude of the values; NaNs are passed over, as std::max does.
inline float MaxMagnitude(const float* in, size_t count, float peak) {
  for (size_t i = 0; i < count; ++i) {
    const float a = std::fabs(in[i]);
    peak = peak < a ? a : peak;
  }
  return peak;
}

}  // namespace

void FloatToInt16(const float* in, int16_t* out, size_t count, size_t* phase, float* peak) {
  size_t local = 0;
  if (phase == nullptr) phase = &local;
  if (peak != nullptr) *peak = MaxMagnitude(in, count, *peak);
  DitherWalk dither(phase, count);
  for (size_t i = 0; i < count; ++i) {
    const double v = std::clamp(static_cast<double>(in[i]) * 32768.0 + dither.Next(), -32768.0, 32767.0);
    out[i] = static_cast<int16_t>(RoundTiesToEven(v));
  }
}

void FloatToPacked24(const float* in, uint8_t* out, size_t count, size_t* phase, float* peak) {
  size_t local = 0;
  if (phase == nullptr) phase = &local;
  if (peak != nullptr) *peak = MaxMagnitude(in, count, *peak);
  DitherWalk dither(phase, count);
  for (size_t i = 0; i < count; ++i, out += 3) {
    const double v = std::clamp(static_cast<double>(in[i]) * 8388608.0 + dither.Next() * 256.0,
                                -8388608.0, 8388607.0);
    const int32_t x = static_cast<int32_t>(RoundTiesToEven(v));
    out[0] = static_cast<uint8_t>(x);
    out[1] = static_cast<uint8_t>(x >> 8);
    out[2] = static_cast<uint8_t>(x >> 16);
  }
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
