/*
 * Checks number parsing, latency text, linked bands, knob and meter scales and echo delays against
 * small tables of inputs and expected results. Most cases are plain calls on values. The slider
 * test needs a live effect and builds a new one for each link setting, so no position carries
 * over.
 */
#include "effects/framework/rack_support.h"

#include <gtest/gtest.h>

#include "effects/dynamics/multiband_effect.h"
#include "effects/framework/control_scales.h"

// Letters and outer spaces are skipped, so 12a3 reads as 123, but a text without a digit or with a
// control character inside is refused.
TEST(RackSupport, ParseDecimalText) {
  struct Case {
    const char* text;
    bool ok;
    float value;
  } cases[] = {{"-0.25", true, -0.25f}, {"12a3", true, 123.0f}, {"000", true, 0.0f}, {"abc", false, 0.0f},
               {".", false, 0.0f},      {"", false, 0.0f},      {".5", true, 0.5f},  {"007.125", true, 7.125f},
               {"1\x0b" "2", false, 0.0f}, {" 42 ", true, 42.0f}};
  for (const Case& c : cases) {
    // The odd start value shows that a refused text leaves the output unwritten.
    float v = -99.0f;
    EXPECT_EQ(ParseDecimalText(c.text, &v), c.ok) << c.text;
    if (c.ok) EXPECT_FLOAT_EQ(v, c.value) << c.text;
    else EXPECT_FLOAT_EQ(v, -99.0f) << c.text;
  }
}

TEST(RackSupport, LatencyText) {
  char text[32];
  const struct {
    int32_t latency;
    const char* text;
  } cases[] = {{0, "0 smpl"}, {512, "512 smpl"}, {-1, "-----"}, {-4, "???"}};
  for (const auto& c : cases) {
    FormatLatencyText(c.latency, text, sizeof text);
    EXPECT_STREQ(text, c.text);
  }
}

// Parameter 13 switches the link. Moving band 111 from 20 to 24 shifts its neighbours by the same
// 4 only when linked; id 113 is refused either way.
TEST(RackSupport, LinkedBandsMoveTogether) {
  for (bool link : {true, false}) {
    CMultibandDynAdv e;
    e.SetParameterValueById(13, link ? 1.0f : 0.0f);
    for (int32_t id : {110, 111, 112}) SetParameterFromSliderPosition(&e, id, 10 * (id - 109));
    const int before110 = GetParameterSliderPosition(&e, 110);
    const int before112 = GetParameterSliderPosition(&e, 112);
    ASSERT_EQ(GetParameterSliderPosition(&e, 111), 20);
    EXPECT_TRUE(SetLinkedBandPositions(&e, 111, 24, false));
    EXPECT_EQ(GetParameterSliderPosition(&e, 111), 24);
    EXPECT_EQ(GetParameterSliderPosition(&e, 110), before110 + (link ? 4 : 0)) << link;
    EXPECT_EQ(GetParameterSliderPosition(&e, 112), before112 + (link ? 4 : 0)) << link;
    EXPECT_FALSE(SetLinkedBandPositions(&e, 113, 24, false));
  }
}

// The time is 0.1 ms times 10 to the power position / 48, so 96 gives 10 ms. Positions below 0
// count as 0.
TEST(RackSupport, AttackKnobsRunTenfoldEvery48Positions) {
  const struct {
    int position;
    double ms;
  } cases[] = {{0, 0.1}, {48, 1.0}, {96, 10.0}, {240, 10000.0}, {-48, 0.1}};
  for (const auto& c : cases) EXPECT_NEAR(AttackKnobToMs(c.position), c.ms, c.ms * 1e-9) << c.position;
  // Reading back lands on the position that made the time.
  for (int p = 0; p <= 240; ++p) EXPECT_EQ(AttackMsToKnob(AttackKnobToMs(p)), p) << p;
  EXPECT_EQ(AttackMsToKnob(1.0), 48);
  // Zero has no logarithm, so it must land on the lowest position.
  EXPECT_EQ(AttackMsToKnob(0.0), 0);
}

// Strictly between -10 and 10 a level v becomes 2v + 10; lower levels stay as they are, and from
// 10 up 30 is added.
TEST(RackSupport, AdvancedLevelsStretchTheTwentyDecibelsRoundZero) {
  const struct {
    double v, b;
  } cases[] = {{-40.0, -40.0}, {-10.0, -10.0}, {-9.9, -9.8}, {0.0, 10.0}, {9.9, 29.8}, {10.0, 40.0}, {12.0, 42.0}};
  for (const auto& c : cases) EXPECT_NEAR(StretchMeterLevel(c.v), c.b, 1e-9) << c.v;
}

// The drag's move is halved once per band of distance, added to the band's own start, truncated
// and held within 0 to 240: 80 at distance 2 adds 20. Truncating the move before the sum would
// give 99 instead of 98.
TEST(RackSupport, LinkedBandsFollowByHalfFromWhereTheDragBegan) {
  const struct {
    int position, dragStart, bandStart, distance, want;
  } cases[] = {
      {140, 120, 120, 0, 140}, {140, 120, 120, 1, 130}, {117, 120, 100, 1, 98},  // -1.5 + 100 truncates to 98
      {240, 120, 200, 1, 240}, {0, 120, 30, 1, 0},      {120, 120, 77, 1, 77},   // back at the start
      {200, 120, 120, 2, 140},
  };
  for (const auto& c : cases)
    EXPECT_EQ(LinkedBandPosition(c.position, c.dragStart, c.bandStart, c.distance), c.want)
        << c.position << " " << c.bandStart << " " << c.distance;
}

// Types 47, 48 and 49 give half a beat, one beat and two beats; at 120 bpm and 44100 a beat is
// 22050 samples. A tempo of 0 gives the same delay as 120 bpm, and type 50 gives none.
TEST(RackSupport, EchoTempoDelaysTakeTheEffectsRate) {
  const struct {
    AudioEffectId type;
    double bpm;
    int rate;
    double samples;
  } cases[] = {{47, 120.0, 44100, 11025.0}, {49, 120.0, 44100, 44100.0}, {48, 120.0, 44100, 22050.0},
               {47, 120.0, 48000, 12000.0}, {48, 0.0, 48000, 24000.0},   {50, 120.0, 44100, 0.0}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(EchoTempoDelay(c.type, c.bpm, c.rate), c.samples) << c.type << " " << c.rate;
}
