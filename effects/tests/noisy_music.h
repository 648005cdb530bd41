#pragma once
// Stereo float frames for the tests of playing chains: a 330 Hz tone (the
// right channel inverted), a little noise of `seed`, and now and then a
// click on the left for the declickers.
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

inline std::vector<float> NoisyMusic(int32_t frames, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> d(-0.02f, 0.02f);
  std::vector<float> v(2 * static_cast<size_t>(frames));
  for (int32_t i = 0; i < frames; ++i) {
    const double t = i / 44100.0;
    const float s = static_cast<float>(0.4 * std::sin(6.283185307179586 * 330.0 * t));
    v[2 * i] = s + d(rng);
    v[2 * i + 1] = -s + d(rng);
    if (i % 3001 == 100) v[2 * i] += 0.5f;
  }
  return v;
}
