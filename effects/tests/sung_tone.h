#pragma once
// A sung-like test tone for the monophone voice: a sawtooth (every
// harmonic, as a voice has) whose pitch swings at 5 Hz as a singer's
// vibrato; interleaved stereo, both channels alike.
#include <cmath>
#include <cstdint>
#include <vector>

inline std::vector<float> SungTone(int32_t rate, double f0, double seconds, double depthCents = 30.0,
                                   double amplitude = 0.4) {
  const int64_t frames = static_cast<int64_t>(seconds * rate);
  std::vector<float> v(static_cast<size_t>(2 * frames));
  double phase = 0.0;
  for (int64_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / rate;
    const double f = f0 * std::exp2(depthCents / 1200.0 * std::sin(2.0 * 3.14159265358979323846 * 5.0 * t));
    const float x = static_cast<float>(amplitude * (2.0 * (phase - std::floor(phase)) - 1.0));
    v[static_cast<size_t>(2 * i)] = v[static_cast<size_t>(2 * i + 1)] = x;
    phase += f / rate;
  }
  return v;
}
