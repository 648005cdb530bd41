// The advanced dynamics: set-up, gain table, curve fit and block processing.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "effects/compute/advanced_dynamics.h"
#include "effects/compute/dynamics_block_kernel.h"

namespace {

// Starting point for the tests: a curve whose gain table is 1.0 throughout, with the gate switched
// off by its -100 threshold. Tests change just the fields they examine, then run the set-up again
// to rebuild the derived values.
DynamicsProcessorState Neutral() {
  DynamicsProcessorState st;
  st.s.center = st.s.expan_thres = 0.0f;
  st.s.comp_gain = 0.0f;
  st.s.comp_mode = kDynNoCeiling;
  st.s.threshold = -100.0f;
  st.s.soft = 1.0f;
  st.s.typ = 4;
  return st;
}

TEST(AdvancedDynamics, DecimationAndTimes) {
  struct Case {
    float attack, release;
    int32_t channels, decimation;
  } cases[] = {{1, 100, 0, 2}, {10, 100, 0, 8}, {50, 100, 0, 16}, {1, 100, 1, 1}, {10, 100, 1, 4}, {50, 100, 1, 8},
               {50, 1.5f, 1, 1}};
  for (const Case& c : cases) {
    DynamicsProcessorState st = Neutral();
    st.s.attack = c.attack;
    st.s.release = c.release;
    SetupAdvancedDynamicsState(&st, c.channels, 44100);
    EXPECT_EQ(st.s.decimation, c.decimation) << c.attack << " " << c.channels;
    // The product is truncated, not rounded: 1 ms at 44100 is 44.1 and gives 44 samples.
    EXPECT_EQ(st.s.holdLength, static_cast<int32_t>(44100 * std::min(c.attack, c.release) * 0.001));
  }
  // Times of 0 and a ratio of 0 give finite coefficients.
  DynamicsProcessorState st = Neutral();
  st.s.attack = st.s.release = 0.0f;
  st.s.ratio = 0.0f;
  st.s.center = -20.0f;
  st.s.expan_thres = -40.0f;
  SetupAdvancedDynamicsState(&st, 0, 44100);
  EXPECT_TRUE(std::isfinite(st.s.attackValue) && std::isfinite(st.s.gainRelease) &&
              std::isfinite(st.s.recoveryCoefficient));
  for (float e : st.s.gainTable) ASSERT_TRUE(std::isfinite(e));
}

TEST(AdvancedDynamics, GainTable) {
  // Neutral curve: every entry 1.0.
  DynamicsProcessorState st = Neutral();
  SetupAdvancedDynamicsState(&st, 0, 44100);
  for (float e : st.s.gainTable) ASSERT_FLOAT_EQ(e, 1.0f);

  struct Case {
    const char* what;
    float center, expan, ratio, expanRatio, gate, soft, limit;
    uint32_t mode;
    // Expected outputs follow from the thresholds and ratios. Compressing -8 dB above -20 with
    // ratio 4 gives -20 + 12 / 4 = -17; expanding -4.8 above -10 with ratio 2 gives -10 + 5.2 * 2
    // = 0.4. In the ceiling row the curve alone would reach -5.67, so -6 shows the limit at work.
    float inputDb, outputDb;  // a point of the curve
  } cases[] = {
      {"compressor above the centre", -20, -60, 4, 1, -100, 1, 0, kDynNoCeiling, -8, -17},
      {"compressor between thresholds", -20, -60, 4, 1, -100, 1, 0, kDynNoCeiling, -40, -40},
      {"slope 1 up to the second threshold", -20, -10, 1, 2, -100, 1, 0, kDynNoCeiling, -14, -14},
      {"expander above it", -20, -10, 1, 2, -100, 1, 0, kDynNoCeiling, -4.8f, 0.4f},
      {"ceiling holds the output", -30, -60, 1.2f, 1, -100, 1, -6, 0, -0.8f, -6},
      {"below the ceiling", -30, -60, 1.2f, 1, -100, 1, -6, 0, -2, -30 + 28 / 1.2f},
      {"gate closes below its threshold", 0, 0, 1, 1, -40, 1, 0, kDynNoCeiling, -50, -200},
      {"gate open above it", 0, 0, 1, 1, -40, 1, 0, kDynNoCeiling, -30, -30},
      {"gate at -100 is off", 0, 0, 1, 1, -100, 1, 0, kDynNoCeiling, -101, -101},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DynamicsProcessorState t = Neutral();
    t.s.center = c.center;
    t.s.expan_thres = c.expan;
    t.s.ratio = c.ratio;
    t.s.expan_ratio = c.expanRatio;
    t.s.threshold = c.gate;
    t.s.soft = c.soft;
    t.s.limit_thres = c.limit;
    t.s.comp_mode = c.mode;
    SetupAdvancedDynamicsState(&t, 0, 44100);
    // Entries are 0.4 dB apart, going down from 0 dB: -8 dB is entry 20 and -40 dB entry 100. They
    // hold gain factors, so the output level is the input level plus the gain in dB.
    const float e = t.s.gainTable[static_cast<int>(-2.5f * c.inputDb)];
    // An expected output of -200 marks a closed gate. Its gain is exactly 0 and has no logarithm,
    // hence the separate comparison.
    if (c.outputDb < -150) EXPECT_EQ(e, 0.0f);
    else EXPECT_NEAR(c.inputDb + 20 * std::log10(e), c.outputDb, 0.25);
  }

  // The soft knee rounds the table, keeps the copy and clamps the gate.
  DynamicsProcessorState k = Neutral();
  k.s.center = -20;
  k.s.expan_thres = -60;
  k.s.ratio = 4;
  k.s.soft = 1.0f;
  SetupAdvancedDynamicsState(&k, 0, 44100);
  // With a softness of 1 the table and its copy agree, which gives the next check its baseline.
  for (int i = 0; i < 256; ++i) ASSERT_EQ(k.s.gainTable[i], k.s.gainTableCopy[i]);
  k.s.soft = 8.0f;
  BuildAdvancedGainTable(&k.s);
  // Entry 50 lies at -20 dB, right on the centre, where the knee must bend the curve away from the
  // unrounded copy.
  EXPECT_NE(k.s.gainTable[50], k.s.gainTableCopy[50]);
  k.s.threshold = 3.0f;
  BuildAdvancedGainTable(&k.s);
  // The clamped threshold is written back into the settings, not just used for the table.
  EXPECT_EQ(k.s.threshold, 0.0f);
}

TEST(AdvancedDynamics, LevelsAndSmallRoutines) {
  // Silence maps to the last entry and levels over full scale to the first; 0.01 is -40 dB and so
  // lands on 100.
  EXPECT_EQ(DynamicsLevelIndex(0.0f), 255);
  EXPECT_EQ(DynamicsLevelIndex(2.0f), 0);
  EXPECT_EQ(DynamicsLevelIndex(1.0f), 0);
  EXPECT_EQ(DynamicsLevelIndex(0.01f), 100);
  // A level of 0 returns the smallest normal float instead of minus infinity.
  EXPECT_EQ(LevelToDb(0.0f, 5.0f), 1.1754944e-38f);
  EXPECT_FLOAT_EQ(LevelToDb(0.1f, 5.0f), -15.0f);

  DynamicsStatRecord r[2] = {{1, 0.5f, {}}, {0, 1, {}}};
  // A factor of 0.5 is -6.0206 dB; shared between two records it gives -3.0103. With no records
  // the answer must be 0 rather than a division by zero.
  EXPECT_NEAR(AverageGainChangeDb(r, 2), -3.0103, 1e-3);
  EXPECT_EQ(AverageGainChangeDb(r, 0), 0.0f);

  DynamicsProcessorState st = Neutral();
  SetupSideChainHighPass(&st.s, 1000, 2, 44100);
  // The order of these calls matters: the loud sample first fills the filter memory, so that the
  // tiny one can show that it outputs 0 and clears both stored values.
  EXPECT_NE(SideChainHighPassSample(st.s, &st.run, 0.5f), 0.0f);
  EXPECT_NE(st.run.hpW1, 0.0f);
  EXPECT_EQ(SideChainHighPassSample(st.s, &st.run, 0.00005f), 0.0f);
  EXPECT_EQ(st.run.hpW1, 0.0f);
  EXPECT_EQ(st.run.hpW2, 0.0f);
}

TEST(AdvancedDynamics, ConfiguredCurvesStayFinite) {
  // Every type, also a fit at 0 dB, gives a finite table.
  for (int typ = 1; typ <= 7; ++typ) {
    for (float center : {-20.0f, 0.0f}) {
      DynamicsProcessorState st = Neutral();
      st.s.typ = typ;
      st.s.center = center;
      st.s.ratio = 3;
      st.s.comp_mode = kDynConfigureCurve;
      SetupAdvancedDynamicsState(&st, 0, 44100);
      // Masking both flags checks two things at once: the request to configure is gone and the
      // configured mark is set.
      EXPECT_EQ(st.s.comp_mode & (kDynConfigureCurve | kDynConfigured), kDynConfigured);
      for (float e : st.s.gainTable) ASSERT_TRUE(std::isfinite(e)) << typ << " " << center;
    }
  }
}

// The vectors own the memory and r merely points into it, so a copied Rings would still refer to
// the original's buffers. A channel count below 3 leaves the remaining pointers unset here, which
// the missing-ring test relies on.
struct Rings {
  std::vector<float> main[3], lim[3];
  DynamicsDelayRings r;
  explicit Rings(int32_t capacity, int channels = 3) {
    r.capacity = capacity;
    for (int c = 0; c < channels; ++c) {
      main[c].assign(static_cast<size_t>(capacity), 0.0f);
      lim[c].assign(kDynLimiterCapacity, 0.0f);
      r.start[c] = main[c].data();
      r.limiter[c] = lim[c].data();
    }
  }
};

TEST(AdvancedDynamics, DelaysAndLookAhead) {
  struct Case {
    int16_t timeMode;
    uint32_t mode;
    // An attack of 20 ms is 882 samples at 44100. Delays double when interleave is 0: the
    // look-ahead goes from 50 to 100 and the hold from 882 to 1764. In the last row the limit of
    // 300 cuts the total but leaves the look-ahead its full 50.
    int32_t interleave, capacity, maxDelay, delay, lookAhead;
  } cases[] = {
      {4, kDynLookAheadLimiter, 1, 30000, 12000, 50, 50},
      {4, kDynLookAheadLimiter, 0, 30000, 12000, 100, 100},
      {1, kDynLookAheadLimiter, 1, 30000, 12000, 882 + 50, 50},
      {1, 0, 0, 30000, 12000, 1764, 0},
      {3, kDynLookAheadLimiter, 1, 30000, 12000, 2 * 882, 0},
      {6, 0, 1, 30000, 12000, 0, 0},
      {1, kDynLookAheadLimiter, 1, 30000, 300, 300, 50},  // look-ahead first
  };
  for (const Case& c : cases) {
    DynamicsProcessorState st = Neutral();
    st.s.attack = 20;
    st.s.release = 50;
    st.s.time_mode = c.timeMode;
    st.s.comp_mode |= c.mode;
    SetupAdvancedDynamicsState(&st, 1, 44100);
    // Starting from -1, which no row expects, reveals a call that does not write the look-ahead.
    int32_t d = -1;
    EXPECT_EQ(AdvancedDynamicsDelay(st.s, c.interleave, c.capacity, c.maxDelay, &d), c.delay) << c.timeMode;
    EXPECT_EQ(d, c.lookAhead);
  }
}

TEST(AdvancedDynamics, NeutralCurvePassesTheInputDelayed) {
  DynamicsProcessorState st = Neutral();
  st.s.time_mode = 1;
  SetupAdvancedDynamicsState(&st, 1, 44100);
  ResetAdvancedDynamicsRunState(&st);
  Rings rings(4096, 1);
  std::vector<float> x(2048), y;
  for (int i = 0; i < 2048; ++i) x[static_cast<size_t>(i)] = 10000.0f * std::sin(i * 0.05f);
  // The block is processed in place, so x keeps the input for the comparison.
  y = x;
  float* p[1] = {y.data()};
  const int32_t held = RunDynamicsProcessor(&st, p, 2048, 1, 12000, 1, &rings.r, nullptr, false);
  ASSERT_EQ(held, st.s.holdLength);
  // The first held samples come out of the zeroed ring; from there on the output must match the
  // input held samples earlier.
  for (int i = held; i < 2048; ++i) ASSERT_NEAR(y[static_cast<size_t>(i)], x[static_cast<size_t>(i - held)], 1e-2) << i;
}

TEST(AdvancedDynamics, LimiterKeepsTheCeiling) {
  for (int16_t mode : {1, 2, 4, 5, 3, 6}) {
    DynamicsProcessorState st = Neutral();
    st.s.time_mode = mode;
    st.s.comp_mode = kDynNoCeiling | kDynLookAheadLimiter;
    SetupAdvancedDynamicsState(&st, 1, 44100);
    ResetAdvancedDynamicsRunState(&st);
    Rings rings(8192, 1);
    std::vector<float> y(4096);
    float peak = 0.0f;
    for (int b = 0; b < 4; ++b) {
      // The peak is twice 32767. Counting the phase on through b * 4096 keeps the sine continuous
      // between blocks, so no artificial jump reaches the limiter.
      for (int i = 0; i < 4096; ++i) y[static_cast<size_t>(i)] = 65534.0f * std::sin((b * 4096 + i) * 0.03f);  // +6 dB
      float* p[1] = {y.data()};
      (void)RunDynamicsProcessor(&st, p, 4096, 1, 12000, 1, &rings.r, nullptr, false);
      for (float v : y) peak = std::max(peak, std::fabs(v));
    }
    EXPECT_LE(peak, 32767.0f) << mode;
    // The lower bound catches a limiter that meets the ceiling merely by muting the signal.
    EXPECT_GT(peak, 20000.0f) << mode;
  }
}

// The shortest times the effect offers (0.01 ms) in the smoothing detectors
// and the gate: the output stays finite and within the input's reach.
TEST(AdvancedDynamics, ShortestTimesKeepTheSmoothersStable) {
  struct Case {
    int16_t mode;
    float attack, release;
  } cases[] = {{1, 0.01f, 100}, {4, 10, 0.01f}, {2, 0.01f, 0.01f}, {7, 10, 0.01f}, {7, 0.01f, 5}, {7, 0.01f, 0.01f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mode << " " << c.attack << " " << c.release);
    DynamicsProcessorState st = Neutral();
    st.s.time_mode = c.mode;
    st.s.threshold = -40.0f;
    st.s.attack = c.attack;
    st.s.release = c.release;
    SetupAdvancedDynamicsState(&st, 1, 44100);
    ResetAdvancedDynamicsRunState(&st);
    Rings rings(8192, 1);
    std::vector<float> y(4096);
    float peak = 0.0f;
    for (int b = 0; b < 4; ++b) {
      // Loud and quiet halves, so that the gate and detectors move both ways.
      for (int i = 0; i < 4096; ++i)
        y[static_cast<size_t>(i)] = (i < 2048 ? 20000.0f : 30.0f) * std::sin((b * 4096 + i) * 0.3f);
      float* p[1] = {y.data()};
      (void)RunDynamicsProcessor(&st, p, 4096, 1, 12000, 1, &rings.r, nullptr, false);
      for (float v : y) {
        ASSERT_TRUE(std::isfinite(v));
        peak = std::max(peak, std::fabs(v));
      }
    }
    // Leaves 1 percent of room above the input peak for overshoot.
    EXPECT_LE(peak, 20000.0f * 1.01f);
  }
}

TEST(AdvancedDynamics, GateOpensAndClosesWithHysteresis) {
  DynamicsProcessorState st = Neutral();
  st.s.time_mode = 7;
  st.s.threshold = -40.0f;
  st.s.attack = 1;
  st.s.release = 5;
  SetupAdvancedDynamicsState(&st, 1, 44100);
  ResetAdvancedDynamicsRunState(&st);
  Rings rings(8192, 1);
  // Levels of a high tone (the side chain passes it): rms in dB.
  struct Step {
    float db;
    bool open;
  } steps[] = {{-37, false}, {-34, true}, {-38, true}, {-39, true}, {-42, false}, {-37, false}, {-34, true}};
  int64_t t = 0;
  for (const Step& s : steps) {
    // The factor sqrt(2) turns the wanted rms level into the peak of a sine; -34 dB gives about
    // 925.
    const float amp = 32767.0f * std::sqrt(2.0f) * std::pow(10.0f, s.db / 20);
    std::vector<float> y(8192);
    // t runs on through the steps to keep the tone continuous. At 1.5 radians per sample it lies
    // near 10.5 kHz.
    for (float& v : y) v = amp * std::sin(static_cast<float>(t++) * 1.5f);
    float* p[1] = {y.data()};
    (void)RunDynamicsProcessor(&st, p, 8192, 1, 12000, 1, &rings.r, nullptr, false);
    EXPECT_EQ(st.run.gateOpen, s.open) << s.db;
  }
}

TEST(AdvancedDynamics, MissingRingAndStatistics) {
  DynamicsProcessorState st = Neutral();
  SetupAdvancedDynamicsState(&st, 1, 44100);
  Rings rings(4096, 2);
  std::vector<float> a(64, 1000.0f), b(64, 1000.0f), c(64, 1000.0f);
  float* p[3] = {a.data(), b.data(), c.data()};
  // Three channels meet rings for two. The error code is lowered by the index of the channel
  // lacking a ring, here 2, and the next check shows that channel 0 was not touched before the
  // refusal.
  EXPECT_EQ(RunDynamicsProcessor(&st, p, 64, 3, 12000, 1, &rings.r, nullptr, false), kDynMissingRing - 2);
  EXPECT_EQ(a, std::vector<float>(64, 1000.0f));

  class Stats : public DynamicsStatistics {
   public:
    DynamicsStatRecord rec[8] = {};
    int acquired = 0, released = 0;
    DynamicsStatRecord* Acquire(int32_t* count) override {
      ++acquired;
      *count = 8;
      return rec;
    }
    void Release() override { ++released; }
  } stats;
  for (bool keep : {false, true}) {
    (void)RunDynamicsProcessor(&st, p, 64, 2, 12000, 1, &rings.r, &stats, keep);
    // Each Acquire needs its Release, whichever value the last argument has.
    EXPECT_EQ(stats.acquired, stats.released);
  }
  EXPECT_FLOAT_EQ(stats.rec[0].input, 1000.0f / 32767.0f);
}

TEST(AdvancedDynamics, ProcessorTakesNewSettingsAtBlockStart) {
  AdvancedDynamicsProcessor proc;
  DynamicsProcessorState setup = Neutral();
  SetupAdvancedDynamicsState(&setup, 1, 44100);
  proc.Publish(setup.s);
  DynamicsProcessorState* st = proc.BeginBlock();
  // The -1 left by the reset shows that the first BeginBlock initialised the running fields.
  EXPECT_EQ(st->run.peakBefore, -1.0f);  // the first block resets
  // A recognisable value that must survive the change of settings below.
  st->run.detectorLevel = 0.25f;
  setup.s.center = -30.0f;
  proc.Publish(setup.s);
  EXPECT_EQ(st->s.center, 0.0f);  // not in the middle of a block
  st = proc.BeginBlock();
  EXPECT_EQ(st->s.center, -30.0f);
  EXPECT_EQ(st->run.detectorLevel, 0.25f);  // the running fields stay

  // A set-up thread and a block thread at once.
  std::atomic<bool> stop{false};
  std::thread ui([&] {
    for (int i = 0; i < 200; ++i) {
      setup.s.center = -static_cast<float>(i % 40);
      proc.Publish(setup.s);
    }
    // Set after the last Publish, so the block loop cannot see it while settings are still being
    // sent.
    stop = true;
  });
  Rings rings(4096, 1);
  std::vector<float> y(256, 500.0f);
  float* p[1] = {y.data()};
  while (!stop) {
    DynamicsProcessorState* s = proc.BeginBlock();
    (void)RunDynamicsProcessor(s, p, 256, 1, 12000, 1, &rings.r, nullptr, false);
  }
  ui.join();
  // The join makes setup.s readable here without a race; the last round has i = 199, so both sides
  // must be -39.
  EXPECT_EQ(proc.Published().center, setup.s.center);
}

}  // namespace
