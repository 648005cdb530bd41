// The equaliser's response curve: the 4096-point pass's normalisation by
// filter type, the decibel conversion, and the layouts of the dialog's
// picture and the rack's view as the painter receives them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "effects/eq/eq_curve.h"
#include "effects/simple/equalizers.h"

namespace {

using rx::dsp::EqDesignBlock;
namespace eq = rx::eq;

EqDesignBlock OneBand(int32_t type, float frequency, float gain, float quality) {
  EqDesignBlock b{};
  b.count = 1;
  b.types[0] = type;
  b.records[0].frequency = frequency;
  b.records[0].gain = gain;
  b.records[0].bandwidth = rx::dsp::EqBandwidth(gain, frequency, quality);
  b.volume = 1.0f;
  return b;
}

std::vector<float> Curve(EqDesignBlock b, int rate = 44100) {
  std::vector<float> sum(eq::kCurveBins, 99.0f);
  EXPECT_TRUE(eq::ComputeEqCurve(&b, rate, sum.data()));
  return sum;
}

int BinOf(double hz, int rate = 44100) { return static_cast<int>(std::lround(hz * eq::kCurveFftLength / rate)); }

TEST(EqCurve, NormalisationByFilterType) {
  struct Case {
    const char* what;
    EqDesignBlock block;
    int bin;          // where the flat part is read
    double expected;  // dB
    double tolerance;
  };
  const Case cases[] = {
      // A peak below rate/8 is normalised by the bin next to the top, one
      // above it by DC: both read 0 dB far from their centre.
      {"peak 100 Hz, top", OneBand(rx::dsp::EQ_PEAK, 100, 9, 2), eq::kCurveValues - 1, 0.0, 1e-3},
      {"peak 100 Hz, 10 kHz", OneBand(rx::dsp::EQ_PEAK, 100, 9, 2), BinOf(10000), 0.0, 0.05},
      {"peak 8 kHz, DC", OneBand(rx::dsp::EQ_PEAK, 8000, 9, 2), 0, 0.0, 1e-3},
      {"peak 8 kHz, 200 Hz", OneBand(rx::dsp::EQ_PEAK, 8000, 9, 2), BinOf(200), 0.0, 0.05},
      {"tangent peak 1 kHz, top", OneBand(rx::dsp::EQ_PEAK_TAN, 1000, -6, 1), eq::kCurveValues - 1, 0.0, 1e-3},
      // The shelves and passes: 2.5 in place of 2.4414, about -0.2 dB.
      {"low shelf, top", OneBand(rx::dsp::EQ_LOW_SHELF, 200, 6, 1), BinOf(15000), -0.206, 0.03},
      {"high shelf, low end", OneBand(rx::dsp::EQ_HIGH_SHELF, 5000, 6, 1), BinOf(100), -0.206, 0.03},
      {"low pass, pass band", OneBand(rx::dsp::EQ_LOW_PASS, 10000, 0, 1), BinOf(200), -0.206, 0.03},
      {"high pass, pass band", OneBand(rx::dsp::EQ_HIGH_PASS, 100, 0, 1), BinOf(5000), -0.206, 0.03},
  };
  for (const Case& c : cases) {
    const std::vector<float> sum = Curve(c.block);
    EXPECT_NEAR(sum[c.bin], c.expected, c.tolerance) << c.what;
  }
  // The boost itself is where it was asked for.
  EXPECT_NEAR(Curve(OneBand(rx::dsp::EQ_PEAK, 1000, 6, 2))[BinOf(1000)], 6.0, 0.4);
  EXPECT_NEAR(Curve(OneBand(rx::dsp::EQ_LOW_SHELF, 200, 6, 1))[BinOf(20)], 6.0 - 0.206, 0.5);
  // Two bands add in dB.
  EqDesignBlock two = OneBand(rx::dsp::EQ_PEAK, 1000, 6, 2);
  two.count = 2;
  two.types[1] = rx::dsp::EQ_PEAK;
  two.records[1] = two.records[0];
  EXPECT_NEAR(Curve(two)[BinOf(1000)], 12.0, 0.8);
}

TEST(EqCurve, PassStoresItsNormalisationAsInputScale) {
  EqDesignBlock b = OneBand(rx::dsp::EQ_LOW_SHELF, 200, 6, 1);
  std::vector<float> sum(eq::kCurveBins);
  ASSERT_TRUE(eq::ComputeEqCurve(&b, 44100, sum.data()));
  EXPECT_FLOAT_EQ(b.records[0].inputScale, 10000.0f / (2.5f * 4096.0f));
  // A peak's factor makes its far response the unit level.
  EqDesignBlock p = OneBand(rx::dsp::EQ_PEAK, 100, 9, 2);
  ASSERT_TRUE(eq::ComputeEqCurve(&p, 44100, sum.data()));
  EXPECT_GT(p.records[0].inputScale, 0.0f);
  EXPECT_TRUE(std::isfinite(p.records[0].inputScale));
}

TEST(EqCurve, DecibelsNeverAskAndClampToTheFloor) {
  struct Case {
    float value, reference;
    float expected;
  };
  const Case cases[] = {
      {1.0f, 1.0f, 0.0f},
      {10.0f, 1.0f, 20.0f},
      {0.001f, 1.0f, -40.0f},          // below the floor: raised to 0.01
      {-5.0f, 1.0f, -40.0f},           // negative: the floor
      {NAN, 1.0f, -40.0f},             // not a number: the floor
      {1.0f, 0.0f, -40.0f},            // a ratio that is not finite: the floor's level
      {1.0f, -2.0f, -40.0f},           // a negative ratio: the floor's level, silently
  };
  for (const Case& c : cases) {
    float v = c.value;
    eq::ConvertToDecibels(&v, 1, c.reference, 0.01f);
    EXPECT_NEAR(v, c.expected, 1e-4f) << c.value << " / " << c.reference;
  }
}

TEST(EqCurve, MagnitudeRoutines) {
  // A cosine at bin 8 of 64 points: magnitude 0.5 there and ~0 elsewhere.
  constexpr int n = 64;
  auto make = [] {
    std::vector<float> b(n + 2, 0.0f);
    for (int i = 0; i < n; ++i) b[i] = static_cast<float>(std::cos(2.0 * M_PI * 8 * i / n));
    return b;
  };
  std::vector<float> a = make(), p = make(), r = make();
  ASSERT_TRUE(eq::SpectrumMagnitude(a.data(), n));
  ASSERT_TRUE(eq::SpectrumMagnitudePlain(p.data(), n));
  ASSERT_TRUE(eq::SpectrumMagnitudeRms(r.data(), n));
  EXPECT_NEAR(a[8], 0.5f, 1e-5f);
  EXPECT_NEAR(p[8], 0.5f, 1e-5f);
  EXPECT_NEAR(r[8], std::sqrt(32.0f * 32.0f / n), 1e-4f);
  EXPECT_NEAR(a[3], 0.0f, 1e-5f);
  EXPECT_EQ(a[n / 2 + 5], 0.0f);
  EXPECT_EQ(r[n - 1], 0.0f);
  std::vector<float> odd(50, 1.0f);
  EXPECT_FALSE(eq::SpectrumMagnitude(odd.data(), 48));
}

eq::EqPlotArea Area(int rate) {
  eq::EqPlotArea a;
  a.left = 10;
  a.top = 0;
  a.right = 515;
  a.bottom = 221;
  a.sampleRate = rate;
  return a;
}

TEST(EqCurve, DialogLayout) {
  auto d = std::make_unique<eq::EqCurveDrawing>();
  std::vector<float> flat(eq::kCurveValues, 0.0f);
  struct Case {
    const char* what;
    float displayDb;
    int expectedY;
  };
  // H = 221: the middle is 110; +6 dB lies 221 * 6 / 40 = 33 higher.
  const Case cases[] = {{"0 dB", 0.0f, 110}, {"volume +6 dB", 6.0f, 77}, {"volume -6 dB", -6.0f, 143}};
  for (const Case& c : cases) {
    eq::LayOutDialogCurve(Area(44100), flat.data(), eq::kCurveValues, 20.0f, c.displayDb, true, d.get());
    ASSERT_TRUE(d->hasCurve) << c.what;
    int drawn = 0;
    for (int j = 0; j < d->columnCount; ++j) {
      if (!d->columnDrawn[j]) continue;
      ++drawn;
      ASSERT_EQ(d->columnY[j], c.expectedY) << c.what << " column " << j;
    }
    EXPECT_GT(drawn, 400) << c.what;
  }
  // The memory DC's colours, seven frequency lines and eight level lines.
  EXPECT_EQ(d->gridColour, 65u | (92u << 8) | (137u << 16));
  EXPECT_EQ(d->curveColour, 255u | (23u << 8) | (23u << 16));
  EXPECT_EQ(d->lineCount, 15);
  EXPECT_STREQ(d->labels[0].text, "100 Hz");
  EXPECT_STREQ(d->labels[3].text, "  0");
  EXPECT_STREQ(d->labels[d->labelCount - 1].text, "-20");
  // Columns right of the area - 10 and up to its left coordinate stay undrawn.
  for (int j = 0; j < d->columnCount; ++j) {
    if (d->columnDrawn[j]) {
      ASSERT_TRUE(j > 10 && 10 + j < 505) << j;
    }
  }
  // The window's DC: the green colours.
  eq::LayOutDialogCurve(Area(44100), flat.data(), eq::kCurveValues, 20.0f, 0.0f, false, d.get());
  EXPECT_EQ(d->curveColour, 255u << 8);
  // Below 4096 Hz there is no whole hertz per bin: no frequency line.
  eq::LayOutDialogCurve(Area(4000), flat.data(), eq::kCurveValues, 20.0f, 0.0f, true, d.get());
  EXPECT_EQ(d->lineCount, 8);
  // A value beyond the range stays inside the area.
  std::vector<float> loud(eq::kCurveValues, 80.0f);
  eq::LayOutDialogCurve(Area(44100), loud.data(), eq::kCurveValues, 20.0f, 0.0f, true, d.get());
  for (int j = 0; j < d->columnCount; ++j) ASSERT_EQ(d->columnY[j], 0) << j;
}

TEST(EqCurve, ViewEndsAtItsColumnBuffer) {
  auto d = std::make_unique<eq::EqCurveDrawing>();
  std::vector<float> flat(eq::kCurveValues, 0.0f);
  struct Case {
    int width;
    int lastColumn;
  };
  // A view of 1000 pixels: the curve ends at column 697; a narrow one at
  // the last column before its width.
  for (const Case& c : {Case{1000, 697}, Case{400, 400}}) {
    eq::EqCurveView v;
    v.xScale = static_cast<float>(c.width / (std::log10(2048.0) - 1.0));
    eq::LayOutViewCurve(&v, c.width, 200, flat.data(), eq::kCurveValues, 20.0f, 0.0f, d.get());
    EXPECT_EQ(v.width, c.width);
    EXPECT_EQ(v.curveColour, 255u << 16);
    EXPECT_EQ(d->columnCount - 1, c.lastColumn) << c.width;
  }
  eq::EqCurveView grid;
  grid.noCurve = 1;
  eq::LayOutViewCurve(&grid, 600, 200, flat.data(), eq::kCurveValues, 20.0f, 0.0f, d.get());
  EXPECT_FALSE(d->hasCurve);
  EXPECT_EQ(d->lineCount, 14);
  EXPECT_STREQ(d->labels[3].text, "0 dB");
}

// The painter the user-interface layer installs, as a recorder.
struct Recorder {
  static inline int paints = 0;
  static inline std::vector<float> values;
  static inline void* window = nullptr;
  static inline void* dc = nullptr;
};

class EqCurveDrawn : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = eq::GetEqCurveHooks();
    eq::EqCurveHooks& h = eq::GetEqCurveHooks();
    h.clientSize = [](void*, int* w, int* hh) {
      *w = 698;
      *hh = 180;
      return true;
    };
    h.plotArea = [](void*, eq::EqPlotArea* a, bool) {
      *a = Area(0);
      return true;
    };
    h.paint = [](const eq::EqCurveDrawing& d, void* window, void* dc, void*) {
      ++Recorder::paints;
      Recorder::values.assign(d.values, d.values + d.valueCount);
      Recorder::window = window;
      Recorder::dc = dc;
    };
    Recorder::paints = 0;
  }
  void TearDown() override { eq::GetEqCurveHooks() = saved_; }
  eq::EqCurveHooks saved_;
};

TEST_F(EqCurveDrawn, TargetsOfTheDesign) {
  int window = 0, dc = 0;
  EqDesignBlock b = OneBand(rx::dsp::EQ_PEAK, 1000, 6, 2);
  // Neither window: design only.
  eq::DesignEqBlock(&b, nullptr, 44100, nullptr, nullptr);
  eq::EqCurveView noWindow;
  eq::DesignEqBlock(&b, nullptr, 44100, nullptr, &noWindow);
  EXPECT_EQ(Recorder::paints, 0);
  EXPECT_GT(b.records[0].inputScale, 0.0f);
  // The dialog's picture, through its paint DC.
  eq::DesignEqBlock(&b, &window, 44100, &dc, nullptr);
  EXPECT_EQ(Recorder::paints, 1);
  EXPECT_EQ(Recorder::window, &window);
  EXPECT_EQ(Recorder::dc, &dc);
  // A view with a window wins over the dialog.
  int viewWindow = 0;
  eq::EqCurveView v;
  v.window = &viewWindow;
  eq::DesignEqBlock(&b, &window, 44100, nullptr, &v);
  EXPECT_EQ(Recorder::paints, 2);
  EXPECT_EQ(Recorder::window, &viewWindow);
  EXPECT_EQ(v.width, 698);
  EXPECT_EQ(v.sampleRate, 44100);
  ASSERT_EQ(Recorder::values.size(), static_cast<size_t>(eq::kCurveValues));
  EXPECT_NEAR(Recorder::values[BinOf(1000)], 6.0f, 0.4f);
}

TEST_F(EqCurveDrawn, ParamEqGraphDrawsIntoTheView) {
  CParamEQ e;
  e.SetParameterValueById(30, 6.0f);
  e.SetParameterValueById(31, 1000.0f);
  e.SetParameterValueById(32, 2.0f);
  e.SetParameterValueById(0, 3.0f);
  int viewWindow = 0;
  eq::EqCurveView v;
  v.window = &viewWindow;
  void* record = &v;
  ASSERT_EQ(e.GetEngineObject(1, &record), 0);
  EXPECT_EQ(e.GetEngineObject(2, &record), -10);
  EXPECT_EQ(Recorder::paints, 1);
  ASSERT_EQ(Recorder::values.size(), static_cast<size_t>(eq::kCurveValues));
  EXPECT_NEAR(Recorder::values[BinOf(1000, v.sampleRate)], 6.0f, 0.5f);
  // Bands at 0 dB take no part: far from 1 kHz the curve is flat.
  EXPECT_NEAR(Recorder::values[BinOf(15000, v.sampleRate)], 0.0f, 0.3f);
  // Without a view window nothing is drawn.
  eq::EqCurveView none;
  record = &none;
  ASSERT_EQ(e.GetEngineObject(1, &record), 0);
  EXPECT_EQ(Recorder::paints, 1);
}

}  // namespace
