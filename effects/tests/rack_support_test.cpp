#include "effects/framework/rack_support.h"

#include <gtest/gtest.h>

#include "effects/dynamics/multiband_effect.h"
#include "effects/framework/control_scales.h"

TEST(RackSupport, ParseDecimalText) {
  struct Case {
    const char* text;
    bool ok;
    float value;
  } cases[] = {{"-0.25", true, -0.25f}, {"12a3", true, 123.0f}, {"000", true, 0.0f}, {"abc", false, 0.0f},
               {".", false, 0.0f},      {"", false, 0.0f},      {".5", true, 0.5f},  {"007.125", true, 7.125f},
               {"1\x0b" "2", false, 0.0f}, {" 42 ", true, 42.0f}};
  for (const Case& c : cases) {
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
