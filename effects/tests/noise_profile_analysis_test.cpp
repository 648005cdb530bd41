// The noise profile and hum analysis of the automatic cleaning.
#include "effects/restoration/noise_profile_analysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

// Checks the noise and hum analysis on synthetic material served from memory. The reader made here
// holds a reference to the vector, so the vector must outlive it, and it answers false for a
// stretch that leaves the vector. The analysis writes into a result object owned by the test,
// which reads it after the run. The hum decision and the choice between 50 and 60 Hz are also
// tested directly, with made-up spectra and figures.
ChannelValueReader FromVector(const std::vector<float>& v) {
  return [&v](int64_t frame, int32_t count, float* out) {
    if (frame < 0 || frame + count > static_cast<int64_t>(v.size())) return false;
    for (int32_t i = 0; i < count; ++i) out[i] = v[static_cast<size_t>(frame + i)];
    return true;
  };
}

TEST(NoiseProfile, SilenceAndNoiseRanges) {
  const struct {
    const char* what;
    double noise;
    bool accepted;
  } cases[] = {{"silence", 0.0, false}, {"white noise", 50.0, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // 400 blocks of 2048 frames, the number expected in quietBlocks0 below for silence and noise
    // alike.
    std::vector<float> v(2048 * 400);
    std::mt19937 rng(5);
    std::normal_distribution<double> n(0.0, 1.0);
    for (float& x : v) x = static_cast<float>(c.noise * n(rng));  // below the low-bin level
    auto result = std::make_unique<NoiseAnalysisResult>();
    NoiseProfileAnalysis analysis(result.get());
    NoiseProfilePass pass;
    pass.length = pass.sampleEnd = static_cast<int64_t>(v.size());
    float shown = 0.0f, progress = 0.0f;
    pass.display = [&](float first, float, float, float, float p) {
      shown = first;
      progress = p;
    };
    EXPECT_EQ(analysis.Run(FromVector(v), pass), 1);
    EXPECT_EQ(progress, 1.0f);  // the last report point of channel 0 ends the bar
    EXPECT_EQ(shown == kNoFigure, !c.accepted);
    float accepted = 0.0f;
    for (float a : result->bands0.acceptance) accepted += a;
    EXPECT_EQ(accepted > 0.0f, c.accepted);
    if (!c.accepted) {
      EXPECT_FLOAT_EQ(analysis.LastGain(), 1.0f);
    }
    EXPECT_EQ(result->quietBlocks0, 400);
    // Silence accepts no block, so a level divided by an empty sum would show up here as an
    // infinity or NaN.
    for (float f : result->bands0.level) EXPECT_TRUE(std::isfinite(f));
    EXPECT_EQ(result->hum50[0] + result->hum60[0], 0);
  }
}

TEST(NoiseProfile, ReaderFailureStoresNothing) {
  std::vector<float> v(2048 * 10, 100.0f);
  auto result = std::make_unique<NoiseAnalysisResult>();
  NoiseProfileAnalysis analysis(result.get());
  NoiseProfilePass pass;
  // 24576 frames are announced but the vector holds 20480, so the reader fails part of the way
  // through. The blocks read before that must not reach the result.
  pass.length = pass.sampleEnd = static_cast<int64_t>(v.size()) + 4096;  // reads past the vector
  EXPECT_EQ(analysis.Run(FromVector(v), pass), 0);
  EXPECT_EQ(result->quietBlocks0, 0);
}

TEST(NoiseProfile, HumChoiceTakesFiftyOnTies) {
  // When both are found, 60 wins only if its p and m are both higher: 71 with 6e5 beats 70 with
  // 5e5, but 71 with 4e5 does not. With both f values at 0 the answer is 0, however large the
  // other figures are.
  const struct {
    int f50, p50;
    double m50;
    int f60, p60;
    double m60;
    int expected;
  } cases[] = {{1, 70, 5e5, 1, 70, 9e5, 50}, {1, 70, 5e5, 1, 71, 6e5, 60}, {1, 70, 5e5, 1, 71, 4e5, 50},
               {0, 0, 0, 1, 61, 1e5, 60},    {1, 61, 1e5, 0, 0, 0, 50},    {0, 90, 9e9, 0, 90, 9e9, 0}};
  for (const auto& c : cases) EXPECT_EQ(ChooseMainsHum(c.f50, c.p50, c.m50, c.f60, c.p60, c.m60), c.expected);
}

// A floor spectrum with peaks at the harmonics of 50 Hz of material at
// 48 kHz: found as 50 Hz hum at the material's rate only.
TEST(NoiseProfile, HumIsLookedForAtTheMaterialsRate) {
  const int N = 16384, n = N / 2;
  const double rate = 48000.0, d = rate / N;
  std::vector<float> F(n + 2, 100.0f), L(n + 2, 50.0f), out(n + 2);
  // A bin is about 2.93 Hz wide, so the harmonics lie some 17.07 bins apart and each is rounded to
  // its nearest bin.
  for (int h = 1; h * 50.0 / d < n - 3; ++h) F[static_cast<int>(std::lround(h * 50.0 / d))] = 2000.0f;
  // Read at 44100 Hz, the same bins put the peaks about 45.9 Hz apart, which is no longer 50 Hz
  // hum.
  const struct {
    double rate;
    int mains, hum;
  } cases[] = {{48000.0, 50, 1}, {44100.0, 50, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rate << " " << c.mains);
    int peaks = 0;
    double prominence = 0.0;
    EXPECT_EQ(DetectMainsHum(F.data(), L.data(), out.data(), N, c.rate, 1.0, 1, c.mains, &peaks, &prominence), c.hum)
        << peaks << " peaks, prominence " << prominence;
    if (c.hum) {
      EXPECT_GT(peaks, 60);
      EXPECT_GT(out[static_cast<int>(std::lround(1000.0 / d))], 0.0f);
      // 1025 Hz falls in bin 350, between the harmonics in bins 341 and 358, where nothing may be
      // marked as hum.
      EXPECT_EQ(out[static_cast<int>(std::lround(1025.0 / d))], 0.0f);
    }
  }
}

}  // namespace

namespace {

// 50 Hz hum with 100 harmonics at 48 kHz (one period is 960 frames) over a
// quiet noise floor: the hum profile is the mean of the channels analysed,
// so mono material gets one as well.
TEST(NoiseProfile, HumProfileIsTheMeanOfTheChannelsSeen) {
  const int N = 16384;
  std::vector<float> period(960);
  for (int i = 0; i < 960; ++i) {
    double v = 0.0;
    // The phase differs for each harmonic, which keeps the hundred sines from piling up into one
    // spike per period.
    for (int h = 1; h <= 100; ++h) v += 200.0 * std::sin(6.283185307179586 * h * i / 960.0 + h);
    period[i] = static_cast<float>(v);
  }
  std::vector<float> hum(static_cast<size_t>(N) * 44);
  std::mt19937 rng(9);
  std::normal_distribution<double> noise(0.0, 20.0);
  for (size_t i = 0; i < hum.size(); ++i) hum[i] = period[i % 960] + static_cast<float>(noise(rng));
  std::vector<float> louder(hum);
  for (float& x : louder) x *= 2.0f;

  std::vector<float> profiles[2];
  for (int channels = 1; channels <= 2; ++channels) {
    SCOPED_TRACE(channels);
    auto result = std::make_unique<NoiseAnalysisResult>();
    NoiseProfileAnalysis analysis(result.get());
    // Both channels go through the same analysis object, and the profile is finished only after
    // the last run, since the mean needs all of them.
    for (int c = 0; c < channels; ++c) {
      NoiseProfilePass pass;
      pass.length = pass.sampleEnd = static_cast<int64_t>(hum.size());
      pass.fftLength = N;
      pass.sampleRate = 48000.0;
      pass.channel = c;
      ASSERT_EQ(analysis.Run(FromVector(c == 0 ? hum : louder), pass), 1);
      EXPECT_EQ(result->hum50[c], 1);
      EXPECT_EQ(result->hum60[c], 0);
    }
    analysis.FinishHumProfile();
    profiles[channels - 1].assign(result->humProfile, result->humProfile + kProfileBins);
  }
  const int bin = static_cast<int>(std::lround(1000.0 / (48000.0 / N)));
  EXPECT_GT(profiles[0][bin], 0.0f);
  // The second channel is twice as loud: the mean lies half-way up.
  EXPECT_NEAR(profiles[1][bin] / profiles[0][bin], 1.5f, 0.05f);
}

}  // namespace
