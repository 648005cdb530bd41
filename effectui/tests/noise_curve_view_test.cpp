// The denoiser display's graph as the FFT interface paints it into the
// display's device context (an off-screen surface here), pixel by pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

// Before Qt, whose "slots" keyword would clash with the records' field.
#include "effects/dsp/dsp_engine.h"
#include "effects/dsp/fft_interface.h"

#include <QImage>
#include "effects/framework/audio_effect.h"
#include "effectui/graphs/noise_curve_view.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/gdi/gdi_constants.h"
#include "platform/ui/gdi/surface.h"

namespace {

constexpr COLORREF kYellow = RGB(255, 255, 0), kCyan = RGB(0, 255, 255);
constexpr uint32_t kGround = 0xFF808080u;

COLORREF At(const QImage& img, int x, int y) {
  const uint32_t p = reinterpret_cast<const uint32_t*>(img.constScanLine(y))[x];
  return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

int Count(const QImage& img, COLORREF c, int y0 = 0, int y1 = 1 << 20) {
  int n = 0;
  for (int y = std::max(0, y0); y < std::min(img.height(), y1); ++y)
    for (int x = 0; x < img.width(); ++x) n += At(img, x, y) == c;
  return n;
}

// The denoiser's level range and amplification factor, as the compound's
// denoiser member declares them.
struct Denoiser : CAudioEffect {
  Denoiser() {
    AddParameter(0, "ampfaktor", 0.0f, 100.0f, 0.5f, 0);
    AddParameter(50, "SpektrMin", 0.0f, 1.0e6f, 0.0f, 0);
    AddParameter(51, "SpektrMax", 0.0f, 1.0e6f, 100000.0f, 0);
  }
  void SetFactor(float f) { SetParameterValueById(0, f); }
};

class DenoiserGraphTest : public ::testing::Test {
 protected:
  static constexpr int L = 40, T = 20, R = 440, B = 200;
  CAECFFTInterface iface;
  CDSPEngine* engine = iface.Engine();
  Denoiser denoiser;
  std::vector<float> out;
  QImage img{460, 280, QImage::Format_RGB32};
  HDC dc = nullptr;
  float* analysed = nullptr;
  GraphRect32 rect{L, T, R, B};

  void SetUp() override {
    InstallDenoiserGraphPainter();
    ASSERT_NE(engine, nullptr);
    ASSERT_NE(engine->Settings(), nullptr);
    const int32_t n = engine->FFTLength();
    DenoiserValues& d = engine->Settings()->denoiser;
    ASSERT_TRUE(d.analysis.Ensure(n + 2));
    analysed = d.analysis.data;
    iface.BindEffectByName("Denoiser", &denoiser);
    out.resize(static_cast<size_t>(n / 2 + 2));
    for (int i = 0; i <= n / 2 + 1; ++i) {
      analysed[i] = 20000.0f * std::pow(10.0f, -2.0f * i / (n / 2)) + 30.0f;
      out[static_cast<size_t>(i)] = analysed[i] * 0.05f;
    }
    SpectrumGraph& g = engine->Graph();
    for (int s : {kGraphIn1, kGraphIn2, kGraphIn3}) g.layout.colours[s] = kYellow;
    for (int s : {kGraphOut1, kGraphOut2, kGraphOut3}) g.layout.colours[s] = kCyan;
    g.info.outStatic = out.data();
    SpectrumViewSettings& v = g.denoiserView;
    v.Edit_Mode = 3;
    v.Number_Figures = 2;  // In and Out
    v.Drawmode = 1;
    v.dB_lin_vs_log = 2;
    v.Freq_lin_vs_log = 2;
    img.fill(kGround);
    dc = CreateSurfaceDC(&img, POINT{0, 0}, nullptr);
    ASSERT_NE(dc, nullptr);
  }
  void TearDown() override { ReleaseSurfaceDC(dc); }
  QImage Paint() {
    img.fill(kGround);
    iface.DrawNoiseGraph(dc, &rect);
    return img.copy();
  }
};

TEST_F(DenoiserGraphTest, ZoomAndScrollNeverChangeWhatIsDrawn) {
  SpectrumViewSettings& v = engine->Graph().denoiserView;
  for (int16_t axis : {1, 2}) {
    SCOPED_TRACE(axis);
    v.Freq_lin_vs_log = axis;
    v.Zoomx = 0;
    v.Scrollx = 0.0f;
    engine->Graph().mapping.zoomLevel = 0;
    const QImage reference = Paint();
    EXPECT_EQ(v.Zoomx, 2);  // a Zoomx of 0 is written back
    ASSERT_GT(Count(reference, kYellow, T, B + 1), R - L);
    struct Case {
      int16_t zoomx;
      float scrollx;
      int32_t zoomLevel;
    } cases[] = {{1000, 0, 0}, {500, 700, 0}, {1, 1000, 10}, {300, 20, 1}};
    for (const Case& c : cases) {
      v.Zoomx = c.zoomx;
      v.Scrollx = c.scrollx;
      engine->Graph().mapping.zoomLevel = c.zoomLevel;
      EXPECT_TRUE(Paint() == reference) << c.zoomx << " " << c.scrollx << " " << c.zoomLevel;
    }
  }
  // With a zoom level the anchor is the first bin shown.
  EXPECT_EQ(engine->Graph().mapping.anchorBin, engine->Graph().mapping.firstBin);
}

TEST_F(DenoiserGraphTest, TheAmplificationFactorDecidesTheCurvesAndTheirLegends) {
  struct Case {
    float factor;
    int16_t mode;
    bool in, out;
    int inLegendRow;  // 0: none
    bool outLegend;
  } cases[] = {
      {0.5f, 1, true, true, B + 48, true},
      {0.999f, 1, true, true, B + 48, true},
      {1.0f, 1, true, false, B + 62, false},
      {5.0f, 1, true, false, B + 62, false},
      // Sets 2 and 3 draw their own buffers and no legend (none are given
      // here for set 3's Out, so only set 2 draws both).
      {0.5f, 2, true, true, 0, false},
  };
  SpectrumInfo& info = engine->Graph().info;
  info.inStart = analysed;
  info.outStart = out.data();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.factor << " set " << c.mode);
    denoiser.SetFactor(c.factor);
    engine->Graph().denoiserView.Mode = c.mode;
    const QImage p = Paint();
    EXPECT_EQ(Count(p, kYellow, T, B + 1) > 0, c.in);
    EXPECT_EQ(Count(p, kCyan, T, B + 1) > 0, c.out);
    for (int row : {B + 48, B + 62}) {
      const COLORREF want = row == c.inLegendRow ? kYellow : row == B + 62 && c.outLegend ? kCyan : At(p, 0, 0);
      for (int x = L - 18; x < L + 50; ++x) ASSERT_EQ(At(p, x, row), want) << "row " << row << " x " << x;
    }
    // Nothing else below the plot.
    EXPECT_EQ(Count(p, kYellow, B + 1, B + 48) + Count(p, kCyan, B + 1, B + 48), 0);
  }
}

TEST_F(DenoiserGraphTest, LevelsMapOnTheDecibelScaleAndStayInsideThePlot) {
  SpectrumGraph& g = engine->Graph();
  Paint();
  // y = B - (B - T) (790/800) (20 log10 v - Lmin) / (Lmax - Lmin).
  const double lmin = 20.0 * std::log10(0.0 + 2.0), lmax = 20.0 * std::log10(20.0 * (100000.0 + 1.0));
  for (float v : {3.0f, 100.0f, 5000.0f, 1.0e6f}) {
    const double want = B - (B - T) * (790.0 / 800.0) * (20.0 * std::log10(v) - lmin) / (lmax - lmin);
    EXPECT_NEAR(g.DenoiserLevelToY(v), std::clamp(want, double(T), double(B)), 0.01) << v;
  }
  EXPECT_EQ(g.DenoiserLevelToY(1.0e30f), T);
  EXPECT_EQ(g.DenoiserLevelToY(-5.0f), g.DenoiserLevelToY(1.0f));  // taken as 1
  EXPECT_EQ(g.DenoiserLevelToY(std::nanf("")), g.DenoiserLevelToY(1.0f));
  // A linear axis: B - (v - (SpektrMin + 2)) (B - T) 500 / (20 SpektrMax) / 501.
  g.denoiserView.dB_lin_vs_log = 1;
  g.ComputeDenoiserMapping();
  EXPECT_NEAR(g.DenoiserLevelToY(1.0e6f), B - (1.0e6 - 2.0) * (B - T) * 500.0 / 2.0e6 / 501.0, 0.01);
  g.denoiserView.dB_lin_vs_log = 2;

  // Levels far beyond both ends are drawn on the plot's edges, never past
  // them; the buffers themselves are left as they are.
  for (int i = 0; i < engine->FFTLength() / 2 + 2; ++i) analysed[i] = (i / 64) % 2 == 0 ? 1.0e30f : 0.0f;
  denoiser.SetFactor(1.0f);
  const QImage p = Paint();
  EXPECT_EQ(analysed[0], 1.0e30f);
  EXPECT_EQ(analysed[64], 0.0f);
  EXPECT_EQ(Count(p, kYellow, 0, T), 0);
  EXPECT_EQ(Count(p, kYellow, B + 1, B + 62), 0);
  EXPECT_GT(Count(p, kYellow, T, T + 1), 0);
}

TEST_F(DenoiserGraphTest, DrawModesGiveLinesOrBarsFromTheBottom) {
  SpectrumViewSettings& v = engine->Graph().denoiserView;
  denoiser.SetFactor(1.0f);
  v.Freq_lin_vs_log = 1;
  // Lines: every column of the plot has the curve (the last bin ends a
  // column short of the right edge), which falls from left to right.
  v.Drawmode = 1;
  QImage p = Paint();
  auto topOf = [&](const QImage& im, int x) {
    for (int y = T; y <= B; ++y)
      if (At(im, x, y) == kYellow) return y;
    return -1;
  };
  for (int x = L; x < R - 1; ++x) ASSERT_GE(topOf(p, x), 0) << x;
  EXPECT_LT(topOf(p, L + 5), topOf(p, R - 5));
  // Bars: a drawn column is filled from its level down to the bottom.
  v.Drawmode = 2;
  p = Paint();
  int bars = 0;
  for (int x = L; x <= R; ++x) {
    const int top = topOf(p, x);
    if (top < 0) continue;
    ++bars;
    for (int y = top; y <= B - 1; ++y) ASSERT_EQ(At(p, x, y), kYellow) << x << "," << y;
  }
  EXPECT_GT(bars, (R - L) / 2);
}

// Every pass draws the whole graph again. On a context that draws by
// exclusive or, an even number of passes gives the ground back and an odd
// number the picture of one pass.
TEST_F(DenoiserGraphTest, EachPassDrawsTheCurvesAndLegendsOnceMore) {
  denoiser.SetFactor(0.5f);  // both curves and both legends
  Paint();                   // the rectangle, as the display hands it over
  img.fill(kGround);
  const QImage ground = img.copy();
  (void)SetROP2(dc, R2_XORPEN);
  auto paintPasses = [&](int passes) {
    img.fill(kGround);
    PaintDenoiserGraph(engine, L, R, dc, engine->FFTLength(), passes);
    return img.copy();
  };
  const QImage one = paintPasses(1);
  ASSERT_FALSE(one == ground);
  struct Case {
    int passes;
    bool likeOne;  // else the ground
  } cases[] = {{0, false}, {1, true}, {2, false}, {3, true}, {4, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.passes);
    EXPECT_TRUE(paintPasses(c.passes) == (c.likeOne ? one : ground));
  }
  (void)SetROP2(dc, R2_COPYPEN);
}

TEST_F(DenoiserGraphTest, APaintNeedsContextAndRectangleAndGivesTheContextBack) {
  Paint();
  const QImage before = img.copy();
  img.fill(kGround);
  iface.DrawNoiseGraph(nullptr, &rect);
  iface.DrawNoiseGraph(dc, nullptr);
  EXPECT_EQ(Count(img, kYellow) + Count(img, kCyan), 0);
  // The brush and pen of the display's context come back after the paint.
  HGDIOBJ pen = GetCurrentObject(dc, OBJ_PEN), brush = GetCurrentObject(dc, OBJ_BRUSH);
  iface.DrawNoiseGraph(dc, &rect);
  EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), pen);
  EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), brush);
  EXPECT_TRUE(img == before);
  // Only the low 16 bits of each edge count.
  GraphRect32 wide{L + 0x10000, T + 0x20000, R + 0x30000, B + 0x10000};
  iface.DrawNoiseGraph(dc, &wide);
  const GraphRect& w = engine->Graph().layout.workingRect;
  EXPECT_EQ(w.left, L);
  EXPECT_EQ(w.top, T);
  EXPECT_EQ(w.right, R);
  EXPECT_EQ(w.bottom, B);
  // The tools of a paint are made afresh from the layout and freed again:
  // only null handles are filled, and freeing leaves none behind.
  GraphTools tools;
  HGDIOBJ own = reinterpret_cast<HGDIOBJ>(CreatePen(PS_SOLID, 1, RGB(1, 2, 3)));
  tools.handles[GraphTools::kIn1] = own;
  CreateDenoiserGraphTools(&tools, engine);
  EXPECT_EQ(tools.handles[GraphTools::kIn1], own);
  EXPECT_NE(tools.handles[GraphTools::kOut3], nullptr);
  EXPECT_NE(tools.handles[GraphTools::kMarginBrush], nullptr);
  EXPECT_EQ(tools.handles[GraphTools::kExtraFilter], nullptr);
  EXPECT_EQ(tools.handles[GraphTools::kFont], nullptr);
  FreeDenoiserGraphTools(&tools);
  for (HGDIOBJ h : tools.handles) EXPECT_EQ(h, nullptr);
}

// Rectangles a display can hand over while it is being laid out or shrunk
// to nothing: no width, turned round, no height, one column. None draws a
// curve outside its columns (the legends have rows of their own) or reads past the
// spectra; a rectangle without width or turned round draws no curve.
TEST_F(DenoiserGraphTest, DegenerateRectanglesDrawNoCurveOutsideTheirColumns) {
  struct Case {
    GraphRect32 r;
    bool curve;  // whether a curve may be drawn at all
  } cases[] = {
      {{L, T, L, B}, false},     {{R, T, L, B}, false}, {{L, T, R, T}, true},
      {{L, B, R, T}, true},      {{L, T, L + 1, B}, true}, {{L, T, R, T + 1}, true},
  };
  for (const int linear : {1, 2}) {
    engine->Graph().denoiserView.Freq_lin_vs_log = linear;
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "scale " << linear << " rect " << c.r.left << "," << c.r.top << ","
                                      << c.r.right << "," << c.r.bottom);
      rect = c.r;
      const QImage img = Paint();
      const int top = std::min(c.r.top, c.r.bottom), bottom = std::max(c.r.top, c.r.bottom);
      int inside = 0, outside = 0;
      for (int y = 0; y < std::min(img.height(), bottom + 40); ++y)
        for (int x = 0; x < img.width(); ++x) {
          const COLORREF p = At(img, x, y);
          if (p != kYellow && p != kCyan) continue;
          if (y == c.r.bottom + 48 || y == c.r.bottom + 62) continue;  // the legend rows
          const bool within = x >= c.r.left && x <= std::max(c.r.left, c.r.right) && y >= top && y <= bottom;
          (within ? inside : outside) += 1;
        }
      EXPECT_EQ(outside, 0);
      if (!c.curve) {
        EXPECT_EQ(inside, 0);
      }
    }
  }
}

}  // namespace

// A curve shorter than the view's bins (an analysis of another FFT size, a
// spectrum not filled yet) is drawn as far as its values go and never read
// past them (a vector of its own size, so the sanitizers see a stray read).
TEST_F(DenoiserGraphTest, ACurveShorterThanTheViewEndsWhereItsValuesEnd) {
  SpectrumGraph& g = engine->Graph();
  g.denoiserView.Resolution = 4096;
  g.layout.workingRect = GraphRect{L, T, R, B};
  g.ComputeDenoiserMapping();
  ASSERT_TRUE(g.mapping.valid);
  for (const int32_t values : {0, 1, 2, 10, 2049}) {
    SCOPED_TRACE(values);
    const std::vector<float> curve(static_cast<size_t>(values), 1000.0f);
    img.fill(kGround);
    SelectObject(dc, CreatePen(PS_SOLID, 1, kYellow));
    DrawDenoiserCurve(dc, &g, curve.empty() ? nullptr : curve.data(), values, L, R);
    const int drawn = Count(img, kYellow, T, B + 1);
    if (values <= 2) {  // the view starts at bin 1: no step before bin 2
      EXPECT_EQ(drawn, 0);
    } else {
      EXPECT_GT(drawn, 0);
    }
  }
}

// The rack display's drawing hook paints what the FFT interface paints,
// only with a target and a registered display; a display that is gone is
// not asked to repaint.
TEST_F(DenoiserGraphTest, TheRackHookPaintsOnlyWithATargetAndADisplay) {
  denoiser.SetFactor(0.5f);
  const QImage reference = Paint();
  ASSERT_GT(Count(reference, kYellow, T, B + 1), 0);
  const RECT r{L, T, R, B};
  // A stand-in for the display's window handle (the hook never draws into
  // it, only into the target).
  HWND display = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x5151));
  struct Case {
    const char* name;
    bool target, registered;
  } cases[] = {{"no target", false, true}, {"no display", true, false}, {"both", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetRackDenoiserDisplay(c.registered ? display : nullptr, c.registered ? &iface : nullptr);
    img.fill(kGround);
    DrawRackDenoiserGraph(c.target ? dc : nullptr, &r, nullptr);
    if (c.target && c.registered) {
      EXPECT_TRUE(img == reference);
    } else {
      EXPECT_EQ(Count(img, kYellow), 0);
    }
  }
  EXPECT_FALSE(InvalidateRackDenoiserGraph());  // not a window
  SetRackDenoiserDisplay(nullptr, nullptr);
  EXPECT_FALSE(InvalidateRackDenoiserGraph());
}
