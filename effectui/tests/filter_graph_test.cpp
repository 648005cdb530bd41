// The FFT-filter graph and the band curve as they paint into an
// off-screen surface, pixel by pixel.
#include <gtest/gtest.h>

// Before Qt: its "slots" keyword would clash with the engine's records.
#include "effects/dsp/dsp_engine.h"

#include <QImage>
#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "effectui/graphs/band_curve.h"
#include "effectui/graphs/filter_graph.h"
#include "guikit/framework/toolkit_state.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/gdi/surface.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/win/winapi.h"

namespace {

constexpr COLORREF kYellow = RGB(255, 255, 0), kCyan = RGB(0, 255, 255), kRed = RGB(255, 0, 0);

COLORREF At(const QImage& img, int x, int y) {
  const uint32_t p = reinterpret_cast<const uint32_t*>(img.constScanLine(y))[x];
  return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

int Count(const QImage& img, COLORREF c, int x0 = 0, int x1 = 1 << 20) {
  int n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = std::max(0, x0); x < std::min(img.width(), x1); ++x) n += At(img, x, y) == c;
  return n;
}

class FilterGraphTest : public ::testing::Test {
 protected:
  static constexpr int N = 256;
  SpectrumGraph g;
  GraphTools tools;
  std::vector<float> in, out, filter;
  QImage img{460, 260, QImage::Format_RGB32};
  HDC dc = nullptr;

  void SetUp() override {
    g.info.fftSize = N;
    g.layout.workingRect = {40, 20, 440, 240};
    g.layout.homeRect = g.layout.workingRect;
    g.spektrMin = 1e-6f;
    g.spektrMax = 1.0f;
    g.filterView.Freq_lin_vs_log = 1;
    g.filterView.dB_lin_vs_log = 2;
    g.filterView.Zoomy = 490;
    g.filterView.Max_Range = 12;
    g.filterView.Min_Range = -12;
    g.filterView.Number_Figures = 3;
    g.filterView.Edit_Mode = 2;
    g.layout.colours[kGraphBackground] = RGB(0, 0, 0);
    g.layout.colours[kGraphGrid] = RGB(0, 128, 0);
    for (int s : {kGraphIn1, kGraphIn2, kGraphIn3}) g.layout.colours[s] = kYellow;
    for (int s : {kGraphOut1, kGraphOut2, kGraphOut3}) g.layout.colours[s] = kCyan;
    for (int s : {kGraphFilter1, kGraphFilter2, kGraphFilter3}) g.layout.colours[s] = kRed;
    MakeGraphTools(g.layout, &tools);
    for (int i = 0; i <= N / 2; ++i) {
      in.push_back(0.5f * std::pow(10.0f, -3.0f * i / (N / 2)));
      out.push_back(0.05f * std::pow(10.0f, -3.0f * i / (N / 2)));
      filter.push_back(std::pow(10.0f, (6.0f * std::sin(i * 0.1f)) / 20.0f));
    }
    img.fill(0xFF808080u);
    dc = CreateSurfaceDC(&img, POINT{0, 0}, nullptr);
    ASSERT_NE(dc, nullptr);
  }
  void TearDown() override {
    FreeGraphObjects(&tools);
    ReleaseSurfaceDC(dc);
  }
  bool Paint(int x0, int x1) {
    return PaintFilterGraph(dc, &g, &tools, GraphCurves{in.data(), out.data(), filter.data(), nullptr}, x0, x1);
  }
};

TEST_F(FilterGraphTest, APartialRepaintChangesOnlyItsColumns) {
  ASSERT_TRUE(Paint(40, 440));
  const QImage before = img.copy();
  for (float& v : filter) v *= 0.5f;
  for (float& v : in) v *= 0.1f;
  ASSERT_TRUE(Paint(200, 260));
  int changedInside = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const bool same = At(img, x, y) == At(before, x, y);
      if (x < 200 || x > 260)
        ASSERT_TRUE(same) << x << "," << y;
      else
        changedInside += !same;
    }
  EXPECT_GT(changedInside, 10);
  // The mapping is back in window coordinates for the mouse.
  EXPECT_NEAR(g.BinToX(g.mapping.firstBin), 40.0f, 1e-3f);
}

TEST_F(FilterGraphTest, TheShownCurvesFollowFiguresAndEditMode) {
  struct Case {
    int16_t figures, mode;
    bool in, out, filter;
  } cases[] = {{1, 1, true, false, false}, {3, 1, true, false, false}, {1, 2, false, false, true},
               {2, 2, false, true, true},  {3, 2, true, true, true},   {1, 3, false, true, false},
               {2, 3, true, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.figures << "/" << c.mode);
    g.filterView.Number_Figures = c.figures;
    g.filterView.Edit_Mode = c.mode;
    img.fill(0xFF808080u);
    ASSERT_TRUE(Paint(40, 440));
    EXPECT_EQ(Count(img, kYellow) > 0, c.in);
    EXPECT_EQ(Count(img, kCyan) > 0, c.out);
    EXPECT_EQ(Count(img, kRed, 40, 441) > 0, c.filter);  // in the plot: the gain labels are red too
  }
}

// The frequency labels over the plot take the text colour the dialog set
// on the target, whatever it is.
TEST_F(FilterGraphTest, TheFrequencyLabelsTakeTheTargetsTextColour) {
  const COLORREF magenta = RGB(255, 0, 255), blue = RGB(0, 0, 255);
  for (const COLORREF colour : {magenta, blue}) {
    SCOPED_TRACE(colour);
    img.fill(0xFF808080u);
    SetTextColor(dc, colour);
    ASSERT_TRUE(Paint(40, 440));
    int ink = 0, other = 0;
    for (int y = 0; y < g.layout.workingRect.top; ++y)
      for (int x = 0; x < img.width(); ++x) {
        const COLORREF p = At(img, x, y);
        ink += p == colour;
        other += p == (colour == magenta ? blue : magenta);
      }
    EXPECT_GT(ink, 20);
    EXPECT_EQ(other, 0);
  }
}

TEST_F(FilterGraphTest, BarsReachTheBottomAndLabelsNeedMargins) {
  g.filterView.Edit_Mode = 1;
  g.filterView.Drawmode = 2;
  g.filterView.Gitter = 1;  // no grid: the plot holds only the bars
  ASSERT_TRUE(Paint(40, 440));
  // Bin 0 sits at the left edge: a bar from its level down to the bottom.
  const int y0 = static_cast<int>(g.LevelToY(in[1], true));
  EXPECT_EQ(At(img, 40, 239), kYellow);
  EXPECT_EQ(At(img, 40, std::min(y0 + 2, 239)), kYellow);
  // Without a grid no green line crosses the plot.
  int greenInside = 0;
  for (int y = 25; y < 235; ++y)
    for (int x = 45; x < 435; ++x) greenInside += At(img, x, y) == RGB(0, 128, 0);
  EXPECT_EQ(greenInside, 0);
  // Without labels there are no margins: nothing outside the plot changes.
  img.fill(0xFF808080u);
  g.layout.noLabels = 1;
  ASSERT_TRUE(Paint(40, 440));
  EXPECT_EQ(At(img, 39, 100), RGB(128, 128, 128));
  EXPECT_EQ(At(img, 100, 19), RGB(128, 128, 128));
  EXPECT_EQ(At(img, 442, 100), RGB(128, 128, 128));
  EXPECT_NE(At(img, 100, 100), RGB(128, 128, 128));
}

// The gain axis: a row every (bottom - top) / divisions pixels from the 0 dB
// line, from 30 divisions below the range to 30 above it, a grid line for
// each inside the plot and a label for those within the divisions (5 here,
// rows 44 pixels apart).
TEST_F(FilterGraphTest, TheGainRowsReachThirtyDivisionsBeyondTheRangeAndTheirLabelsTheDivisions) {
  const int L = g.layout.workingRect.left, T = g.layout.workingRect.top;
  const int R = g.layout.workingRect.right, B = g.layout.workingRect.bottom;
  // Rows counted strictly inside the plot: its outline lies on the top and
  // bottom rows.
  const struct {
    float max, min;
    int rows, labels;
  } ranges[] = {
      {12, -12, 5, 5},   // 0 dB in the middle: rows -2 .. 2
      {12, 0, 4, 6},     // 0 dB on the bottom: rows 0 .. 5, the last on the top
      {-1, -12, 5, 5},   // 0 dB 20 pixels above the top: rows -1 .. -5, the last 20 above the bottom
      {37, 32, 3, 0},    // 0 dB 37 rows below the top: rows 33 .. 35, none at 36 or 37
      {-32, -37, 3, 0},  // 32 rows above it: rows -35 .. -33, none at -36 or -37
  };
  g.filterView.Gitter = 2;
  g.filterView.Number_Figures = 1;
  const COLORREF green = RGB(0, 128, 0);
  for (const auto& c : ranges) {
    SCOPED_TRACE(testing::Message() << c.max << " .. " << c.min << " dB");
    g.filterView.Max_Range = c.max;
    g.filterView.Min_Range = c.min;
    img.fill(0xFF808080u);
    ASSERT_TRUE(Paint(L, R));
    int rows = 0, labels = 0;
    bool in = false;
    for (int y = T + 1; y < B; ++y) {
      int across = 0;
      for (int x = L + 1; x < R - 1; ++x) across += At(img, x, y) == green;
      rows += across > (R - L) * 8 / 10;
    }
    // The labels right of the plot, as runs of rows with red ink.
    // (Within the picture: its margins end at its edges.)
    for (int y = std::max(0, T - 20); y < std::min(img.height(), B + 20); ++y) {
      bool ink = false;
      for (int x = R + 1; x < std::min(img.width(), R + 32) && !ink; ++x) ink = At(img, x, y) == kRed;
      labels += ink && !in;
      in = ink;
    }
    EXPECT_EQ(rows, c.rows);
    EXPECT_EQ(labels, c.labels);
  }
}

// The margins about the plot for the labels (left 37, right 32, top and
// bottom 20) by the layout's flags of the graph mapping: none with no
// labels or labels inside, else each side's own flag takes its margin
// away. The painted picture ends exactly at the margins' outer edges.
TEST_F(FilterGraphTest, TheLayoutFlagsOfTheGraphMappingSetTheMargins) {
  constexpr int L = 40, T = 22, R = 400, B = 230;
  g.layout.workingRect = g.layout.homeRect = {L, T, R, B};
  const struct {
    const char* flags;
    uint8_t GraphLayout::*flag[2];
    int left, right, top, bottom;
  } cases[] = {
      {"none", {}, 37, 32, 20, 20},
      {"no labels", {&GraphLayout::noLabels}, 0, 0, 0, 0},
      {"labels inside", {&GraphLayout::labelsInside}, 0, 0, 0, 0},
      {"no left margin", {&GraphLayout::noLeftMargin}, 0, 32, 20, 20},
      {"no right margin", {&GraphLayout::noRightMargin}, 37, 0, 20, 20},
      {"no top margin", {&GraphLayout::noTopMargin}, 37, 32, 0, 20},
      {"no bottom margin", {&GraphLayout::noBottomMargin}, 37, 32, 20, 0},
      {"labels inside, no left margin", {&GraphLayout::labelsInside, &GraphLayout::noLeftMargin}, 0, 0, 0, 0},
  };
  const COLORREF ground = RGB(128, 128, 128);
  const GraphLayout fresh = g.layout;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags);
    g.layout = fresh;
    for (auto f : c.flag)
      if (f != nullptr) g.layout.*f = 1;
    img.fill(0xFF808080u);
    ASSERT_TRUE(Paint(L, R));
    const int midY = (T + B) / 2, midX = (L + R) / 2;
    EXPECT_NE(At(img, L - c.left, midY), ground);
    EXPECT_EQ(At(img, L - c.left - 1, midY), ground);
    EXPECT_NE(At(img, R + c.right, midY), ground);
    EXPECT_EQ(At(img, R + c.right + 1, midY), ground);
    EXPECT_NE(At(img, midX, T - c.top), ground);
    EXPECT_EQ(At(img, midX, T - c.top - 1), ground);
    EXPECT_NE(At(img, midX, B + c.bottom), ground);
    EXPECT_EQ(At(img, midX, B + c.bottom + 1), ground);
    EXPECT_EQ(g.layout.workingRect.left, L) << "back in window coordinates";
  }
}

TEST_F(FilterGraphTest, APaintWhileAnotherThreadPaintsIsDropped) {
  std::mutex m;
  std::condition_variable cv;
  bool held = false, release = false;
  std::thread other([&] {
    std::lock_guard<std::recursive_mutex> painter(FilterGraphPainterLock());
    std::unique_lock<std::mutex> l(m);
    held = true;
    cv.notify_all();
    cv.wait(l, [&] { return release; });
  });
  {
    std::unique_lock<std::mutex> l(m);
    cv.wait(l, [&] { return held; });
  }
  const QImage before = img.copy();
  EXPECT_FALSE(Paint(40, 440));
  EXPECT_EQ(img, before);
  {
    std::lock_guard<std::mutex> l(m);
    release = true;
  }
  cv.notify_all();
  other.join();
  EXPECT_TRUE(Paint(40, 440));
}

TEST_F(FilterGraphTest, TheBandCurveFillsItsColumnsAndBridgesGaps) {
  BandGraph bg;
  bg.graph = &g;
  bg.xScale = 1;
  bg.lowestBin = 0;
  bg.highestBin = 41;  // 40 bins over 400 px: ten columns per bin
  std::vector<float> curve(1024, 0.01f);
  BandCurvePoints points;
  rx::QVGUIUtils().EnableMsimg32(0);
  const bool alphaOff = rx::QVGUIUtils().GetAlphaBlend() == nullptr;
  if (alphaOff) {
    img.fill(0xFF808080u);
    DrawBandCurve(dc, bg, curve.data(), 40, 440, N, &points, 1);
    EXPECT_EQ(Count(img, RGB(128, 128, 128)), img.width() * img.height());  // nothing drawn
  }
  // Every column between two bins holds a point: the outline has no holes.
  g.ComputeGraphMapping(nullptr);
  DrawBandCurve(dc, bg, curve.data(), 40, 440, N, &points, 1);
  for (int c = 10; c < 390; ++c) EXPECT_NE(points.x[c], 0.0) << c;
  const double y = g.LevelToY(0.01f, false);
  EXPECT_NEAR(points.y[123], y, 1e-3);
  // Points left of the left limit are not kept.
  BandCurvePoints none;
  DrawBandCurve(dc, bg, curve.data(), 900, 1000, N, &none, 1);
  for (int c = 0; c < BandCurvePoints::kColumns; ++c) ASSERT_EQ(none.x[c], 0.0);
  rx::QVGUIUtils().EnableMsimg32(1);
  if (rx::QVGUIUtils().GetAlphaBlend() != nullptr) {
    img.fill(0xFF808080u);
    DrawBandCurve(dc, bg, curve.data(), 40, 440, N, &points, 6);
    EXPECT_EQ(At(img, 40 + 200, 239), BandCurveFill(6));
  }
  EXPECT_EQ(BandCurveFill(2), RGB(144, 0, 18));
}

// The graph's label font: Arial of height 12, normal weight, upright,
// neither underlined nor struck out, of the Swiss family.
TEST_F(FilterGraphTest, TheLabelFontIsArialTwelveNormal) {
  LOGFONT lf{};
  ASSERT_NE(GetObject(tools.handles[GraphTools::kFont], sizeof lf, &lf), 0);
  EXPECT_EQ(lf.lfHeight, 12);
  EXPECT_EQ(lf.lfWeight, FW_NORMAL);
  EXPECT_EQ(lf.lfItalic, 0);
  EXPECT_EQ(lf.lfUnderline, 0);
  EXPECT_EQ(lf.lfStrikeOut, 0);
  EXPECT_EQ(lf.lfPitchAndFamily & 0xF0, FF_SWISS);
  EXPECT_STREQ(lf.lfFaceName, "Arial");
}

// The outline joins only points that lie strictly between the plot's top
// and bottom: a flat curve exactly on either edge has none, one a pixel
// inside has its line.
TEST_F(FilterGraphTest, TheBandCurvesOutlineStaysStrictlyInsideThePlot) {
  rx::QVGUIUtils().EnableMsimg32(1);
  if (rx::QVGUIUtils().GetAlphaBlend() == nullptr) GTEST_SKIP() << "no blending: no curve is drawn";
  constexpr COLORREF kBlue = RGB(0, 0, 255);
  BandGraph bg;
  bg.graph = &g;
  bg.xScale = 1;
  bg.lowestBin = 0;
  bg.highestBin = 41;
  bg.outline[0] = CreatePen(PS_SOLID, 1, kBlue);
  g.ComputeGraphMapping(nullptr);
  const GraphRect& r = g.layout.workingRect;
  // The float level whose row is exactly `row`, searched about the rough one.
  auto levelAt = [&](float row) {
    float lo = 1e-12f, hi = 1e6f;  // rows fall as levels rise
    for (int i = 0; i < 200; ++i) {
      const float mid = std::sqrt(lo * hi);
      (g.LevelToY(mid, false) > row ? lo : hi) = mid;
    }
    for (float v = lo; v <= hi * 1.0001f; v = std::nextafter(v, 2 * hi))
      if (g.LevelToY(v, false) == row) return v;
    return 0.0f;
  };
  const struct {
    const char* where;
    float row;
    bool outlined;
  } cases[] = {{"on the top", static_cast<float>(r.top), false},
               {"a pixel below the top", static_cast<float>(r.top + 1), true},
               {"a pixel above the bottom", static_cast<float>(r.bottom - 1), true},
               {"on the bottom", static_cast<float>(r.bottom), false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    const float level = levelAt(c.row);
    ASSERT_GT(level, 0.0f);
    std::vector<float> curve(1024, level);
    img.fill(0xFF808080u);
    DrawBandCurve(dc, bg, curve.data(), r.left, r.right, N, nullptr, 1);
    const int row = static_cast<int>(c.row);
    int blue = 0;
    for (int x = r.left; x <= r.right; ++x) blue += At(img, x, row) == kBlue;
    if (c.outlined) {
      EXPECT_GT(blue, (r.right - r.left) * 3 / 4);
    } else {
      EXPECT_EQ(Count(img, kBlue), 0);
    }
  }
  DeleteObject(bg.outline[0]);
}

}  // namespace

namespace {

// An engine paints its FFT-filter graph only once it made its curve
// arrays; before, the window keeps what it shows.
TEST(EngineFilterGraph, NothingIsPaintedBeforeTheEngineMadeItsCurves) {
  CDSPEngine engine(3, 1, 0, 2048);
  RegisterStandardControls();
  HWND window = CreateWindowEx(0, "Static", "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr, nullptr,
                               nullptr);
  ASSERT_NE(window, nullptr);
  GraphTools tools;
  SpectrumGraph& g = engine.Graph();
  g.layout.workingRect = g.layout.homeRect = {20, 10, 280, 190};
  MakeGraphTools(g.layout, &tools);
  EXPECT_EQ(g.info.buffersReady, 0);
  EXPECT_FALSE(PaintFilterGraph(&engine, &tools, 20, 280, window));
  ASSERT_NE(engine.FilterCurveArrays(), nullptr);
  EXPECT_EQ(g.info.buffersReady, 1);
  EXPECT_TRUE(PaintFilterGraph(&engine, &tools, 20, 280, window));
  FreeGraphObjects(&tools);
  DestroyWindow(window);
}

}  // namespace

namespace {

// The graph's layout comes from the controls of the dialog it serves: the
// plot where the graph control lies (an older layout's 338 without 509),
// the meter's two bars by the meter, and the dark or plain colours.
TEST(EngineFilterGraph, TheLayoutTakesThePlotAndMeterPlacesFromTheDialog) {
  RegisterStandardControls();
  const struct Case {
    const char* name;
    bool graph, olderGraph, meter;
    int flags;
  } cases[] = {
      {"graph, meter, dark", true, true, true, kGraphDarkColours},
      {"older graph only, plain", false, true, true, 0},
      {"no graph, no meter", false, false, false, kGraphDarkColours},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CDSPEngine engine(3, 1, 0, 2048);
    SpectrumGraph& g = engine.Graph();
    g.layout.workingRect = g.layout.homeRect = {1, 2, 3, 4};
    HWND dialog = CreateWindowEx(0, "Static", "", WS_POPUP | WS_VISIBLE | WS_BORDER, 100, 50, 400, 300, nullptr,
                                 nullptr, nullptr, nullptr);
    ASSERT_NE(dialog, nullptr);
    auto child = [&](int id, int x, int y, int cx, int cy) {
      ASSERT_NE(CreateWindowEx(0, "Static", "", WS_CHILD | WS_VISIBLE, x, y, cx, cy, dialog,
                               reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr),
                nullptr);
    };
    if (c.graph) child(509, 12, 30, 250, 160);
    if (c.olderGraph) child(338, 20, 40, 200, 100);
    if (c.meter) child(835, 300, 20, 40, 150);
    GraphTools tools;
    InitGraphLayout(&engine, dialog, c.flags, &tools);
    const GraphRect expected = c.graph ? GraphRect{12, 30, 262, 190} : c.olderGraph ? GraphRect{20, 40, 220, 140}
                                                                                   : GraphRect{1, 2, 3, 4};
    for (const GraphRect* r : {&g.layout.workingRect, &g.layout.homeRect}) {
      EXPECT_EQ(r->left, expected.left);
      EXPECT_EQ(r->top, expected.top);
      EXPECT_EQ(r->right, expected.right);
      EXPECT_EQ(r->bottom, expected.bottom);
    }
    if (c.meter) {
      EXPECT_EQ(g.layout.meterBars[0].x, 299);
      EXPECT_EQ(g.layout.meterBars[1].x, 335);
      for (const GraphMeterBar& bar : g.layout.meterBars) {
        EXPECT_EQ(bar.y, 170);
        EXPECT_FLOAT_EQ(bar.level, -100.0f);
      }
    }
    const bool dark = c.flags != 0;
    EXPECT_EQ(g.layout.colours[kGraphBackground], dark ? RGB(21, 29, 50) : RGB(0, 0, 0));
    EXPECT_EQ(g.layout.colours[kGraphGrid], dark ? RGB(65, 94, 138) : RGB(0, 128, 0));
    EXPECT_EQ(g.layout.colours[kGraphFilter1], RGB(255, 0, 0));
    EXPECT_EQ(g.layout.colours[kGraphIn2], dark ? RGB(255, 198, 0) : PALETTERGB(255, 255, 0));
    EXPECT_EQ(g.layout.gainDivisions, 8);
    EXPECT_FLOAT_EQ(g.info.levelScale, 1.1f);
    // Pens and brushes in those colours, freed again.
    LOGPEN pen{};
    ASSERT_NE(tools.handles[GraphTools::kGrid], nullptr);
    ASSERT_EQ(GetObject(tools.handles[GraphTools::kGrid], sizeof pen, &pen), static_cast<int>(sizeof pen));
    EXPECT_EQ(pen.lopnColor & 0xFFFFFF, g.layout.colours[kGraphGrid]);
    EXPECT_NE(tools.handles[GraphTools::kPlotBrush], nullptr);
    FreeGraphObjects(&tools);
    for (HGDIOBJ h : tools.handles) EXPECT_EQ(h, nullptr);
    DestroyWindow(dialog);
  }
}

}  // namespace
