#pragma once
// The one float-to-integer loop that the output conversions of the mix and
// the exporters share: scale, add dither, clip, round to nearest (ties to
// even), with the peak of the input measured on the way.
#include <cstddef>
#include <cstdint>

namespace rx {

// Rounds to the nearest integer, ties to even, as nearbyint does in the
// default rounding mode, without its library call: adding 1.5 x 2^52 pushes
// every fraction bit out of the double, and taking it away again leaves the
// rounded value. Exact for |v| < 2^51; callers clamp first, which changes
// nothing since rounding keeps integer bounds where they are.
inline double RoundTiesToEven(double v) {
  constexpr double kShift = 6755399441055744.0;
  return (v + kShift) - kShift;
}

// Converts n values: each value x scale + noise / 256 x ditherScale, clipped
// to [lo, hi] and rounded; a NaN gives 0. A value whose scaled form is a
// whole number already takes no noise. Returns the larger of `peak` and
// the largest finite magnitude of the values: an infinity or NaN (clipped or
// silent here) must not set the scale of a whole file.
float ConvertRun(const float* in, const float* noise, size_t n, float peak, double scale, double ditherScale,
                 double lo, double hi, int32_t* out);

}  // namespace rx
