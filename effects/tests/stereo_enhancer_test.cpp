// The stereo enhancer and karaoke effects: the working values, the block,
// the graph data and the output meters.
#include "effects/simple/stereo_enhancer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "effects/framework/afx_interface.h"
#include "effects/framework/graph_plot.h"
#include "effects/tests/dsp_alloc_probe.h"
#include "effects/tests/test_effects.h"

namespace {

// A switched-on enhancer playing stereo float (format 7) or 16-bit (6).
struct Playing {
  // A constructor cannot use ASSERT, which returns a value from the function, so a failed start is
  // reported and the test goes on.
  explicit Playing(int format) {
    e.SetOn(true);
    EXPECT_EQ(StartTestPlay(e, format), 0);
  }
  ~Playing() {
    // Play ends locally first, then globally. Sitting in the destructor, this also runs when an
    // ASSERT leaves the test early.
    e.LocalPlayStop();
    e.GlobalPlayStop();
  }
  CEnhancer e;
};

TEST(StereoEnhancer, DefaultsLeaveBlockGraphAndMetersAlone) {
  Playing p(7);
  GraphUserScope user(&p.e);
  ASSERT_EQ(p.e.RequestGraphicData(nullptr), 0);
  ASSERT_EQ(p.e.ActivateGraphicRequests(), 0);
  uint32_t size = 0;
  auto* graph = static_cast<uint8_t*>(p.e.GetGraphicDataBuffer(0, 0, &size));
  ASSERT_NE(graph, nullptr);
  ASSERT_EQ(size, CEnhancer::kGraphBytes);
  // The pattern is not zero, so a graph that the inaudible block merely cleared would show as
  // well.
  std::memset(graph, 0x5A, size);
  EXPECT_FALSE(p.e.HasAudibleSetting(0));
  EXPECT_FALSE(p.e.IsActive());
  std::vector<float> block = {0.5f, -0.25f, 0.75f, 0.1f};
  const std::vector<float> before = block;
  EXPECT_EQ(p.e.ProcessBlock(reinterpret_cast<uint8_t*>(block.data()), 16, nullptr), 0);
  EXPECT_EQ(block, before);
  for (uint32_t i = 0; i < size; ++i) ASSERT_EQ(graph[i], 0x5A);
  EXPECT_FLOAT_EQ(p.e.GetParameterValueById(7), -100.0f);
  EXPECT_FLOAT_EQ(p.e.GetParameterValueById(8), -100.0f);
  // Audible now: the graph takes the output as 16-bit frames, the rest zeroed.
  p.e.SetParameterValueById(0, 0.0f);
  EXPECT_EQ(p.e.ProcessBlock(reinterpret_cast<uint8_t*>(block.data()), 16, nullptr), 0);
  const auto* g16 = reinterpret_cast<const int16_t*>(graph);
  // The conversion cuts off the fraction: the first frame mixes to (0.5 - 0.25) * 2 / 3 = 0.1667,
  // which times 32768 is 5461.3 and is stored as 5461. Two stereo frames fill words 0 to 3, so
  // word 4 is the first one zeroed.
  EXPECT_EQ(g16[0], static_cast<int16_t>(block[0] * 32768.0f));
  EXPECT_EQ(g16[3], static_cast<int16_t>(block[3] * 32768.0f));
  EXPECT_EQ(g16[4], 0);
  EXPECT_EQ(g16[size / 2 - 1], 0);
}

TEST(StereoEnhancer, FloatBlocksFollowWidthLevelsAndRouting) {
  struct Case {
    const char* what;
    float enhance, leftVol, rightVol, copy;
    float l, r, outL, outR;
  };
  // Parameter 0 at 100 leaves the width alone, so those rows show the other settings by
  // themselves. At -100 the left must be a true zero: a plain decibel gain of 10^-5 would leave
  // 0.3 * 10^-5 = 3e-6, above the tolerance of 1e-6. +6 dB is a factor of 10^(6/20), about 1.995.
  const Case cases[] = {
      {"mono", 0, 0, 0, 0, 0.3f, 0.1f, 0.4f * 2 / 3, 0.4f * 2 / 3},
      {"sides only", 200, 0, 0, 0, 0.3f, 0.1f, 0.2f * 4 / 3, -0.2f * 4 / 3},
      {"left silenced", 100, -100, 0, 0, 0.3f, 0.1f, 0.0f, 0.1f},
      {"swap", 100, 0, 0, 3, 0.3f, 0.1f, 0.1f, 0.3f},
      {"copy right to left", 100, 0, 0, 2, 0.3f, 0.1f, 0.1f, 0.1f},
      {"left +6 dB", 100, 6, 0, 0, 0.25f, 0.1f, 0.25f * std::pow(10.0f, 0.3f), 0.1f},
  };
  for (const Case& c : cases) {
    Playing p(7);
    p.e.SetParameterValueById(0, c.enhance);
    p.e.SetParameterValueById(1, c.leftVol);
    p.e.SetParameterValueById(2, c.rightVol);
    p.e.SetParameterValueById(5, c.copy);
    std::vector<float> block = {c.l, c.r};
    // Made after the block and the settings, so that their own allocations are not counted against
    // the processing.
    DspAllocProbe probe;
    ASSERT_EQ(p.e.ProcessBlock(reinterpret_cast<uint8_t*>(block.data()), 8, nullptr), 0) << c.what;
    EXPECT_EQ(probe.Allocations(), 0u) << c.what;
    EXPECT_NEAR(block[0], c.outL, 1e-6f) << c.what;
    EXPECT_NEAR(block[1], c.outR, 1e-6f) << c.what;
  }
}

// Parameter 5 at 1 copies left over right, so the 100 gives way to its left neighbour's value.
// Both ends of the range are held to 32735 in size, and the left meter shows 32736 / 32768, about
// -0.0085 dB.
TEST(StereoEnhancer, SixteenBitOutputStopsShortOfFullScale) {
  Playing p(6);
  p.e.SetParameterValueById(5, 1.0f);
  std::vector<int16_t> block = {32767, 32767, -32768, 100};
  ASSERT_EQ(p.e.ProcessBlock(reinterpret_cast<uint8_t*>(block.data()), 8, nullptr), 0);
  EXPECT_EQ(block[0], 32735);
  EXPECT_EQ(block[1], 32735);
  EXPECT_EQ(block[2], -32735);
  EXPECT_EQ(block[3], -32735);
  EXPECT_NEAR(p.e.GetParameterValueById(7), 20.0f * std::log10(32736.0f / 32768.0f), 1e-4f);
}

TEST(StereoEnhancer, MetersAndWrongFormats) {
  EXPECT_FLOAT_EQ(FloatPeakTo16(1.0f), 32763.0f);
  EXPECT_FLOAT_EQ(FloatPeakTo16(0.5f), 16383.0f);
  Playing p(7);
  p.e.SetParameterValueById(3, 1.0f);  // left inverted: its peak is still 1.0
  std::vector<float> block = {1.0f, 0.5f};
  ASSERT_EQ(p.e.ProcessBlock(reinterpret_cast<uint8_t*>(block.data()), 8, nullptr), 0);
  EXPECT_EQ(block[0], -1.0f);
  EXPECT_NEAR(p.e.GetParameterValueById(7), StereoMeterDb(32763.0f), 1e-5f);
  EXPECT_NEAR(p.e.GetParameterValueById(8), StereoMeterDb(16383.0f), 1e-5f);
  EXPECT_EQ(p.e.ProcessBlock(nullptr, 8, nullptr), afx::kBadFormat);
}

TEST(StereoEnhancer, KaraokeRangesAndPresets) {
  CKaraoke k;
  float mn = 0, mx = 0, def = 0;
  ASSERT_TRUE(k.GetParameterRangeById(0, &mn, &mx, &def));
  EXPECT_EQ(def, 200.0f);
  EXPECT_EQ(k.GetParameterValueById(0), 200.0f);
  ASSERT_TRUE(k.GetParameterRangeById(1, &mn, &mx, &def));
  EXPECT_EQ(mn, -50.0f);
  EXPECT_EQ(k.GetEffectId(), 172);
  EXPECT_TRUE(k.HasAudibleSetting(0));
  EXPECT_FALSE(k.IsOn());
  EXPECT_EQ(k.GetPresetCount(), 19);
  CEnhancer e;
  EXPECT_EQ(e.GetEffectId(), 171);
  EXPECT_STREQ(e.GetPresetName(14), "Copy   L ->R");
}

TEST(StereoEnhancer, GraphHandlesKeepTheBalance) {
  CEnhancer e;
  e.SetGraphPoint(0, 60.0f);
  EXPECT_FLOAT_EQ(e.GetParameterValueById(0), 50.0f);
  EXPECT_FLOAT_EQ(e.GetGraphPoint(0), 60.0f);
  e.SetParameterValueById(1, -3.0f);
  e.SetParameterValueById(2, 0.0f);
  // The right channel moves from 0 to 6 dB, and the left follows by the same 6 dB, from -3 to 3,
  // so the difference of 3 dB between them stays.
  e.SetGraphPoint(1, 240.0f);  // the louder (right) to +6 dB
  EXPECT_FLOAT_EQ(e.GetParameterValueById(2), 6.0f);
  EXPECT_FLOAT_EQ(e.GetParameterValueById(1), 3.0f);
  EXPECT_FLOAT_EQ(e.GetGraphPoint(1), 240.0f);
}

// The hook is a plain function pointer with no object behind it, so what it receives goes to
// static members; each call replaces the points of the one before.
struct Plotted {
  static inline std::vector<std::pair<int32_t, int32_t>> points;
  static inline uint32_t colour = 0;
  static void Hook(void*, const int32_t* xs, const int32_t* ys, int32_t count, uint32_t c) {
    points.clear();
    for (int32_t i = 0; i < count; ++i) points.emplace_back(xs[i], ys[i]);
    colour = c;
  }
};

TEST(StereoEnhancer, GoniometerSetsOnePixelPerFrame) {
  SetGraphPixelsHook(&Plotted::Hook);
  CEnhancer e;
  std::vector<int16_t> data(1024, 0);
  data[0] = 16384;  // left only: left of centre, upwards
  data[1] = 0;
  data[2] = 16384;  // mid: straight up
  data[3] = 16384;
  const int32_t area[4] = {0, 0, 200, 100};
  int dc = 0;
  EXPECT_EQ(e.DrawGraphic(0, nullptr, area, data.data(), 2048), -3);
  EXPECT_EQ(e.DrawGraphic(0, &dc, area, data.data(), 2048), -2);
  // 2048 bytes are 512 stereo frames, and silent ones set the centre pixel (100, 50) too. Half of
  // full scale on both channels rises 25 rows; on the left alone it goes 25 columns left and half
  // as high, 12.5 rows, plotted as 12.
  ASSERT_EQ(Plotted::points.size(), 512u);
  EXPECT_EQ(Plotted::points[0], std::make_pair(100 - 25, 50 - 12));
  EXPECT_EQ(Plotted::points[1], std::make_pair(100, 50 - 25));
  EXPECT_EQ(Plotted::points[2], std::make_pair(100, 50));
  EXPECT_EQ(Plotted::colour, 0x000A0AFFu);
  SetGraphPixelsHook(nullptr);
}

}  // namespace
