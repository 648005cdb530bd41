#pragma once
// Tones for the tempo/pitch tests and the measures they are judged by.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace tone_test {

inline std::vector<float> Tone(double frequency, int32_t rate, int64_t frames, float amplitude) {
  std::vector<float> v(static_cast<size_t>(2 * frames));
  for (int64_t i = 0; i < frames; ++i) {
    const float s = amplitude * static_cast<float>(std::sin(2.0 * 3.14159265358979323846 * frequency *
                                                            static_cast<double>(i) / rate));
    v[static_cast<size_t>(2 * i)] = s;
    v[static_cast<size_t>(2 * i + 1)] = s;
  }
  return v;
}

// The pitch of the left channel between frames from and to: the median of
// the frequencies that the interpolated rising zero crossings give in
// windows of kWindow frames (1024 unless given) that carry sound, so a splice or
// a gap moves a few windows, not the answer. 0 without any such window.
inline double MedianFrequency(const std::vector<float>& v, int64_t from, int64_t to, int32_t rate,
                              int64_t kWindow = 1024) {
  const float quiet = 0.0f;
  double loudest = 0.0;
  for (int64_t i = from; i < to; ++i) loudest = std::max(loudest, std::fabs(static_cast<double>(v[2 * i])));
  std::vector<double> found;
  for (int64_t w = from; w + kWindow <= to; w += kWindow / 2) {
    double first = -1.0, last = -1.0, energy = 0.0;
    int crossings = 0;
    for (int64_t i = w; i < w + kWindow - 1; ++i) {
      const float a = v[static_cast<size_t>(2 * i)], b = v[static_cast<size_t>(2 * i + 2)];
      energy += static_cast<double>(a) * a;
      if (a < quiet && b >= quiet) {
        const double t = static_cast<double>(i) + a / (a - b);
        if (first < 0.0) first = t;
        last = t;
        ++crossings;
      }
    }
    // Windows well below the tone's level are gaps or fades.
    if (energy / kWindow < 0.1 * loudest * loudest || crossings < 3) continue;
    found.push_back((crossings - 1) * rate / (last - first));
  }
  if (found.empty()) return 0.0;
  std::nth_element(found.begin(), found.begin() + static_cast<int64_t>(found.size() / 2), found.end());
  return found[found.size() / 2];
}

inline double Cents(double measured, double wanted) { return 1200.0 * std::log2(measured / wanted); }

// The pitch of channel `channel` over all of frames from .. to, from the
// first and last interpolated rising zero crossings: exact for a tone that
// runs through, and any splice that slips its phase shows.
inline double CrossingFrequency(const std::vector<float>& v, int64_t from, int64_t to, int32_t rate, int channel = 0) {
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

// RMS of channel `channel` over frames from .. to.
inline double Rms(const std::vector<float>& v, int64_t from, int64_t to, int channel = 0) {
  double sum = 0.0;
  for (int64_t i = from; i < to; ++i) {
    const double x = v[static_cast<size_t>(2 * i + channel)];
    sum += x * x;
  }
  return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0.0;
}

}  // namespace tone_test
