#pragma once
// A click track for the beat tests: sharp 3 kHz bursts, 300 samples long,
// at 120 BPM (44.1 kHz) from a quarter of a second on, as 16-bit mono
// values. A beat search must find a beat at every click and nowhere else.
#include <cmath>
#include <cstdint>
#include <vector>

inline constexpr int64_t kClickFirst = 11025, kClickStep = 22050;

inline std::vector<int16_t> ClickValues(int64_t frames) {
  std::vector<int16_t> v(static_cast<size_t>(frames), 0);
  for (int64_t at = kClickFirst; at < frames; at += kClickStep)
    for (int64_t i = 0; i < 300 && at + i < frames; ++i)
      v[static_cast<size_t>(at + i)] =
          static_cast<int16_t>(20000.0 * std::exp(-i / 60.0) * std::sin(2 * M_PI * 3000.0 * i / 44100));
  return v;
}
