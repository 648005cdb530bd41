#pragma once
// Steady stereo tones and what the stretch tests measure of them:
// frequency from the interpolated rising zero crossings, level as RMS.
#include <cmath>
#include <cstdint>
#include <vector>

namespace rx::testing {

inline std::vector<float> StereoSine(double frequency, int32_t rate, int64_t frames, float amplitude) {
  std::vector<float> v(static_cast<size_t>(2 * frames));
  for (int64_t i = 0; i < frames; ++i) {
    const float s = amplitude * static_cast<float>(std::sin(2.0 * 3.14159265358979323846 * frequency *
                                                            static_cast<double>(i) / rate));
    v[static_cast<size_t>(2 * i)] = s;
    v[static_cast<size_t>(2 * i + 1)] = s;
  }
  return v;
}

// Frequency of channel `channel` between frames from and to.
inline double ToneFrequency(const std::vector<float>& v, int64_t from, int64_t to, int32_t rate, int channel = 0) {
  double first = -1.0, last = -1.0;
  int crossings = 0;
  for (int64_t i = from; i + 1 < to; ++i) {
    const float a = v[static_cast<size_t>(2 * i + channel)], b = v[static_cast<size_t>(2 * i + 2 + channel)];
    if (a < 0.0f && b >= 0.0f) {
      const double t = static_cast<double>(i) + a / (a - b);
      if (first < 0.0) first = t;
      last = t;
      ++crossings;
    }
  }
  if (crossings < 2) return 0.0;
  return (crossings - 1) * rate / (last - first);
}

inline double ToneCents(double measured, double wanted) { return 1200.0 * std::log2(measured / wanted); }

// RMS of channel `channel` over frames [from, to).
inline double ToneRms(const std::vector<float>& v, int64_t from, int64_t to, int channel = 0) {
  double sum = 0.0;
  for (int64_t i = from; i < to; ++i) sum += static_cast<double>(v[static_cast<size_t>(2 * i + channel)]) *
                                             v[static_cast<size_t>(2 * i + channel)];
  return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0.0;
}

}  // namespace rx::testing
