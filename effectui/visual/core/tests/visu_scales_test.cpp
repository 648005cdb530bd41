// The scales, texts and bands the analyser windows draw from.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "effectui/visual/core/visu_scales.h"

namespace rx {
namespace {

TEST(VisuScales, DbScaleTicksTextsAndMapping) {
  struct Case {
    const char* what;
    bool horizontal, nonLinear, reference;
    int32_t maxDb, minDb;
    std::vector<int32_t> levels;  // empty: no scale
    std::vector<int32_t> positions;
    std::vector<std::string> texts;
  };
  // A vertical span of 0..100 pixels unless the case says otherwise.
  const Case cases[] = {
      {"max = min: no scale", false, false, false, -20, -20, {}, {}, {}},
      {"a range of billions of dB: no scale", false, false, false, 2147483647, -2147483647 - 1, {}, {}, {}},
      {"the same on the non-linear scale", false, true, false, 2147483647, -2147483647 - 1, {}, {}, {}},
      {"a maximum beyond the scale's levels: no scale", true, false, false, 1010, -60, {}, {}, {}},
      {"a maximum one past the top level: no scale", false, false, false, 1001, 981, {}, {}, {}},
      {"a minimum one past the bottom level: no scale", false, false, false, -981, -1001, {}, {}, {}},
      {"the top level itself", false, false, false, 1000, 980, {980, 990, 1000}, {0, 50, 100}, {"980", "990", "1000"}},
      {"the bottom level itself", false, false, false, -980, -1000, {-1000, -990, -980}, {0, 50, 100},
       {"-1000 dB", "-990 dB", "-980 dB"}},
      {"a range of one dB: its two ends", false, false, false, -19, -20, {-20, -19}, {0, 100}, {"-20 dB", "-19 dB"}},
      {"linear -60..0 in 10 dB", false, false, false, 0, -60, {-60, -50, -40, -30, -20, -10, 0},
       {0, 16, 33, 50, 66, 83, 100}, {"-60", "-50", "-40", "-30", "-20", "-10", "0 dB"}},
      {"a negative maximum is in dB everywhere, the last step the maximum", false, false, false, -6, -30,
       {-30, -20, -10, -6}, {0, 41, 83, 100}, {"-30 dB", "-20 dB", "-10 dB", "-6 dB"}},
      {"minimum -10: 2-dB steps", true, false, false, 0, -10, {-10, -8, -6, -4, -2, 0}, {0, 20, 40, 60, 80, 100},
       {"-10 dB", "-8 dB", "-6 dB", "-4 dB", "-2 dB", "0 dB"}},
      {"a reference level brackets 0 dB", false, false, true, 6, -10, {-10, -8, -6, -4, -2, 0, 2, 4, 6},
       {0, 12, 25, 37, 50, 62, 75, 87, 100}, {"-10", "-8", "-6", "-4", "-2", "[0 dB]", "2", "4", "6"}},
      {"non-linear from -10: 0 dB at 10 / (max + 10)", false, true, false, 6, -10, {-10, -8, -6, -4, -2, 0, 2, 4, 6},
       {0, 12, 25, 37, 50, 62, 75, 87, 100}, {"-10", "-8", "-6", "-4", "-2", "0 dB", "2", "4", "6"}},
      {"non-linear -30..0: 55 % below -10 dB", false, true, false, 0, -30, {-30, -25, -20, -15, -10, -8, -6, -4, -2, 0},
       {0, 13, 27, 41, 55, 64, 73, 82, 91, 100}, {"-30", "-25", "-20", "-15", "-10", "-8", "-6", "-4", "-2", "0 dB"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VisuDbScale scale;
    EXPECT_TRUE(scale.Build(c.horizontal, c.nonLinear, 0, 100, c.maxDb, c.minDb, c.reference));
    EXPECT_FALSE(scale.Build(c.horizontal, c.nonLinear, 0, 100, c.maxDb, c.minDb, c.reference)) << "same key";
    ASSERT_EQ(scale.Ticks().size(), c.levels.size());
    EXPECT_EQ(scale.Built(), !c.levels.empty());
    for (size_t i = 0; i < c.levels.size(); ++i) {
      const DbScaleTick& t = scale.Ticks()[i];
      EXPECT_EQ(t.level, c.levels[i]) << i;
      EXPECT_EQ(t.position, c.positions[i]) << i;
      const bool inside = t.level > c.minDb && t.level < c.maxDb;
      EXPECT_EQ((t.flags & kDbTickLine) != 0, inside) << i;
      if ((t.flags & kDbTickText) != 0) {
        EXPECT_EQ(t.text, c.texts[i]) << i;
      }
    }
    if (c.levels.empty()) {
      EXPECT_EQ(scale.DbToPixel(-3.0, 7, false), 7) << "levels map to the fallback";
    } else {
      EXPECT_EQ(scale.DbToPixel(c.minDb - 20.0, -1, false), 0) << "below the first tick";
      EXPECT_EQ(scale.DbToPixel(c.maxDb + 3.0, -1, false), 100) << "above the last";
    }
  }
  // Texts only on the text steps of the lower part, on the first and last.
  VisuDbScale lower;
  (void)lower.Build(false, true, 0, 100, 0, -30, false);
  EXPECT_EQ(lower.Ticks()[1].flags & kDbTickText, 0u) << "-25 dB has a tick but no text";
  // A spectrum above +10 dB gives the fallback; between ticks the pixels
  // are interpolated.
  VisuDbScale spectrum;
  (void)spectrum.Build(false, false, 10, 110, 20, -60, false);
  EXPECT_EQ(spectrum.DbToPixel(12.0, -5, true), -5);
  EXPECT_EQ(spectrum.DbToPixel(12.0, -5, false), 97 + 2) << "between the ticks of 10 and 20 dB";
  EXPECT_EQ(spectrum.DbToPixel(-55.0, -5, true), 10 + 6);
  // At +10 dB itself a spectrum still maps; a level on a tick maps to it.
  EXPECT_EQ(spectrum.DbToPixel(10.0, -5, true), 10 + 87);
  EXPECT_EQ(spectrum.DbToPixel(-50.0, -5, true), 10 + 12);
  EXPECT_EQ(spectrum.DbToPixel(-60.0, -5, true), 10);
}

TEST(VisuScales, ValueBoxTexts) {
  EXPECT_EQ(MeterValueText(1.0f), " 0.0");
  EXPECT_EQ(MeterValueText(0.5f), "-6.0");
  EXPECT_EQ(MeterValueText(0.0f), "");
  EXPECT_EQ(MeterValueText(-1.0f), "");
  EXPECT_EQ(MeterRmsText(0.0000005f), "  ---  ");
  EXPECT_EQ(MeterRmsText(1.5f), "  ---  ") << "above full scale";
  EXPECT_EQ(MeterRmsText(0.1f), "-20.0");
  EXPECT_EQ(MeterRmsText(0.000001f), "  ---  ") << "the floor itself";
  EXPECT_EQ(MeterRmsText(0.0000011f), "-119.2");
  EXPECT_EQ(MeterRmsText(1.0f), " 0.0") << "full scale itself";
  struct Over {
    int32_t count;
    bool horizontal;
    const char* text;
  } overs[] = {{0, true, "8"}, {9, true, "8"}, {10, true, "88"}, {999, true, "888"}, {1000, true, "***"},
               {1000, false, "8888"}, {123456, false, "88888"}};
  for (const Over& o : overs) EXPECT_EQ(OverCountTemplate(o.count, o.horizontal), o.text) << o.count;
  EXPECT_EQ(ReferenceText(3.0f, true), "      [Ref.: +3.0 dB]");
  EXPECT_EQ(ReferenceText(-1.5f, false), "[Ref.: -1.5 dB]");
  // The reference carries its sign in both forms, beside the RMS line or alone.
  const struct {
    float db;
    bool afterRms;
    const char* text;
  } references[] = {{3.0f, false, "[Ref.: +3.0 dB]"},         {-3.0f, true, "      [Ref.: -3.0 dB]"},
                    {0.5f, false, "[Ref.: +0.5 dB]"},         {-12.5f, false, "[Ref.: -12.5 dB]"},
                    {12.0f, true, "      [Ref.: +12.0 dB]"}};
  for (const auto& r : references) EXPECT_EQ(ReferenceText(r.db, r.afterRms), r.text) << r.db << " " << r.afterRms;
  EXPECT_EQ(RmsLine({0.1f, 0.0f}, 0.0f), "RMS: -20.0,   ---  ");
  EXPECT_EQ(RmsLine({1.0f}, 3.0f), "RMS:  0.0      [Ref.: +3.0 dB]");
}

// The upright meter's box: "RMS" and one line per band (the last band's
// too), then after an empty line the reference in two lines with its sign;
// band count + 4 lines with both, band count + 1 with RMS alone, 2 with the
// reference alone.
TEST(VisuScales, TheUprightMetersBoxLinesCarryEachBandAndTheSignedReference) {
  using Lines = std::vector<std::string>;
  const struct {
    std::vector<float> rms;
    bool showRms;
    float reference;
    Lines lines;
  } cases[] = {
      {{0.1f}, true, 0.0f, Lines{"RMS", "-20.0"}},
      {{0.1f, 1.0f, 0.0f}, true, 0.0f, Lines{"RMS", "-20.0", " 0.0", "  ---  "}},
      {{0.1f, 0.01f}, true, 3.0f, Lines{"RMS", "-20.0", "-40.0", "", "[Ref.", "+3.0]"}},
      {{0.1f, 0.01f}, true, -1.5f, Lines{"RMS", "-20.0", "-40.0", "", "[Ref.", "-1.5]"}},
      {{0.1f, 0.01f}, false, 3.0f, Lines{"[Ref.", "+3.0]"}},
      {{0.1f}, false, -12.5f, Lines{"[Ref.", "-12.5]"}},
      {{0.1f}, false, 0.5f, Lines{"[Ref.", "+0.5]"}},
      {{0.1f}, false, 0.0f, Lines{}},
      {{}, true, 0.0f, Lines{"RMS"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(UprightMeterBoxLines(c.rms, c.showRms, c.reference), c.lines)
        << c.rms.size() << " bands, RMS " << c.showRms << ", reference " << c.reference;
}

TEST(VisuScales, BandFrequencies) {
  // Exact spacing: a geometric series from 40 Hz, one step short of Nyquist.
  const std::vector<float> exact = ComputeBandFrequencies(32, 0x100000, 48000, 44100, 2048);
  ASSERT_EQ(exact.size(), 32u);
  const double r = std::pow(10.0, std::log10(22050.0 / 40) / 32);
  EXPECT_FLOAT_EQ(exact[0], 40.0f);
  for (size_t i = 1; i < exact.size(); ++i) EXPECT_NEAR(exact[i] / exact[i - 1], r, 1e-4) << i;
  EXPECT_NEAR(exact.back() * r, 22050.0, 0.1);
  // Without a project the plain series runs to 22000 Hz.
  const std::vector<float> plain = ComputeBandFrequencies(10, 0, 0, 44100, 2048);
  EXPECT_NEAR(plain.back() * std::pow(22000.0 / 40, 0.1), 22000.0, 0.5);
  EXPECT_TRUE(ComputeBandFrequencies(0, 0, 44100, 44100, 2048).empty());
  EXPECT_EQ(ComputeBandFrequencies(1, 0, 44100, 44100, 2048), std::vector<float>{40.0f}) << "one band";
  // Exact spacing without a window rate: Nyquist 22050 Hz.
  const std::vector<float> noWindowRate = ComputeBandFrequencies(4, 0x100000, 48000, 0, 2048);
  EXPECT_NEAR(noWindowRate.back() * std::pow(22050.0 / 40, 0.25), 22050.0, 0.5);
  // Bin-bounded: 20 bands on 256 points at 44100 (bins 172 Hz apart, the
  // first at 344 Hz) never stand closer than a bin, and still rise towards
  // the top.
  const std::vector<float> bounded = ComputeBandFrequencies(20, 0x200000, 44100, 44100, 256);
  EXPECT_NEAR(bounded[0], 2 * 44100.0f / 256, 0.01f) << "raised to the first bin above 40 Hz";
  for (size_t i = 1; i < bounded.size(); ++i) {
    EXPECT_GE(bounded[i] - bounded[i - 1], 44100.0f / 256 - 0.01f) << i;
    EXPECT_LE(bounded[i], 22050.0f) << i;
  }
  EXPECT_GT(bounded.back(), 15000.0f);
}

TEST(VisuScales, ZoomCaptionsAndTheOscillographsSamples) {
  EXPECT_TRUE(IsZoomRangeWideEnough(0.0, 1.0, 44100));
  EXPECT_FALSE(IsZoomRangeWideEnough(0.5, 0.502, 44100)) << "44 Hz";
  EXPECT_TRUE(IsZoomRangeWideEnough(0.5, 0.503, 44100)) << "66 Hz";
  EXPECT_FALSE(IsZoomRangeWideEnough(0.1, 0.1, 0));
  // 50 whole Hz are enough, 49 are not; each end counts in whole Hz.
  EXPECT_TRUE(IsZoomRangeWideEnough(0.0, 0.5, 200));
  EXPECT_FALSE(IsZoomRangeWideEnough(0.0, 0.49, 200));
  EXPECT_TRUE(IsZoomRangeWideEnough(0.005, 0.5, 200)) << "0.5 Hz counts as 0";
  EXPECT_FALSE(IsZoomRangeWideEnough(0.015, 0.5, 200)) << "1.5 Hz counts as 1";
  // The frequency labels' step at each end of its four widths.
  const struct {
    double hz;
    int32_t step;
  } steps[] = {{0, 1}, {22, 1}, {22.5, 10}, {220, 10}, {220.5, 100}, {2200, 100}, {2200.5, 1000}, {22050, 1000}};
  for (const auto& s : steps) EXPECT_EQ(FrequencyLabelStep(s.hz), s.step) << s.hz;
  EXPECT_EQ(OscillographSamplesFor(250, 200), 300);
  EXPECT_EQ(OscillographSamplesFor(200, 200), 0);
  EXPECT_EQ(OscillographSamplesFor(799, 800), 0);
  EXPECT_EQ(OscillographSamplesFor(801, 800), 900);
  struct Caption {
    int32_t group, track, pair;
    bool monitor;
    const char* text;
  } captions[] = {{2, 3, 1, true, "Peak meter (Record)"}, {1, -1, -1, false, "Peak meter (Master)"},
                  {1, -1, 1, false, "Peak meter (Out 3+4)"}, {1, 2, -1, true, "Peak meter (Monitor 3)"},
                  {1, 2, -1, false, "Peak meter (Track 3)"}, {1, 0, -1, false, "Peak meter (Track 1)"},
                  {1, -1, 0, false, "Peak meter (Out 1+2)"}, {1, 0, 0, true, "Peak meter (Monitor 1)"}};
  for (const Caption& c : captions)
    EXPECT_EQ(VisuCaptionText("Peak meter", c.group, c.track, c.pair, c.monitor), c.text);
}

}  // namespace
}  // namespace rx
