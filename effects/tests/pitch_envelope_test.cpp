// Pitch automation: the lane read into read ratios and block read lengths.
#include "effects/tempo/pitch_envelope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "effects/resample/resample_buffer.h"
#include "effects/tempo/tempo_pitch_effect.h"

namespace {

using namespace rx::tempo;
// The engine's automation, not the output stage's view of it.
using rx::tempo::PitchAutomation;

struct ConstantLane {
  float semitones = 0.0f;
  int64_t from = 0;  // no value before
  static bool Read(void* user, int64_t position, float* value) {
    auto* self = static_cast<ConstantLane*>(user);
    if (position < self->from) return false;
    *value = self->semitones;
    return true;
  }
  PitchLane lane() { return PitchLane{this, Read}; }
};

TEST(PitchAutomation, ConstantLanesInRingAndBlockMode) {
  struct Case {
    float lane;
    float ringRatio;   // written into the ring
    double readScale;  // read length / n
    double semitones;
  };
  const Case cases[] = {
      {12, 0.5f, 2.0, 12.0}, {30, 0.25f, 4.0, 24.0}, {0, 1.0f, 1.0, 0.0}, {-12, 2.0f, 0.5, -12.0},
  };
  constexpr int32_t n = 1000;
  for (const Case& c : cases) {
    ConstantLane lane{c.lane};
    PitchAutomation ring;
    ASSERT_TRUE(ring.Configure(4 * n));
    const PitchBlockResult r = ring.AnalyseRing(lane.lane(), 0, n, 0, 1.0, 0.0f);
    EXPECT_FLOAT_EQ(ring.RatioAt(0), c.ringRatio) << c.lane;
    EXPECT_FLOAT_EQ(ring.RatioAt(n - 1), c.ringRatio) << c.lane;
    EXPECT_EQ(r.readLength, static_cast<int32_t>(std::lround(c.readScale * n))) << c.lane;
    EXPECT_NEAR(r.ratio, c.readScale, 1e-6) << c.lane;
    EXPECT_NEAR(r.semitones, c.semitones, 1e-4) << c.lane;
    EXPECT_NEAR(ring.MeanReadRatio(n, ring.written()), c.readScale, 1e-6) << c.lane;
    // Grains read the ring as resample ratios.
    const GrainRatioReader reader = ring.GrainRatios();
    EXPECT_NEAR(reader.ratio(reader.user, n / 2), 1.0 / c.ringRatio, 1e-6) << c.lane;

    // Block mode holds the speed within 0.25..4.
    PitchAutomation block;
    ASSERT_TRUE(block.Configure(8 * n));
    const PitchBlockResult b = block.AnalyseBlock(lane.lane(), 0, n, 0.0f);
    EXPECT_EQ(b.readLength, static_cast<int32_t>(std::lround(c.readScale * n))) << c.lane;
    EXPECT_NEAR(b.semitones, c.semitones, 1e-4) << c.lane;
  }
}

TEST(PitchAutomation, TheOutputStageReadsTheRatiosFrameByFrame) {
  // A lane at +12 for the first 100 positions and 0 after: the output
  // stage, taking one ratio per output frame, reads the input twice as fast
  // for its first 100 frames (an octave up) and at its own pace after.
  struct Step {
    static bool Read(void*, int64_t position, float* value) {
      *value = position < 100 ? 12.0f : 0.0f;
      return true;
    }
  };
  PitchAutomation a;
  ASSERT_TRUE(a.Configure(150));  // wraps once over the 200 ratios written
  a.AnalyseRing(PitchLane{nullptr, &Step::Read}, 0, 100, 1, 1.0, 0.0f);
  a.StartStage(true, 0);
  EXPECT_EQ(a.mode, 1);
  std::vector<float> in(2 * 300), out(2 * 400);
  for (int i = 0; i < 300; ++i) in[2 * i] = in[2 * i + 1] = static_cast<float>(i);
  LinearResampleState state;
  ResetLinearResampleState(state);
  // The interpolator holds back the last frame until the next input.
  const int first = LinearResampleFloat(200, 100, in.data(), out.data(), 400, 2, 1.0, state, &a);
  EXPECT_NEAR(first, 100, 1);
  for (int k : {0, 10, 50, 99}) EXPECT_FLOAT_EQ(out[2 * k], 2.0f * k) << k;
  EXPECT_EQ(a.stage.position, first);
  a.AnalyseRing(PitchLane{nullptr, &Step::Read}, 100, 100, 1, 1.0, 0.0f);
  const int second = LinearResampleFloat(100, 100, in.data() + 400, out.data(), 400, 2, 1.0, state, &a);
  EXPECT_NEAR(first + second, 200, 1);
  EXPECT_FLOAT_EQ(out[2 * 50], 250.0f);  // frame by frame again
  EXPECT_EQ(a.stage.outputMinusRequested, first + second - 200);
  EXPECT_EQ(a.stage.requested, 200);
  // Off, the stage keeps its fixed ratio.
  a.FollowInStage(false, 0);
  EXPECT_EQ(a.mode, 0);
  EXPECT_EQ(LinearResampleFloat(100, 100, in.data(), out.data(), 400, 2, 1.0, state, &a), 0);
}

TEST(PitchAutomation, RatiosAreWrittenAheadOnceAndAfreshWhenTheStreamGoesBack) {
  struct Counting {
    int64_t reads = 0;
    static bool Read(void* user, int64_t position, float* value) {
      ++static_cast<Counting*>(user)->reads;
      *value = position < 150 ? 12.0f : -12.0f;
      return true;
    }
  } counting;
  const PitchLane lane{&counting, &Counting::Read};
  PitchAutomation a;
  ASSERT_TRUE(a.Configure(1000, 64));
  EXPECT_EQ(a.AnalyseRing(lane, 0, 100, 0, 1.0, 0.0f).readLength, 200);
  EXPECT_EQ(a.written(), 164);
  EXPECT_EQ(counting.reads, 164);
  // The next block reads its own positions: half of it an octave down.
  EXPECT_EQ(a.AnalyseRing(lane, 100, 100, 0, 1.0, 0.0f).readLength, 125);
  EXPECT_EQ(a.written(), 264);
  EXPECT_EQ(counting.reads, 264);
  // The stream starts again: written anew from its start.
  EXPECT_EQ(a.AnalyseRing(lane, 0, 100, 0, 1.0, 0.0f).readLength, 200);
  EXPECT_EQ(a.written(), 164);
  EXPECT_FLOAT_EQ(a.RatioAt(120), 0.5f);
}

TEST(PitchAutomation, ExactlyNeutralBlocksReportNoPitch) {
  ConstantLane lane{0.0f};
  PitchAutomation a;
  ASSERT_TRUE(a.Configure(100));
  const PitchBlockResult r = a.AnalyseRing(lane.lane(), 0, 64, 0, 1.0, 0.0f);
  EXPECT_EQ(r.readLength, 64);
  EXPECT_EQ(r.ratio, 1.0);
  EXPECT_EQ(r.semitones, 0.0);
  // Without a ring the block reads one sample more and writes nothing.
  PitchAutomation none;
  EXPECT_EQ(none.AnalyseRing(lane.lane(), 0, 64, 0, 1.0, 0.0f).readLength, 65);
  EXPECT_EQ(none.AnalyseBlock(lane.lane(), 0, 64, 0.0f).readLength, 65);
  EXPECT_EQ(none.MeanReadRatio(10, 10), 1.0);
}

TEST(PitchAutomation, SmoothingFollowsTheLaneAtItsCoefficient) {
  EXPECT_EQ(PitchSmoothingCoefficient(44100, 0.0f), 0.0f);
  EXPECT_EQ(PitchSmoothingCoefficient(0, 1.0f), 0.0f);
  EXPECT_NEAR(PitchSmoothingCoefficient(44100, 1.0f), 2.2 / 44100 / std::log(2.0), 1e-9);
  EXPECT_EQ(PitchSmoothingCoefficient(1, 0.001f), 1.0f);  // limited to 1

  ConstantLane lane{10.0f, 2};
  float state = 0.0f;
  bool none = false;
  struct Step {
    int64_t position;
    float coefficient, value;
    bool noValue;
  };
  const Step steps[] = {{0, 0.0f, 0.0f, true},  {2, 0.0f, 10.0f, false}, {2, 0.5f, 5.0f, false},
                        {3, 0.5f, 7.5f, false}, {0, 0.5f, 3.75f, true},  {4, 0.5f, 6.875f, false}};
  for (const Step& s : steps) {
    EXPECT_FLOAT_EQ(ReadPitchLane(lane.lane(), s.position, &state, s.coefficient, &none), s.value) << s.position;
    EXPECT_EQ(none, s.noValue);
  }
}

TEST(PitchAutomation, AFixedRatioReadsTheLaneFasterWithinAnOctave) {
  ConstantLane lane{20.0f};
  PitchAutomation a;
  ASSERT_TRUE(a.Configure(1000));
  const PitchBlockResult r = a.AnalyseRing(lane.lane(), 0, 100, 0, 2.0, 0.0f);
  EXPECT_FLOAT_EQ(a.RatioAt(50), 0.5f);  // +20 held at +12
  EXPECT_EQ(r.readLength, 200);
  // A lane that rises by a semitone every 100 positions, read at twice the
  // rate over two blocks: sample i plays the lane at position 2i.
  struct RampLane {
    static bool Read(void*, int64_t position, float* value) {
      *value = static_cast<float>(position) / 100.0f;
      return true;
    }
  };
  PitchAutomation ramp;
  ASSERT_TRUE(ramp.Configure(1000));
  const PitchLane rising{nullptr, &RampLane::Read};
  ramp.AnalyseRing(rising, 0, 100, 1, 2.0, 0.0f);
  ramp.AnalyseRing(rising, 100, 100, 1, 2.0, 0.0f);
  for (int64_t i : {10, 99, 100, 150, 199})
    EXPECT_FLOAT_EQ(ramp.RatioAt(i), static_cast<float>(1.0 / std::exp2(2.0 * i / 100.0 / 12.0))) << i;
  // Write only, then read only.
  PitchAutomation b;
  ASSERT_TRUE(b.Configure(1000));
  EXPECT_EQ(b.AnalyseRing(lane.lane(), 0, 100, 1, 1.0, 0.0f).readLength, 0);
  EXPECT_EQ(b.written(), 100);
  EXPECT_EQ(b.readSum(), 0);
  const PitchBlockResult read = b.AnalyseRing(lane.lane(), 0, 100, 2, 1.0, 0.0f);
  EXPECT_EQ(b.written(), 100);
  EXPECT_NEAR(read.semitones, 20.0, 1e-3);
}

}  // namespace

namespace {

// A tempo/pitch effect whose pitch lane holds +12 everywhere.
class OctaveLaneEffect : public CTempoPitchEff {
 public:
  float GetAutomatedValue(TAFXAutomationQuery* query) override { return query->laneId == 4 ? 12.0f : 0.0f; }
};

TEST(PitchAutomation, TheEngineAnalysisReadsTheEffectsLaneInTheAutomationsMode) {
  struct Case {
    int mode;
    float smoothingTime;
    int32_t readLength;  // for 1000 output frames
  };
  // Ring mode and block mode alike read twice the frames an octave up; a
  // smoothing time of one second keeps the pitch near 0 over 1000 frames.
  for (const Case& c : {Case{1, 0.0f, 2000}, Case{0, 0.0f, 2000}, Case{1, 1.0f, 1000}}) {
    OctaveLaneEffect effect;
    effect.SetParameterValueById(kSmoothingTimeParameter, c.smoothingTime, false);
    PitchAutomation a;
    ASSERT_TRUE(a.Configure(10000, 100));
    a.mode = c.mode;
    const PitchBlockResult r = AnalysePitchAutomation(&effect, &a, 0, 1000, 44100, 0, 1.0);
    EXPECT_NEAR(r.readLength, c.readLength, c.smoothingTime > 0.0f ? 30 : 0) << c.mode << " " << c.smoothingTime;
    // Ring mode writes ahead of the block; block mode as far as it read.
    EXPECT_EQ(a.written(), c.mode == 1 ? 1100 : r.readLength) << c.mode;
  }
  PitchAutomation a;
  ASSERT_TRUE(a.Configure(100));
  EXPECT_EQ(AnalysePitchAutomation(nullptr, &a, 0, 64, 44100, 0, 1.0).readLength, 64);
  EXPECT_TRUE(FollowsPitchLane(8, true));
  EXPECT_FALSE(FollowsPitchLane(8, false));
  EXPECT_FALSE(FollowsPitchLane(4, true));
  EXPECT_FALSE(FollowsPitchLane(16, true));
}

TEST(PitchAutomation, TheReaderMapsModePositionsOntoTheRing) {
  // Ratios: +12 (0.5) for ring positions below 200, 0 after.
  struct Step {
    static bool Read(void*, int64_t position, float* value) {
      *value = position < 200 ? 12.0f : 0.0f;
      return true;
    }
  };
  PitchAutomation a;
  ASSERT_TRUE(a.Configure(1000));
  a.AnalyseRing(PitchLane{nullptr, &Step::Read}, 0, 400, 1, 1.0, 0.0f);
  AutomationReader reader;
  EXPECT_EQ(AutomationReadLength(reader, 10, 0, 400), 1.0);  // not primed: its value
  struct Case {
    int64_t start;
    double ratio;
    int32_t count;
    int64_t position, limit;
    double mean;
  };
  const Case cases[] = {
      {0, 1.0, 100, 0, 400, 2.0},     // all at +12
      {0, 1.0, 100, 150, 400, 1.5},   // half and half
      {100, 2.0, 50, 50, 400, 1.0},   // positions 200..299
      {0, 1.0, 100, 150, 175, 2.0},   // cut at the limit
      {0, 1.0, 100, 500, 1000, 0.75}, // nothing written there: the value
  };
  for (const Case& c : cases) {
    PrimeAutomationReader(&a, nullptr, c.start, &reader, 0.75, c.ratio);
    EXPECT_DOUBLE_EQ(AutomationReadLength(reader, c.count, c.position, c.limit), c.mean) << c.start << " " << c.position;
  }
}

}  // namespace
