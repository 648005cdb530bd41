#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/playback/output_units.h"
#include "engine/playback/play_speed.h"

namespace rx {
namespace {

class PlaySpeed : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetPlaySpeedControl();
    for (AudioOutUnit& u : units_) {
      u.framesPerBuffer = 4096;
      u.rendererFlags = 0;
    }
  }
  void TearDown() override { ResetPlaySpeedControl(); }
  AudioOutUnit units_[2];
};

TEST_F(PlaySpeed, EdgeCases) {
  // Each step: set a speed (99: none), then advance the
  // listed units in order; afterwards the speeds of unit 0 and 1.
  struct Step {
    double set;  // 99: no change
    std::vector<int> advance;
    double speed0, speed1;
    uint32_t flags0;
  };
  struct Case {
    const char* name;
    int units;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"no unit: at once", 0, {{0.5, {}, 0.5, 0.5, 0}}},
      {"one unit: on its next buffer, no history", 1,
       {{2.0, {}, 1.0, 1.0, 0}, {99, {0}, 2.0, 1.0, 0}}},
      {"two units one buffer apart", 2,
       {{99, {0}, 1.0, 1.0, 0},                // unit 0 leads by one buffer
        {1.5, {1}, 1.0, 1.0, 0},               // the late unit does not take it
        {99, {0}, 1.5, 1.0, 0},                // the leader does, at 4096
        {99, {1}, 1.5, 1.5, 0},                // the other when it gets there
        {99, {0, 1}, 1.5, 1.5, 0}}},
      {"reverse", 1, {{-1.0, {0}, -1.0, 1.0, kRenderDirectionChanged}}},
      {"from standing", 1, {{0.0, {0}, 0.0, 1.0, kRenderDirectionChanged}, {1.0, {0}, 1.0, 1.0, kRenderRestart}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    for (int i = 0; i < c.units; ++i) ASSERT_NE(RegisterSpeedUnit(&units_[i]), 0);
    for (const Step& s : c.steps) {
      if (s.set != 99) SetPlaySpeed(s.set);
      for (AudioOutUnit& u : units_) u.rendererFlags = 0;
      for (int u : s.advance) EXPECT_EQ(AdvanceSpeedUnit(&units_[u]), 1);
      if (c.units == 0) {
        EXPECT_EQ(GetPlaySpeed(), s.speed0);
        continue;
      }
      EXPECT_EQ(GetUnitSpeed(&units_[0]), s.speed0);
      if (c.units > 1) {
        EXPECT_EQ(GetUnitSpeed(&units_[1]), s.speed1);
      }
      EXPECT_EQ(units_[0].rendererFlags.load(), s.flags0);
    }
  }
}

TEST_F(PlaySpeed, ChangesBetweenBuffersOfTheSlowestUnitCollapseIntoTheBase) {
  ASSERT_NE(RegisterSpeedUnit(&units_[0]), 0);
  ASSERT_NE(RegisterSpeedUnit(&units_[1]), 0);
  // The leader takes 12 changes while the other stands still.
  for (int i = 1; i <= 12; ++i) {
    SetPlaySpeed(1.0 + i / 100.0);
    AdvanceSpeedUnit(&units_[0]);
  }
  EXPECT_DOUBLE_EQ(GetUnitSpeed(&units_[0]), 1.12);
  // The oldest two collapsed into the base: the late unit, still before
  // every kept change, plays the second speed.
  AdvanceSpeedUnit(&units_[1]);
  EXPECT_DOUBLE_EQ(GetUnitSpeed(&units_[1]), 1.02);
  AdvanceSpeedUnit(&units_[1]);
  EXPECT_DOUBLE_EQ(GetUnitSpeed(&units_[1]), 1.02);
  AdvanceSpeedUnit(&units_[1]);
  EXPECT_DOUBLE_EQ(GetUnitSpeed(&units_[1]), 1.03);
  EXPECT_EQ(GetUnitSpeedChanged(&units_[1]), 1);
  EXPECT_EQ(GetUnitSpeedChanged(nullptr), 0);
  EXPECT_EQ(GetUnitSpeed(nullptr), 1.0);

  // The last unit to go puts the target in force.
  EXPECT_EQ(UnregisterSpeedUnit(&units_[0]), 1);
  EXPECT_EQ(UnregisterSpeedUnit(&units_[0]), 0);
  EXPECT_EQ(UnregisterSpeedUnit(&units_[1]), 1);
  EXPECT_DOUBLE_EQ(GetPlaySpeed(), 1.12);
  ReversePlaySpeed();
  EXPECT_DOUBLE_EQ(GetPlaySpeed(), -1.12);
}

}  // namespace
}  // namespace rx
