// Block peaks and levels, line clipping and the playback queries.
#include <gtest/gtest.h>

#include <vector>

#include "effects/compute/dynamics_state.h"
#include "effects/compute/level_meters.h"

namespace {

// Levels are in dB relative to 32767. Silence gives -140, but a missing block gives -100, so the
// two can be told apart.
TEST(LevelMeters, PeaksAndLevels) {
  const int16_t full[] = {5, -32768, 100};
  // The magnitude of -32768 doesn't fit in 16 bits, so the peak is held at 32767.
  EXPECT_EQ(PeakOfInt16(full, 3), 32767);
  EXPECT_EQ(PeakOfInt16(full, 0), 0);  // nothing read
  EXPECT_EQ(PeakOfInt16(nullptr, 4), 0);
  float slot = 1.0f;
  EXPECT_FLOAT_EQ(Int16BlockLevelDb(full, 3, 0, &slot), 0.0f);
  EXPECT_FLOAT_EQ(slot, 0.0f);
  const int16_t quiet[] = {0, 0};
  // With no slot passed, the level is kept under the flag's own slot, where the next line reads it
  // back.
  EXPECT_FLOAT_EQ(Int16BlockLevelDb(quiet, 2, kMeterSecondSlot, nullptr), -140.0f);
  EXPECT_FLOAT_EQ(LastMeterLevel(kMeterSecondSlot), -140.0f);

  const float silent[4] = {};
  EXPECT_FLOAT_EQ(MeasureBlockLevel(silent, 4, 0, 1.0f, 0, nullptr, nullptr), -140.0f);
  EXPECT_FLOAT_EQ(MeasureBlockLevel(nullptr, 0, 0, 1.0f, 0, nullptr, nullptr), -100.0f);
  // Three times full scale is about +9.5 dB, which the meter holds at 2 dB, or at 0 dB with the
  // ceiling flag.
  const float loud[2] = {3 * 32767.0f, 0};
  EXPECT_FLOAT_EQ(MeasureBlockLevel(loud, 2, 0, 1.0f, 0, nullptr, nullptr), 2.0f);
  EXPECT_FLOAT_EQ(MeasureBlockLevel(loud, 2, kMeterCeilingZero, 1.0f, 0, nullptr, nullptr), 0.0f);
  const float half[2] = {16383.5f, -100};
  const float* chans[2] = {half, silent};
  LevelSet set;
  // The block pointer is null here because the samples come from the channel list. 16383.5 is half
  // of 32767, hence -6.0206 dB, and the louder channel decides the overall level.
  EXPECT_NEAR(MeasureBlockLevel(nullptr, 2, 0, 1.0f, 2, chans, &set), -6.0206, 1e-3);
  EXPECT_FLOAT_EQ(set.channels[1], -140.0f);
  EXPECT_NEAR(set.overall, -6.0206, 1e-3);
  EXPECT_FLOAT_EQ(FloatBlockLevelDb(silent, 4, 0, &slot), -140.0f);
  EXPECT_EQ(PeakOfFloat(half, 0), 0.0f);
}

// A line is clipped only when it runs left to right or is vertical. With both ends inside, the
// direction doesn't matter.
TEST(LevelMeters, ClipLineToRect) {
  struct Case {
    float x1, y1, x2, y2;
    bool inside;
    ClipPoint a, b;
  } cases[] = {
      {10.4f, 10.6f, 20, 30, true, {10, 11}, {20, 30}},  // both inside: rounded
      {-10, 50, 110, 50, true, {0, 50}, {100, 50}},       // through the left and right edges
      {-10, -10, -5, -5, false, {}, {}},                  // outside entirely
      {50, 50, 150, 50, true, {50, 50}, {100, 50}},       // second point outside
      {50, 50, 50, 150, true, {50, 50}, {50, 100}},       // vertical
      {60, 50, 40, 50, true, {60, 50}, {40, 50}},         // both inside, reversed
      {150, 50, 50, 50, false, {}, {}},                   // second point left of the first
  };
  for (const Case& c : cases) {
    ClipPoint a, b;
    EXPECT_EQ(ClipLineToRect(0, 0, 100, 100, c.x1, c.y1, c.x2, c.y2, &a, &b), c.inside) << c.x1 << "," << c.y1;
    // The end points are compared only for accepted lines.
    if (c.inside) {
      EXPECT_EQ(a.x, c.a.x);
      EXPECT_EQ(a.y, c.a.y);
      EXPECT_EQ(b.x, c.b.x);
      EXPECT_EQ(b.y, c.b.y);
    }
  }
}

TEST(LevelMeters, PlaybackQueries) {
  // The environment is shared by the whole process, so the test installs the default before
  // checking it and again at the end. Otherwise later tests would see the 48000 Hz stub.
  SetDynamicsEnvironment(DynamicsEnvironment());
  EXPECT_EQ(GetPlaybackSampleRate(), 44100);
  EXPECT_FALSE(IsPlaybackRunning());
  DynamicsEnvironment env;
  env.playbackSampleRate = [] { return 48000; };
  env.isPlaybackRunning = [] { return true; };
  SetDynamicsEnvironment(env);
  EXPECT_EQ(GetPlaybackSampleRate(), 48000);
  EXPECT_TRUE(IsPlaybackRunning());
  SetDynamicsEnvironment(DynamicsEnvironment());
}

}  // namespace

#include "effects/compute/fft_meters.h"

namespace {

TEST(LevelMeters, MeterLevelAndSpectrumPeaks) {
  MeterBar none;
  // Full scale would also read 0 dB, so the return value alone proves little; the untouched peak
  // hold on the next line shows that nothing was measured.
  EXPECT_FLOAT_EQ(MeterLevel(nullptr, &none, 32767.0f, 0), 0.0f);
  EXPECT_EQ(none.peakHoldDb, -140.0f);  // no bar: nothing stored
  MeterBar bar;
  bar.x = 20;
  EXPECT_FLOAT_EQ(MeterLevel(nullptr, &bar, 2 * 32767.0f, 0), 2.0f);
  EXPECT_FLOAT_EQ(bar.peakHoldDb, 2.0f);
  EXPECT_FLOAT_EQ(MeterLevel(nullptr, &bar, 2 * 32767.0f, kMeterCeilingZero), 0.0f);
  EXPECT_FLOAT_EQ(MeterLevel(nullptr, &bar, 0.0f, 0), -140.0f);

  // A DC bin: the block is constant at X / N.
  const int32_t count = 256;
  // The work buffer starts with non-zero contents, so the result can't depend on it being cleared
  // beforehand.
  std::vector<float> spectrum(count, 0.0f), work(4 * count, 7.0f);
  // The transform length is 512, twice the bin count. Dividing by it leaves a constant 32767 * 0.5
  // / 517.7551, about 31.6, which the meter's own scaling brings up to half of full scale, or
  // -6.0206 dB.
  spectrum[0] = 512.0f * 32767.0f / 517.7551f * 0.5f;
  float state = 3.0f;
  EXPECT_NEAR(SpectrumPeakMeter(nullptr, &bar, spectrum.data(), count, &state, 0, work.data()), -6.0206, 1e-3);
  EXPECT_EQ(state, 0.0f);
  EXPECT_EQ(SpectrumPeakMeter(nullptr, &bar, spectrum.data(), 100, &state, 0, nullptr), -140.0f);
  // The noise gain with b = 0.5, c = 0 halves it.
  std::vector<float> noise(count, 1.0f);
  // Halving the gain takes off another 6.0206 dB. This relies on the earlier calls having left the
  // spectrum as it was.
  EXPECT_NEAR(NoiseGainPeakMeter(nullptr, &bar, spectrum.data(), count, &state, noise.data(), 0, 0.5f, 0, 0),
              -12.0412, 1e-3);
}

}  // namespace
