/*
 * Checks the conversions between effect parameter values and slider positions 0 to 240, along with
 * the lookups that map effect ids to related ids and parameters. Most cases build a one-parameter
 * effect whose id and parameter id together select the scale under test: linear, inverted,
 * logarithmic or table-driven. Positions are written through the setter and read back through the
 * getter, so the two directions must stay exact inverses after rounding.
 */
#include <gtest/gtest.h>

#include "effects/framework/control_scales.h"
#include "test_effects.h"

namespace {

class ScaledEffect : public CAudioEffect {
 public:
  ScaledEffect(AudioEffectId id, int32_t param, float lo, float hi) : CAudioEffect(0, 0x3) {
    SetEffectIdField(id);
    // The lower bound is passed twice, as range end and as starting value, so a fresh effect sits
    // at the bottom of its range.
    AddParameter(param, "p", lo, hi, lo, 0);
  }
};

TEST(ControlScales, Families) {
  EXPECT_EQ(GetCompoundIdOfMember(351), 353);
  EXPECT_EQ(GetCompoundIdOfMember(203), 3);
  EXPECT_EQ(GetDenoiserIdOfCompound(363), 360);
  EXPECT_EQ(GetDehisserIdOfCompound(203), 201);
  EXPECT_EQ(GetFftFilterIdOfCompound(353), 352);
  EXPECT_EQ(GetFftFilterIdOfCompound(352), 3);
  EXPECT_TRUE(IsSpectralMemberId(362));
  EXPECT_FALSE(IsSpectralMemberId(363));
  EXPECT_TRUE(IsTempoPitchOrResampleId(149));
  EXPECT_TRUE(IsTempoPitchContainerId(150));
}

TEST(ControlScales, LogScaleEndsAndRoundTrip) {
  EXPECT_NEAR(LogSliderToValue(240, 20, 20000), 20000.0, 1e-6);
  EXPECT_EQ(LogSliderToValue(0, 20, 20000), 0.0);
  EXPECT_EQ(LogSliderToValue(100, 0, 20000), 0.0);
  EXPECT_EQ(ValueToLogSlider(20, 20, 20000), 0);
  EXPECT_EQ(ValueToLogSlider(0.5, 0, 1), 120);  // no log range: the value is the fraction
  // Position 0 gives 0.0, which lies below the lower bound of 20, so the way back must still land
  // on 0.
  for (int p = 0; p <= 240; ++p) {
    EXPECT_EQ(ValueToLogSlider(LogSliderToValue(p, 20, 20000), 20, 20000), p) << p;
  }
}

struct ScaleCase {
  const char* name;
  AudioEffectId effect;
  int32_t param;
  float lo, hi;
};

class ControlScaleRoundTrip : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(ControlScaleRoundTrip, EveryPositionComesBack) {
  const ScaleCase& c = GetParam();
  ScaledEffect e(c.effect, c.param, c.lo, c.hi);
  for (int p = 0; p <= 240; ++p) {
    // Asserted, because after a failed write the read below would only see the previous position.
    ASSERT_EQ(SetParameterFromSliderPosition(&e, c.param, p), 1);
    EXPECT_EQ(GetParameterSliderPosition(&e, c.param), p) << c.name << " at " << p;
  }
}

// The case name becomes part of the test name, so it must be unique and hold only letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ControlScaleRoundTrip,
                         ::testing::Values(ScaleCase{"linear", 24, 0, -12, 12},
                                           ScaleCase{"inverted", 193, 2, 0, 100},
                                           ScaleCase{"enhancer", 235, 16, 0, 1},
                                           ScaleCase{"logarithmic", 102, 22, 20, 20000}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(ControlScales, Exceptions) {
  ScaledEffect declipper(193, 2, 0, 100);
  EXPECT_EQ(GetParameterSliderPosition(&declipper, 2), 240);
  EXPECT_EQ(GetSliderPositionForValue(0, &declipper, 2), 240);
  ScaledEffect enhancer(235, 15, 0, 1);
  EXPECT_EQ(GetSliderPositionForValue(0, &enhancer, 15), 0);  // linear there
  ScaledEffect eq(102, 12, 20, 20000);
  EXPECT_EQ(GetParameterSliderPosition(&eq, 12), 0);
  ScaledEffect dehisser(201, 1, 0, 30);
  dehisser.SetParameterValueById(1, 16.0f);
  char name[64];
  // The value 16 shows as 25 on a slider of 30: 25 / 30 * 240 + 0.5 = 200.5, cut to 200.
  EXPECT_EQ(GetParameterSliderPosition(&dehisser, 1, name), static_cast<int>(25.0 / 30.0 * 240 + 0.5));
  EXPECT_STREQ(name, "p");
  SetParameterFromSliderPosition(&dehisser, 1, 200);  // slider value 25
  EXPECT_NEAR(dehisser.GetParameterValueById(1), 16.0f, 1e-3);
  EXPECT_EQ(GetParameterSliderPosition(nullptr, 1), -1);
  EXPECT_EQ(GetParameterSliderPosition(&dehisser, 77), -1);
  ScaledEffect none(3, 0, 0, 1);
  EXPECT_EQ(SetParameterFromSliderPosition(&none, 0, 10), 3);
  EXPECT_EQ(GetGraphPointSliderPosition(&none, 0), 0);
  EXPECT_EQ(GetGraphPointSliderPosition(&dehisser, 0), 120);
  EXPECT_EQ(GetGraphPointSliderPosition(&dehisser, 2), -1);
}

TEST(ControlScales, MapByTable) {
  // No length is passed; the -1 entry ends the table. Between points the result is interpolated,
  // so 15 gives 15 + 0.5 * 20 = 25, and outside them the end values hold.
  const double x[] = {0, 10, 20, -1};
  const double y[] = {5, 15, 35, -1};
  EXPECT_EQ(MapByTable(-3, x, y), 5);
  EXPECT_EQ(MapByTable(5, x, y), 10);
  EXPECT_EQ(MapByTable(15, x, y), 25);
  EXPECT_EQ(MapByTable(99, x, y), 35);
  EXPECT_EQ(MapByTable(7, nullptr, y), 7);
}

TEST(ControlScales, MainAndLevelParameters) {
  ScaledEffect dehisser(201, 1, 0, 30), denoiser(350, 1, 0, 1), other(24, 0, 0, 1);
  EXPECT_EQ(GetMainParameterId(&dehisser), 1);
  // The effect has no parameter 11, so the answer follows from the effect id alone.
  EXPECT_EQ(GetLevelParameterId(&dehisser), 11);
  EXPECT_EQ(GetLevelParameterId(&denoiser), 12);
  EXPECT_EQ(GetMainParameterId(&other), -1);
  EXPECT_EQ(GetMainParameterId(nullptr), -1);
}

}  // namespace
