// Letting go of a stale backlog joins the kept audio to what would have
// played next without a step, in every sample format a FIFO holds.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "effects/framework/audio_effect.h"
#include "effects/framework/backlog_splice.h"

namespace {

constexpr double kPi = 3.141592653589793;

// `frames` frames of a sine of `period` frames from frame `from` on, the
// second channel in opposite phase, in `format`.
std::vector<uint8_t> Sine(int format, int64_t from, int32_t frames, double period, double level) {
  const int channels = (format & 2) ? 2 : 1;
  const bool isFloat = (format & 1) != 0;
  std::vector<uint8_t> bytes(static_cast<size_t>(frames) * AfxFrameBytes(format));
  for (int32_t i = 0; i < frames; ++i) {
    const double v = level * std::sin(2.0 * kPi * static_cast<double>(from + i) / period);
    for (int c = 0; c < channels; ++c) {
      const double s = c == 0 ? v : -v;
      const size_t at = static_cast<size_t>(i) * channels + c;
      if (isFloat) {
        const auto f = static_cast<float>(s);
        std::memcpy(bytes.data() + at * 4, &f, 4);
      } else {
        const auto n = static_cast<int16_t>(std::lround(s));
        std::memcpy(bytes.data() + at * 2, &n, 2);
      }
    }
  }
  return bytes;
}

double Value(const std::vector<uint8_t>& bytes, int format, int64_t frame, int c) {
  const int channels = (format & 2) ? 2 : 1;
  const size_t at = static_cast<size_t>(frame) * channels + c;
  if (format & 1) {
    float f;
    std::memcpy(&f, bytes.data() + at * 4, 4);
    return f;
  }
  int16_t n;
  std::memcpy(&n, bytes.data() + at * 2, 2);
  return n;
}

TEST(BacklogSplice, TheKeptAudioCarriesOnFromWhatWouldHavePlayedNext) {
  struct Case {
    const char* what;
    int format;
    double level;
  };
  const Case cases[] = {{"stereo float", AFX_STEREO_FLOAT, 0.5},
                        {"mono float", AFX_MONO_FLOAT, 0.5},
                        {"stereo 16-bit", AFX_STEREO_16, 12000.0},
                        {"mono 16-bit", AFX_MONO_16, 12000.0}};
  // A period that does not divide the cut: a plain cut would step.
  const double period = 97.3;
  const int32_t frames = 20000, wanted = 12345;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> data = Sine(c.format, 0, frames, period, c.level);
    const int32_t kept = SpliceStaleBacklog(data.data(), frames, wanted, c.format);
    // Within a few milliseconds of the cut asked for.
    EXPECT_LE(std::abs(kept - wanted), 1024);
    // The frame before the backlog, then the kept audio.
    const double step = c.level * 2.0 * kPi / period;
    const int channels = (c.format & 2) ? 2 : 1;
    for (int ch = 0; ch < channels; ++ch) {
      double previous = (ch == 0 ? 1.0 : -1.0) * c.level * std::sin(-2.0 * kPi / period);
      double peak = 0.0;
      for (int64_t i = kept; i < kept + 3000; ++i) {
        const double v = Value(data, c.format, i, ch);
        ASSERT_LE(std::fabs(v - previous), 1.05 * step + 1.0 / 16384) << "frame " << i;
        previous = v;
        peak = std::max(peak, std::fabs(v));
        // Each period keeps the level: the two ends met in phase.
        if ((i - kept) % 97 == 96) {
          ASSERT_GE(peak, 0.97 * c.level) << "frame " << i;
          peak = 0.0;
        }
      }
    }
  }
}

TEST(BacklogSplice, TooLittleAroundTheCutLeavesItAsAsked) {
  for (const int32_t wanted : {100, 1500, 19000}) {
    SCOPED_TRACE(wanted);
    const std::vector<uint8_t> before = Sine(AFX_STEREO_FLOAT, 0, 20000, 97.3, 0.5);
    std::vector<uint8_t> data = before;
    EXPECT_EQ(SpliceStaleBacklog(data.data(), 20000, wanted, AFX_STEREO_FLOAT), wanted);
    EXPECT_EQ(data, before);
  }
}

}  // namespace
