// The spectrum graphs' mapping from bins, levels and gains to pixels, and
// the texts of their axes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "effects/dsp/graph_mapping.h"

namespace {

class GraphMappingTest : public ::testing::Test {
 protected:
  SpectrumGraph g;
  void SetUp() override {
    g.info.fftSize = 2048;
    g.layout.workingRect = {40, 20, 840, 420};
    g.layout.homeRect = g.layout.workingRect;
    g.spektrMin = 1e-6f;
    g.spektrMax = 1.0f;
  }
};

TEST_F(GraphMappingTest, TheLinearAxisZoomsAndScrollsOverHalfTheBins) {
  struct Case {
    int16_t zoomx;
    float scrollx;
    float first, last;
  };
  const Case cases[] = {
      {0, 0.0f, 0.0f, 1024.0f},        // unzoomed: the whole range whatever the scroll
      {0, 700.0f, 0.0f, 1024.0f},      //
      {1000, 0.0f, 0.0f, 51.2f},       // 5 % of the bins
      {1000, 1000.0f, 972.8f, 1024.0f},  // scrolled to the end: the last bin is N/2
  };
  g.filterView.Freq_lin_vs_log = 1;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.zoomx);
    g.filterView.Zoomx = k.zoomx;
    g.filterView.Scrollx = k.scrollx;
    g.ComputeGraphMapping(nullptr);
    ASSERT_TRUE(g.mapping.valid);
    EXPECT_NEAR(g.mapping.firstBin, k.first, 0.05f);
    EXPECT_NEAR(g.mapping.lastBin, k.last, 0.05f);
    EXPECT_NEAR(g.BinToX(g.mapping.firstBin), 40.0f, 1e-3f);
    EXPECT_NEAR(g.BinToX(g.mapping.lastBin), 840.0f, 1e-2f);
  }
}

TEST_F(GraphMappingTest, TheLogarithmicAxisStartsAtBinOneAndReadsZoomOneAfterwards) {
  g.filterView.Freq_lin_vs_log = 2;
  g.filterView.Zoomx = 0;
  g.filterView.Scrollx = 600.0f;  // no effect while unzoomed
  g.ComputeGraphMapping(nullptr);
  EXPECT_EQ(g.filterView.Zoomx, 1);
  EXPECT_FLOAT_EQ(g.mapping.firstBin, 1.0f);
  EXPECT_FLOAT_EQ(g.mapping.lastBin, 1024.0f);
  EXPECT_NEAR(g.BinToX(32.0f), 40.0f + 800.0f * 0.5f, 0.01f);  // the octave middle
  EXPECT_NEAR(g.BinAtOffset(400.0f), 32.0f, 0.01f);
  // Without bins (an FFT size of 0) the size reads 1 and nothing maps.
  g.info.fftSize = 0;
  g.ComputeGraphMapping(nullptr);
  EXPECT_EQ(g.info.fftSize, 1);
  EXPECT_FALSE(g.mapping.valid);
}

TEST_F(GraphMappingTest, ZoomLevelsAndTheAnchorBin) {
  struct Case {
    int16_t axis;
    int32_t level;
    int16_t zoomx;
    int32_t kept;  // the level held to 0..1000
  };
  // Logarithmic axis: 2^level, 1 read as 0; linear: 100 a level; both
  // within 0..1000.
  const Case cases[] = {{2, 0, 0, 0},       {2, 1, 2, 1},       {2, 2, 4, 2},       {2, 9, 512, 9},
                        {2, 10, 1000, 10},  {2, 2000, 1000, 1000}, {2, -1, 0, 0},   {2, 1000, 1000, 1000},
                        {1, 0, 0, 0},       {1, 1, 100, 1},     {1, 9, 900, 9},     {1, 10, 1000, 10},
                        {1, 11, 1000, 11},  {1, -3, 0, 0},      {1, 1001, 1000, 1000}};
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << "axis " << k.axis << " level " << k.level);
    g.filterView.Freq_lin_vs_log = k.axis;
    g.mapping.zoomLevel = k.level;
    g.ApplyZoomLevel();
    EXPECT_EQ(g.filterView.Zoomx, k.zoomx);
    EXPECT_EQ(g.mapping.zoomLevel, k.kept);
  }
  // After zooming in with an anchor, the next mapping starts at it.
  for (int16_t axis : {1, 2}) {
    SCOPED_TRACE(axis);
    g.filterView.Freq_lin_vs_log = axis;
    g.mapping.zoomLevel = axis == 1 ? 5 : 8;
    g.ApplyZoomLevel();
    g.mapping.anchorBin = 40.0f;
    g.ComputeGraphMapping(nullptr);
    g.KeepGraphAnchor();
    g.ComputeGraphMapping(nullptr);
    EXPECT_NEAR(g.mapping.firstBin, 40.0f, 0.01f);
  }
}

TEST_F(GraphMappingTest, LevelsAndGainsMapIntoThePlot) {
  g.filterView.dB_lin_vs_log = 2;
  g.filterView.Zoomy = 490;  // the range fills the plot
  g.ComputeGraphMapping(nullptr);
  EXPECT_NEAR(g.LevelToY(1.0f, false), 20.0f, 0.05f);   // SpektrMax at the top
  EXPECT_NEAR(g.LevelToY(1e-6f, false), 420.0f, 0.05f);  // SpektrMin at the bottom
  EXPECT_FLOAT_EQ(g.LevelToY(0.0f, false), g.LevelToY(1.0f, false));
  EXPECT_FLOAT_EQ(g.LevelToY(-3.0f, false), g.LevelToY(1.0f, false));
  EXPECT_FLOAT_EQ(g.LevelToY(1e-12f, true), 420.0f);
  // A range whose logarithm is undefined maps to finite pixels.
  g.spektrMin = 0.0f;
  g.ComputeGraphMapping(nullptr);
  EXPECT_TRUE(std::isfinite(g.LevelToY(0.5f, false)));
  g.spektrMin = 1e-6f;
  // The 0 dB line moves at most 3 px so that a grid row meets the top edge.
  for (int16_t top : {12, 18, 24, 6}) {
    SCOPED_TRACE(top);
    g.filterView.Max_Range = top;
    g.filterView.Min_Range = -18;
    g.ComputeGainAxis(nullptr);
    const float computed = std::round(20.0f + top * 400.0f / (top + 18.0f));
    EXPECT_LE(std::fabs(g.mapping.zeroGainY - computed), 3.0f);
    EXPECT_NEAR(g.GainToY(0.0f), g.mapping.zeroGainY, 1e-4f);
  }
  // Where a grid row (every 80 px here) lies within 3 px of the top edge,
  // the 0 dB line moves by that much; else it stays where the range puts it.
  const struct {
    int16_t top, bottom;
    float zero;
  } snaps[] = {{28, -18, 260.0f}, {35, -24, 260.0f}, {37, -24, 260.0f}, {12, -18, 180.0f}, {18, -18, 220.0f}};
  for (const auto& c : snaps) {
    SCOPED_TRACE(::testing::Message() << c.top << " .. " << c.bottom << " dB");
    g.filterView.Max_Range = c.top;
    g.filterView.Min_Range = c.bottom;
    g.ComputeGainAxis(nullptr);
    EXPECT_FLOAT_EQ(g.mapping.zeroGainY, c.zero);
  }
  // An empty gain range is no axis.
  g.filterView.Max_Range = g.filterView.Min_Range = 0;
  g.ComputeGainAxis(nullptr);
  EXPECT_EQ(g.mapping.gainPixelsPerDb, 0.0f);
  // No axis either without divisions or with the top at 0 dB (nothing to
  // scale by): 0 dB at the top edge. One division, or a top of 1 dB, is an
  // axis of its own.
  const int32_t divisions = g.layout.gainDivisions;
  const struct {
    int16_t top, bottom;
    int32_t divisions;
    bool axis;
  } axes[] = {{0, -18, divisions, false}, {1, -18, divisions, true}, {-1, -18, divisions, true},
              {12, -18, 0, false},        {12, -18, 1, true},        {12, -18, -1, false},
              {12, 12, divisions, false}, {12, 11, divisions, true}};
  for (const auto& c : axes) {
    SCOPED_TRACE(::testing::Message() << c.top << " .. " << c.bottom << " dB in " << c.divisions);
    g.filterView.Max_Range = c.top;
    g.filterView.Min_Range = c.bottom;
    g.layout.gainDivisions = c.divisions;
    g.mapping.zeroGainY = -1.0f;
    g.ComputeGainAxis(nullptr);
    const float top = static_cast<float>(g.layout.workingRect.top);
    if (c.axis) {
      EXPECT_TRUE(std::isfinite(g.mapping.gainPixelsPerDb));
      EXPECT_NE(g.mapping.gainPixelsPerDb, 0.0f);
      EXPECT_FLOAT_EQ(g.mapping.gainPixelsPerDb,
                      (g.mapping.zeroGainY - top) / c.top * (1.0f + g.filterView.Zoomy_Filter * 0.001f));
    } else {
      EXPECT_EQ(g.mapping.gainPixelsPerDb, 0.0f);
      EXPECT_EQ(g.mapping.zeroGainY, top);
    }
  }
  g.layout.gainDivisions = divisions;
  // A rectangle without width maps nothing.
  g.layout.workingRect.right = g.layout.workingRect.left;
  g.ComputeGraphMapping(nullptr);
  EXPECT_FALSE(g.mapping.valid);
}

// The level read back at the pixel a level is drawn at is that level in
// dB below full scale (-120 for 1.0), on either level scale; the analysis
// label's level never goes below -120, and on the dB scale not below the
// level 1.0001.
TEST_F(GraphMappingTest, TheLevelAtAPixelIsTheLevelDrawnThere) {
  for (const int16_t scale : {1, 2}) {
    SCOPED_TRACE(scale == 1 ? "linear" : "dB");
    g.filterView.dB_lin_vs_log = scale;
    g.filterView.Zoomy = 490;
    g.ComputeGraphMapping(nullptr);
    for (const float level : {1e-5f, 0.001f, 0.25f, 0.5f, 1.0f}) {
      const float y = g.LevelToY(level, false);
      EXPECT_NEAR(g.LevelDbAtY(y), 20.0f * std::log10(level) - 120.0f, 0.01f) << level;
    }
  }
  g.filterView.dB_lin_vs_log = 1;
  g.ComputeGraphMapping(nullptr);
  const float bottom = static_cast<float>(g.layout.workingRect.bottom);
  EXPECT_EQ(AnalysisLevelDb(g, bottom + 1000.0f), -120.0f) << "below the plot";
  EXPECT_NEAR(AnalysisLevelDb(g, g.LevelToY(1000.0f, false)), -60.0f, 0.01f);
  g.filterView.dB_lin_vs_log = 2;
  g.ComputeGraphMapping(nullptr);
  EXPECT_NEAR(AnalysisLevelDb(g, bottom + 1000.0f), 1.0001f - 120.0f, 1e-4f);
  EXPECT_NEAR(AnalysisLevelDb(g, g.LevelToY(1000.0f, false)), -60.0f, 0.01f);
  // Without a level scale there is no level: the floor.
  g.mapping.levelScalePx = 0.0f;
  EXPECT_EQ(g.LevelDbAtY(100.0f), -120.0f);
}

// Each label at its switch between decimals and whole numbers, one either
// side, and with its sign.
TEST(GraphLabels, EachLabelAroundItsSwitchAndWithItsSign) {
  char text[32];
  const struct {
    void (*format)(float, char*, int32_t);
    const char* name;
    float value;
    const char* want;
  } cases[] = {
      {FormatLevelLabel, "level", -99.9f, "-99.9"},  {FormatLevelLabel, "level", -100.0f, "-100"},
      {FormatLevelLabel, "level", -100.6f, "-100"},  {FormatLevelLabel, "level", -12.3f, "-12.3"},
      {FormatLevelLabel, "level", 6.1f, "6.1"},      {FormatGainLabel, "gain", -10.0f, "-10"},
      {FormatGainLabel, "gain", -9.9f, "-9.9"},      {FormatGainLabel, "gain", -10.7f, "-10"},
      {FormatGainLabel, "gain", 9.9f, "9.9"},        {FormatGainLabel, "gain", 10.0f, "10"},
      {FormatGainLabel, "gain", 10.7f, "10"},        {FormatGainLabel, "gain", -0.4f, "-0.4"},
      {FormatGainLabel, "gain", 0.0f, "0.0"},        {FormatAnalysisLevelLabel, "analysis", -10.0f, "-10"},
      {FormatAnalysisLevelLabel, "analysis", -9.9f, "-9.9"}, {FormatAnalysisLevelLabel, "analysis", -10.6f, "-10"},
      {FormatAnalysisLevelLabel, "analysis", -118.0f, "-118"}, {FormatAnalysisLevelLabel, "analysis", 3.0f, "3.0"},
  };
  for (const auto& c : cases) {
    c.format(c.value, text, sizeof text);
    EXPECT_STREQ(text, c.want) << c.name << " " << c.value;
  }
  const struct {
    void (*format)(double, char*, int32_t);
    const char* name;
    double hz;
    const char* want;
  } hz[] = {
      {FormatHzLabel, "Hz", 999.9, "999.9"},    {FormatHzLabel, "Hz", 1000.4, "1000"},   {FormatHzLabel, "Hz", 0.5, "0.5"},
      {FormatKHzLabel, "kHz", 999.9, "1.00"},   {FormatKHzLabel, "kHz", 1000.0, "1.0"},  {FormatKHzLabel, "kHz", 440.0, "0.44"},
      {FormatKHzLabel, "kHz", 22050.0, "22.1"}, {FormatKHzLabel, "kHz", 0.0, "0"},
  };
  for (const auto& c : hz) {
    c.format(c.hz, text, sizeof text);
    EXPECT_STREQ(text, c.want) << c.name << " " << c.hz;
  }
}

TEST(GraphLabels, NotesAndNumbers) {
  char text[32];
  const struct {
    int32_t s;
    const char* name;
  } notes[] = {{-69, "C0"}, {-68, "C0#"}, {-60, "A0"}, {0, "A5"}, {3, "C6"}, {72, "A11"}, {73, ""}, {-70, "  "}, {-87, "  "}, {-88, ""}};
  for (const auto& n : notes) {
    NoteName(n.s, text);
    EXPECT_STREQ(text, n.name) << n.s;
  }
  const struct {
    double hz;
    const char* text;
  } hz[] = {{0.0, "0"}, {1000.0, "1000"}, {999.97, "1000.0"}, {440.0, "440.0"}, {22050.0, "22050"}};
  for (const auto& h : hz) {
    FormatHzLabel(h.hz, text, sizeof text);
    EXPECT_STREQ(text, h.text) << h.hz;
  }
  FormatLevelLabel(-100.0f, text, sizeof text);
  EXPECT_STREQ(text, "-100");
  FormatLevelLabel(-99.96f, text, sizeof text);
  EXPECT_STREQ(text, "-100.0");
  FormatGainLabel(-9.5f, text, sizeof text);
  EXPECT_STREQ(text, "-9.5");
  FormatGainLabel(12.5f, text, sizeof text);
  EXPECT_STREQ(text, "12");
  FormatKHzLabel(999.0, text, sizeof text);
  EXPECT_STREQ(text, "1.00");
  FormatKHzLabel(12500.0, text, sizeof text);
  EXPECT_STREQ(text, "12.5");
  FormatKHzLabel(0.0, text, sizeof text);
  EXPECT_STREQ(text, "0");
}

}  // namespace
