// What the rack's modules draw: the denoiser's spectrogram columns and its
// colour map file, the parametric EQ's band-curve coordinates, the spectral
// simulation's mix text.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "effects/dsp/rack_displays.h"

namespace {

std::string WriteFile(const std::string& name, const std::string& text) {
  const std::string path = ::testing::TempDir() + name;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
  return path;
}

uint32_t Rgb(int r, int g, int b) { return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16; }

// Each module's display says for itself whether it is shown; the engine
// feeds the displays while any one of the three is.
TEST(RackDisplays, EachKindIsShownOnItsOwnAndAnyOneOfThemCounts) {
  const RackDisplayKind kinds[] = {kRackBrillianceDisplay, kRackDenoiserDisplay, kRackSpectrumDisplay};
  for (RackDisplayKind shown : kinds) {
    SCOPED_TRACE(static_cast<int>(shown));
    SetRackDisplayShown(shown, true);
    SetRackDisplayShown(static_cast<RackDisplayKind>(3), true);  // no such display: ignored
    SetRackDisplayShown(static_cast<RackDisplayKind>(-1), true);
    EXPECT_EQ(IsRackBrillianceDisplayShown(), shown == kRackBrillianceDisplay);
    EXPECT_EQ(IsRackDenoiserDisplayShown(), shown == kRackDenoiserDisplay);
    EXPECT_EQ(IsRackSpectrumDisplayShown(), shown == kRackSpectrumDisplay);
    EXPECT_TRUE(IsAnyRackDisplayShown());
    SetRackDisplayShown(shown, false);
    EXPECT_FALSE(IsAnyRackDisplayShown());
  }
}

TEST(ColourMapFile, OutsideValuesAreClampedAndOnly256LinesCount) {
  struct Case {
    const char* what;
    std::string text;
    int entry;
    uint32_t expected;
  };
  std::string long300;
  for (int i = 0; i < 300; ++i) long300 += "7 8 9\n";
  const Case cases[] = {
      {"plain", "1 2 3\n4 5 6\n", 1, Rgb(4, 5, 6)},
      {"out of range", "300 -5 99999999999999999999\n", 0, Rgb(255, 0, 255)},
      {"short line keeps grey", "1 2\n", 0, Rgb(0, 0, 0)},
      {"missing lines keep grey", "1 2 3\n", 200, Rgb(200, 200, 200)},
      {"300 lines: the last entry", long300, 255, Rgb(7, 8, 9)},
      {"an overlong line is one entry", std::string(1000, ' ') + "\n10 20 30\n", 1, Rgb(10, 20, 30)},
      {"no line end at the end", "1 2 3\n40 50 60", 1, Rgb(40, 50, 60)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    uint32_t colours[kColourMapEntries + 1];
    colours[kColourMapEntries] = 0xDEADBEEF;  // nothing is written past the table
    ASSERT_TRUE(ReadColourMapFile(WriteFile("map.pal", c.text).c_str(), colours));
    EXPECT_EQ(colours[c.entry], c.expected);
    EXPECT_EQ(colours[kColourMapEntries], 0xDEADBEEFu);
  }
  uint32_t colours[kColourMapEntries];
  EXPECT_FALSE(ReadColourMapFile((::testing::TempDir() + "none.pal").c_str(), colours));
  EXPECT_EQ(colours[17], Rgb(17, 17, 17));
}

// A picture of width x height in the layout of the module's 24-bit picture.
struct Picture {
  Picture(int w, int h) : stride(((w * 24 + 31) / 32) * 4), bits(size_t(stride) * h, 0xEE) {
    view = {bits.data(), w, h, stride};
  }
  const uint8_t* Pixel(int x, int row) const { return &bits[size_t(row) * stride + size_t(x) * 3]; }
  int stride;
  std::vector<uint8_t> bits;
  SpectrogramPicture view;
};

uint32_t grey[kColourMapEntries];
struct GreyInit {
  GreyInit() { FillGreyColourMap(grey); }
} greyInit;

TEST(DenoiserSpectrogram, EachRowAveragesElevenBinsEitherSideOfItsCentre) {
  // 100 rows over N = 1024 bins: w = 6, so bins i0 - 11 .. i0 + 11 count.
  EXPECT_EQ(SpectrogramHalfWidth(1024, 100), 6);
  Picture p(4, 100);
  std::vector<float> pairs(2048, 0.0f);
  pairs[2 * 512 + 1] = 12.0f;  // second level of bin 512
  pairs[2 * 512] = 12.0f;      // first level
  int32_t column = -1;
  ASSERT_TRUE(AddSpectrogramColumn(p.view, &column, pairs.data(), 2048, 2048, grey));
  EXPECT_EQ(column, 0);
  // Row 50 is centred on bin 512, counted twice among 24: mean 1, level
  // 280 log10 2 = 84; rows 49 (bin 501) and 51 (bin 522) reach it once.
  const struct {
    int row;
    int red, blueGreen;
  } rows[] = {{48, 0, 0}, {49, 76, 57}, {50, 84, 67}, {51, 76, 57}, {52, 0, 0}};
  // The first level's colour (blue and green) is lowered by a fifth of the
  // second's (red).
  for (const auto& r : rows) {
    SCOPED_TRACE(r.row);
    EXPECT_EQ(p.Pixel(0, r.row)[2], r.red);
    EXPECT_EQ(p.Pixel(0, r.row)[0], r.blueGreen);
    EXPECT_EQ(p.Pixel(0, r.row)[1], r.blueGreen);
  }
  // The first column cleared the rest of the picture.
  EXPECT_EQ(p.Pixel(1, 50)[2], 0);
  EXPECT_EQ(p.Pixel(3, 99)[0], 0);
}

TEST(DenoiserSpectrogram, AFullPictureScrollsOnePixelAndTheNewestIsRightmost) {
  Picture p(3, 8);
  // Uniform levels: every row of a column the same red.
  const float levels[] = {0.0f, 1.0f, 32.0f, 1024.0f};
  const int reds[] = {0, 84, 133, 195};
  int32_t column = -1;
  for (int i = 0; i < 4; ++i) {
    std::vector<float> pairs(256, 0.0f);
    for (int b = 0; b < 128; ++b) pairs[2 * b + 1] = levels[i];
    ASSERT_TRUE(AddSpectrogramColumn(p.view, &column, pairs.data(), 256, 256, grey));
    EXPECT_EQ(column, std::min(i, 2));
  }
  for (int x = 0; x < 3; ++x) {
    SCOPED_TRACE(x);
    EXPECT_EQ(p.Pixel(x, 0)[2], reds[x + 1]);
    EXPECT_EQ(p.Pixel(x, 7)[2], reds[x + 1]);
  }
}

TEST(DenoiserSpectrogram, AColumnThatDoesNotFitChangesNothing) {
  Picture p(2, 4);
  std::vector<float> pairs(64, 1.0f);
  const struct {
    const char* what;
    const float* pairs;
    int32_t values, fftSize;
  } cases[] = {{"no FFT size", pairs.data(), 64, 0},
               {"buffer short of the bins", pairs.data(), 63, 64},
               {"no buffer", nullptr, 64, 64}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    int32_t column = -1;
    EXPECT_FALSE(AddSpectrogramColumn(p.view, &column, c.pairs, c.values, c.fftSize, grey));
    EXPECT_EQ(column, -1);
    EXPECT_EQ(p.bits[0], 0xEE);
  }
}

TEST(ParEQCurve, BandValuesBecomePointsAndBack) {
  const ParEQCurveScale s = MakeParEQCurveScale(400, 44100);
  EXPECT_FLOAT_EQ(s.halfRate, 22050.0f);
  EXPECT_NEAR(s.binsPerHertz, 0.0929, 1e-4);
  // Mid1's default 1000 Hz lies at about 0.44 of the width.
  EXPECT_NEAR(ParEQPointX(s, 1000.0), (std::log10(102.88) - 1) / (std::log10(2048.0) - 1) * 400, 0.05);
  EXPECT_NEAR(ParEQPointX(s, 1000.0) / 400, 0.44, 0.005);
  EXPECT_NEAR(ParEQFrequencyAtX(s, ParEQPointX(s, 5000.0)), 5000.0, 0.01);
  const struct {
    double x, frequency;
  } edges[] = {{0.0, 10.0}, {-50.0, 10.0}, {400.0 * 1.2, 22050.0}};
  for (const auto& e : edges) EXPECT_NEAR(ParEQFrequencyAtX(s, e.x), e.frequency, 1e-3) << e.x;
  // +6 dB of volume puts a 0 dB band at 260, and back.
  EXPECT_DOUBLE_EQ(ParEQPointY(s, 0.0, 6.0), 260.0);
  EXPECT_DOUBLE_EQ(ParEQGainAtY(s, 260.0, 6.0), 0.0);
}

// Without a rate there are no bins: every frequency stands at the curve's
// left end rather than past any end.
TEST(ParEQCurve, AScaleWithoutARateHasNoBins) {
  for (const int32_t rate : {0, -44100}) {
    SCOPED_TRACE(rate);
    const ParEQCurveScale s = MakeParEQCurveScale(400, rate);
    EXPECT_EQ(s.binsPerHertz, 0.0f);
    EXPECT_DOUBLE_EQ(ParEQPointX(s, 1000.0), s.xOffset);
  }
}

TEST(ParEQCurve, PointValuesStandForQAndAreWrittenBackWhenClamped) {
  const struct {
    int32_t value;
    double q;
    int32_t shown;
  } cases[] = {{0, 0.1, 0}, {1200, 1.0, 1200}, {2400, 10.0, 2400}, {3000, 10.0, 2400}, {-600, 0.1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    int32_t shown = -1;
    EXPECT_NEAR(ParEQQualityOfValue(c.value, &shown), c.q, 1e-9);
    EXPECT_EQ(shown, c.shown);
  }
  EXPECT_EQ(ParEQPointValue(1.0), 1200);
  EXPECT_EQ(ParEQPointValue(10.0), 2400);
  // Band 2 is the Mid2 group (40), band 3 the High group (20).
  const int32_t ids[4][3] = {{10, 11, 12}, {30, 31, 32}, {40, 41, 42}, {20, 21, 22}};
  for (int b = 0; b < 4; ++b)
    for (int k = 0; k < 3; ++k) EXPECT_EQ(ParEQBandParameter(10 + k, b), ids[b][k]);
  EXPECT_EQ(ParEQBandParameter(11, 9), 11);
}

TEST(SpectralSimulationMix, PerCentOfTheMixParameter) {
  const struct {
    float mix;
    int percent;
  } cases[] = {{0.0f, 5}, {10.0f, 53}, {20.0f, 100}, {30.0f, 150}, {40.0f, 200}};
  for (const auto& c : cases) EXPECT_EQ(SpectralSimulationMixPercent(c.mix), c.percent) << c.mix;
}

}  // namespace
