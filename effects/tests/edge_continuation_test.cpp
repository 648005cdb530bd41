// The continuation past the end of the material: the steady tones of the
// last stretch go on at their own frequency, level and phase, everything
// else stops. Each case builds a span of known tones and compares the
// continuation with the tones' own values after the span.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

#include "effects/dsp/edge_continuation.h"
#include "platform/dsp/real_fft.h"

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kRate = 44100;
constexpr double kBin = kRate / kEdgeToneFrames;  // Hz per bin of the analysis frame

struct Tone {
  double hz, amplitude, phase;
  double decay = 0;  // level ratio lost per half frame (0: steady)
  double glide = 0;  // Hz per second
};

double ValueAt(const std::vector<Tone>& tones, int64_t t) {
  double v = 0;
  for (const Tone& s : tones) {
    const double a = s.decay > 0 ? s.amplitude * std::pow(s.decay, -static_cast<double>(t) / (kEdgeToneFrames / 2)) : s.amplitude;
    const double seconds = static_cast<double>(t) / kRate;
    v += a * std::cos(2 * kPi * (s.hz + 0.5 * s.glide * seconds) * seconds + s.phase);
  }
  return v;
}

class EdgeContinuationTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(rx::dsp::RealFFTSpecCreate(&fft_, kEdgeToneOrder, true), 0); }
  void TearDown() override { (void)rx::dsp::RealFFTSpecFree(fft_); }

  // Starts a continuation of tones (plus noise of that peak level) over
  // the span; the span's frames are 0 .. kEdgeSpanFrames - 1.
  EdgeContinuation Start(const std::vector<Tone>& tones, double noise = 0) {
    std::vector<float> span(kEdgeSpanFrames);
    std::mt19937 random(7);
    std::uniform_real_distribution<double> spread(-noise, noise);
    for (int32_t t = 0; t < kEdgeSpanFrames; ++t)
      span[static_cast<size_t>(t)] = static_cast<float>(ValueAt(tones, t) + (noise > 0 ? spread(random) : 0.0));
    std::vector<float> scratch(kEdgeScratchFloats);
    EdgeContinuation c;
    StartEdgeContinuation(&c, span.data(), fft_, scratch.data());
    return c;
  }

  rx::dsp::RealFFTSpec* fft_ = nullptr;
};

// The largest difference between the continuation and the tones over the
// first `frames` frames after the span.
double LargestMiss(EdgeContinuation& c, const std::vector<Tone>& tones, int32_t frames) {
  double worst = 0;
  for (int32_t i = 0; i < frames; ++i)
    worst = std::max(worst, std::fabs(NextEdgeValue(&c) - ValueAt(tones, kEdgeSpanFrames + i)));
  return worst;
}

TEST_F(EdgeContinuationTest, SteadyTonesGoOnAtTheirFrequencyLevelAndPhase) {
  const struct {
    const char* what;
    std::vector<Tone> tones;
  } cases[] = {
      {"mains hum on a bin", {{37 * kBin, 0.3, 0.4}}},
      {"a tone between bins", {{1000.3, 0.2, -2.0}}},
      {"the lowest and the highest bin searched", {{3 * kBin, 0.2, 0.5}, {(kEdgeToneFrames / 2 - 2) * kBin, 0.1, 1.5}}},
      {"hum and two harmonics", {{50.0, 0.3, 0.0}, {150.0, 0.1, 1.0}, {2503.7, 0.05, 2.5}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EdgeContinuation e = Start(c.tones);
    EXPECT_EQ(e.tones, static_cast<int32_t>(c.tones.size()));
    double weakest = 1;
    for (const Tone& t : c.tones) weakest = std::min(weakest, t.amplitude);
    // A second on, every tone still in step: a missing or detuned one
    // misses by about its own amplitude (a level between bins is known to
    // a few per cent).
    EXPECT_LT(LargestMiss(e, c.tones, 44100), 0.2 * weakest);
  }
}

TEST_F(EdgeContinuationTest, SilenceNoiseAndUnsteadyPeaksAreNoTones) {
  const struct {
    const char* what;
    std::vector<Tone> tones;
    double noise;
    int32_t want;
  } cases[] = {
      {"silence", {}, 0, 0},
      {"noise alone", {}, 0.1, 0},
      {"a tone well above the noise", {{440.0, 0.3, 0.0}}, 0.01, 1},
      {"a tone lost in the noise", {{440.0, 0.0003, 0.0}}, 0.1, 0},
      {"a tone falling 1.5 dB a half frame", {{440.0, 0.3, 0.0, 1.19}}, 0, 1},
      {"a tone falling 6 dB a half frame", {{440.0, 0.3, 0.0, 2.0}}, 0, 0},
      // Between the frames' centres (half a frame) the pitch moves by:
      {"a tone gliding a tenth of a bin", {{440.0, 0.3, 0.0, 0, 0.1 * kBin * kRate / (kEdgeToneFrames / 2)}}, 0, 1},
      {"a tone gliding two bins", {{440.0, 0.3, 0.0, 0, 2 * kBin * kRate / (kEdgeToneFrames / 2)}}, 0, 0},
      {"a tone 70 dB under the strongest", {{440.0, 0.5, 0.0}, {3000.0, 0.5 * std::pow(10, -3.5), 0.0}}, 0, 2},
      {"a tone 90 dB under the strongest", {{440.0, 0.5, 0.0}, {3000.0, 0.5 * std::pow(10, -4.5), 0.0}}, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EdgeContinuation e = Start(c.tones, c.noise);
    // Whatever else a rejected peak leaves (ripples of the transform) is
    // far below hearing; a tone taken goes on at its level.
    double loudest = 0;
    for (int i = 0; i < 4410; ++i) loudest = std::max(loudest, std::fabs(static_cast<double>(NextEdgeValue(&e))));
    if (c.want == 0) {
      EXPECT_LT(loudest, 1e-6);
    } else {
      EXPECT_EQ(e.tones, c.want);
      EXPECT_GT(loudest, 0.1);
    }
  }
}

// More steady tones than a continuation holds: the strongest are kept,
// however early in the spectrum the weak ones lie.
TEST_F(EdgeContinuationTest, OfMoreTonesThanItHoldsTheStrongestGoOn) {
  std::vector<Tone> strong, all;
  for (int32_t i = 0; i < kEdgeMaxTones + 2; ++i) {
    const double hz = (150.0 + 45.0 * i) * kBin;  // on bins: their levels are exact
    const bool weak = i == 0 || i == 5;  // found before most of the strong ones
    const Tone t{hz, weak ? 0.0005 : 0.01, 0.3 * i};
    all.push_back(t);
    if (!weak) strong.push_back(t);
  }
  ASSERT_EQ(static_cast<int32_t>(strong.size()), kEdgeMaxTones);
  EdgeContinuation e = Start(all);
  EXPECT_EQ(e.tones, kEdgeMaxTones);
  // Without the weak tones the continuation misses by their sum at most;
  // a strong one left out would miss by its 0.01.
  EXPECT_LT(LargestMiss(e, strong, 4410), 0.003);
}

TEST_F(EdgeContinuationTest, ASpecOfAnotherOrderStartsNoTones) {
  rx::dsp::RealFFTSpec* other = nullptr;
  ASSERT_EQ(rx::dsp::RealFFTSpecCreate(&other, kEdgeToneOrder - 1, true), 0);
  std::vector<float> span(kEdgeSpanFrames);
  for (int32_t t = 0; t < kEdgeSpanFrames; ++t) span[static_cast<size_t>(t)] = static_cast<float>(0.3 * std::sin(t * 0.05));
  std::vector<float> scratch(kEdgeScratchFloats);
  EdgeContinuation c;
  c.tones = 5;
  StartEdgeContinuation(&c, span.data(), other, scratch.data());
  EXPECT_EQ(c.tones, 0);
  StartEdgeContinuation(&c, span.data(), nullptr, scratch.data());
  EXPECT_EQ(c.tones, 0);
  (void)rx::dsp::RealFFTSpecFree(other);
}

}  // namespace
