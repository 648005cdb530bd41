// The spectrum-analysis graph painted into an off-screen surface: its
// range presets, the gain axis of a response, the third curve, partial
// repaints, and the level and kHz label texts.
#include "effectui/graphs/analysis_graph.h"

#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "effects/dsp/graph_mapping.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/gdi/surface.h"

namespace {

constexpr COLORREF kGrid = RGB(0, 128, 0), kRed = RGB(255, 0, 0), kYellow = RGB(255, 255, 0),
                   kCyan = RGB(0, 255, 255), kMagenta = RGB(255, 0, 255);

COLORREF At(const QImage& img, int x, int y) {
  const uint32_t p = reinterpret_cast<const uint32_t*>(img.constScanLine(y))[x];
  return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

int CountRow(const QImage& img, COLORREF c, int y, int x0, int x1) {
  int n = 0;
  for (int x = x0; x <= x1; ++x) n += At(img, x, y) == c;
  return n;
}

class AnalysisGraphTest : public ::testing::Test {
 protected:
  static constexpr int N = 256;
  SpectrumGraph g;
  GraphTools tools;
  std::vector<float> in, out, filter, third;
  QImage img{460, 280, QImage::Format_RGB32};
  HDC dc = nullptr;

  void SetUp() override {
    g.info.fftSize = N;
    g.layout.workingRect = {40, 40, 440, 240};
    g.layout.homeRect = g.layout.workingRect;
    g.filterView.Freq_lin_vs_log = 1;
    g.filterView.dB_lin_vs_log = 2;
    g.filterView.Number_Figures = 3;
    g.filterView.Edit_Mode = 3;
    g.filterView.rangePreset = 0;
    g.layout.colours[kGraphBackground] = RGB(0, 0, 0);
    g.layout.colours[kGraphGrid] = kGrid;
    for (int s : {kGraphIn1, kGraphIn2, kGraphIn3}) g.layout.colours[s] = kYellow;
    for (int s : {kGraphOut1, kGraphOut2, kGraphOut3}) g.layout.colours[s] = kCyan;
    g.layout.colours[kGraphFilter1] = kRed;
    g.layout.colours[kGraphFilter2] = kMagenta;
    g.layout.colours[kGraphFilter3] = kMagenta;
    MakeGraphTools(g.layout, &tools);
    for (int i = 0; i <= N / 2; ++i) {
      in.push_back(0.5f * std::pow(10.0f, -3.0f * i / (N / 2)));
      out.push_back(0.05f * std::pow(10.0f, -3.0f * i / (N / 2)));
      filter.push_back(1.0f);
      third.push_back(0.01f);
    }
    g.info.filterStart = third.data();
    img.fill(0xFF808080u);
    dc = CreateSurfaceDC(&img, POINT{0, 0}, nullptr);
    ASSERT_NE(dc, nullptr);
  }
  void TearDown() override {
    FreeGraphObjects(&tools);
    ReleaseSurfaceDC(dc);
  }
  bool Paint(int x0, int x1) {
    return PaintAnalysisGraph(dc, &g, &tools, GraphCurves{in.data(), out.data(), filter.data(), nullptr}, x0, x1,
                              AnalysisEffectView{});
  }
};

TEST(AnalysisGraphPresets, PresetsSetZoomAndScroll) {
  struct Case {
    int preset;
    int zoom;
    float scroll;
  } cases[] = {{1, 1, 1.0f}, {2, 69, 4.0f}, {3, 26, 1000.0f}, {0, 333, 55.0f}};
  for (const Case& c : cases) {
    SpectrumViewSettings v;
    v.Zoomx = 333;
    v.Scrollx = 55.0f;
    v.rangePreset = c.preset;
    ApplyAnalysisRangePreset(&v);
    EXPECT_EQ(v.Zoomx, c.zoom) << c.preset;
    EXPECT_EQ(v.Scrollx, c.scroll) << c.preset;
  }
  const GraphMargins m = AnalysisGraphMargins();
  EXPECT_EQ(m.left, 25);
  EXPECT_EQ(m.right, 10);
  EXPECT_EQ(m.top, 20);
  EXPECT_EQ(m.bottom, 5);
}

TEST(AnalysisGraphLabels, LevelsNeverBelowSilenceAndKHzTexts) {
  SpectrumGraph g;
  g.layout.workingRect = {0, 0, 100, 100};
  g.mapping.levelScalePx = 1.0f;
  g.mapping.levelZoom = 2.0f;  // 200 dB over the plot: the bottom is far below silence
  g.filterView.dB_lin_vs_log = 2;
  EXPECT_GE(AnalysisLevelDb(g, 100.0f), -120.0f);
  EXPECT_FLOAT_EQ(AnalysisLevelDb(g, 0.0f), 80.0f);
  g.filterView.dB_lin_vs_log = 1;
  g.mapping.levelBase = 0.0f;
  EXPECT_EQ(AnalysisLevelDb(g, 100.0f), -120.0f);  // no amplitude: the floor, not -240
  char text[32];
  struct Case {
    float db;
    const char* text;
  } cases[] = {{0.0f, "0.0"}, {-9.5f, "-9.5"}, {-10.0f, "-10"}, {-118.9999f, "-118"}, {12.25f, "12.2"}};
  for (const Case& c : cases) {
    FormatAnalysisLevelLabel(c.db, text, sizeof text);
    EXPECT_STREQ(text, c.text) << c.db;
  }
  struct KCase {
    double hz;
    const char* text;
  } khz[] = {{0.0, "0"}, {999.0, "1.00"}, {12500.0, "12.5"}, {500.0, "0.50"}};
  for (const KCase& c : khz) {
    FormatKHzLabel(c.hz, text, sizeof text);
    EXPECT_STREQ(text, c.text) << c.hz;
  }
}

TEST_F(AnalysisGraphTest, ResponseKeepsItsZeroLineWithoutGrid) {
  g.filterView.graphKind = 1;
  struct Case {
    int gitter, editMode;
    bool otherRows;
  } cases[] = {{1, 1, false}, {2, 1, false}, {1, 2, true}};
  for (const Case& c : cases) {
    img.fill(0xFF808080u);
    g.filterView.Gitter = static_cast<int16_t>(c.gitter);
    g.filterView.Edit_Mode = static_cast<int16_t>(c.editMode);
    ASSERT_TRUE(Paint(40, 440));
    g.ComputeGainAxis(nullptr);
    const int zero = static_cast<int>(g.mapping.zeroGainY);
    // The flat response of 1.0 lies on the 0 dB line: grid or curve.
    EXPECT_GT(CountRow(img, kGrid, zero, 41, 439) + CountRow(img, kRed, zero, 41, 439), 300) << c.gitter;
    const int step = static_cast<int>(std::floor(200.0f / g.layout.gainDivisions + 0.5f));
    const int other = zero - step;
    EXPECT_EQ(CountRow(img, kGrid, other, 41, 439) > 300, c.otherRows) << c.gitter << " " << c.editMode;
  }
}

TEST_F(AnalysisGraphTest, SpectrumAndThirdCurveAndPartialRepaints) {
  g.filterView.Gitter = 1;
  ASSERT_TRUE(Paint(40, 440));
  int yellow = 0, cyan = 0, third = 0;
  for (int y = 40; y <= 240; ++y)
    for (int x = 40; x <= 440; ++x) {
      yellow += At(img, x, y) == kYellow;
      cyan += At(img, x, y) == kCyan;
      third += At(img, x, y) == kMagenta;
    }
  EXPECT_GT(yellow, 300);
  EXPECT_GT(cyan, 300);
  EXPECT_GT(third, 300);  // the start set's curve on the level axis
  EXPECT_EQ(At(img, 20, 150), At(img, 20, 25));  // left margin filled alike
  // A repaint of 100 .. 200 changes no pixel outside those columns.
  const QImage before = img.copy();
  for (float& v : in) v *= 0.1f;
  ASSERT_TRUE(Paint(100, 200));
  int changedOutside = 0, changedInside = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const bool differs = img.pixel(x, y) != before.pixel(x, y);
      (x >= 100 && x <= 200 ? changedInside : changedOutside) += differs;
    }
  EXPECT_EQ(changedOutside, 0);
  EXPECT_GT(changedInside, 0);
}

// While an effect runs, its frequency scale (1 linear, 2 logarithmic)
// maps the curves in place of the graph's own; any other value of the
// effect's, or an effect that is not running, leaves the graph's own. The
// picture equals the one the graph paints with that scale of its own, and
// the graph keeps its own scale afterwards.
TEST_F(AnalysisGraphTest, ARunningEffectsFrequencyScaleMapsTheCurvesInPlaceOfTheGraphsOwn) {
  const struct Case {
    bool running;
    int effectScale, own, drawn;
  } cases[] = {
      {true, 1, 2, 1}, {true, 2, 1, 2}, {true, 0, 2, 2}, {true, 0, 1, 1},
      {true, 3, 2, 2}, {true, 3, 1, 1}, {false, 1, 2, 2}, {false, 2, 1, 1},
  };
  // Each picture from the same graph: the mapping a paint leaves (the bin
  // at the left edge) carries into the next paint.
  const SpectrumGraph fresh = g;
  const auto paint = [&](int own, const AnalysisEffectView& effect) {
    g = fresh;
    g.filterView.Freq_lin_vs_log = static_cast<int16_t>(own);
    img.fill(0xFF808080u);
    EXPECT_TRUE(PaintAnalysisGraph(dc, &g, &tools, GraphCurves{in.data(), out.data(), filter.data(), nullptr}, 40,
                                   440, effect));
    return img.copy();
  };
  const QImage linear = paint(1, AnalysisEffectView{}), logarithmic = paint(2, AnalysisEffectView{});
  ASSERT_NE(linear, logarithmic);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.running ? "running, scale " : "idle, scale ") << c.effectScale << ", own "
                                    << c.own);
    AnalysisEffectView effect;
    effect.running = c.running;
    effect.frequencyScale = c.effectScale;
    const QImage shot = paint(c.own, effect);
    EXPECT_TRUE(shot == (c.drawn == 1 ? linear : logarithmic));
    EXPECT_EQ(g.filterView.Freq_lin_vs_log, c.own);
  }
}

TEST_F(AnalysisGraphTest, KHzAxisGridFlags) {
  g.filterView.Gitter = 2;
  g.ComputeGraphMapping(nullptr);
  struct Case {
    int flags;
    bool leftGrid, rightGrid;
  } cases[] = {{0, true, true}, {kKHzNoLeftGrid, false, true}, {kKHzUnitLast, false, false}};
  for (const Case& c : cases) {
    img.fill(0xFF000000u);
    HPEN pen = CreatePen(PS_SOLID, 1, kGrid);
    HGDIOBJ old = SelectObject(dc, pen);
    DrawKHzAxis(dc, &g, c.flags, 1);
    SelectObject(dc, old);
    DeleteObject(pen);
    EXPECT_EQ(At(img, 40, 150) == kGrid, c.leftGrid) << c.flags;
    EXPECT_EQ(At(img, 440, 150) == kGrid, c.rightGrid) << c.flags;
  }
  // Note labels: the axis draws nothing.
  img.fill(0xFF000000u);
  DrawKHzAxis(dc, &g, 0, 2);
  EXPECT_EQ(At(img, 40, 150), RGB(0, 0, 0));
}

// Each level label stands where its value puts it: 0 dB a little right of
// the other values of one decimal, whole dB further left and the floor's
// below -100 furthest; the first row's text hangs below its line, the
// last one's above. Each against its text written at that place by hand.
// The gain axis of a response: rows a whole step of (B - T) / divisions
// apart from the 0 dB row, only where T < y < B + 5, each with its line in
// the edit mode 2 and its text at (L - 22, y - 8) within the divisions.
// Two of the plots put a row exactly on the top, the small one also one
// on B + 5: neither is drawn; the third has its 0 dB row near the top, so
// its fifth row down, the last with a text, is in the plot. Checked against
// the picture of those lines and texts drawn by hand.
TEST_F(AnalysisGraphTest, GainRowsStandStrictlyInsideTheirBounds) {
  g.filterView.graphKind = 1;
  g.filterView.Edit_Mode = 2;
  g.layout.gainDivisions = 5;
  const struct {
    int bottom;
    int16_t max, min;  // dB
    int step;          // (B - T) / 5, whole pixels
    bool onTop, onBottomPlusFive;
  } cases[] = {{240, 10, -14, 40, true, false}, {65, 10, -14, 5, true, true}, {240, 1, -49, 40, false, false}};
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bottom);
    constexpr int L = 40, T = 40, R = 440;
    g.layout.workingRect = g.layout.homeRect = {L, T, R, static_cast<int16_t>(c.bottom)};
    g.filterView.Max_Range = c.max;
    g.filterView.Min_Range = c.min;
    const int B = c.bottom, gd = 5;
    HGDIOBJ old = SelectObject(dc, pen);
    img.fill(0xFF000000u);
    DrawAnalysisLevelAxis(dc, &g);
    const QImage drawn = img.copy();
    const float zero = g.mapping.zeroGainY, perDb = g.mapping.gainPixelsPerDb;
    ASSERT_GT(perDb, 0.0f);
    img.fill(0xFF000000u);
    bool top = false, bottomPlusFive = false;
    for (int j = -(gd + 30); j <= gd + 30; ++j) {
      const float y = zero + static_cast<float>(j * c.step);
      top |= y == T;
      bottomPlusFive |= y == B + 5;
      if (j == 0) {
        MoveToEx(dc, L, static_cast<int>(zero), nullptr);
        LineTo(dc, R, static_cast<int>(zero));
        TextOut(dc, L - 22, static_cast<int>(zero - 8), "0.0", 3);
        continue;
      }
      if (!(y > T && y < B + 5)) continue;
      MoveToEx(dc, L, static_cast<int>(y), nullptr);
      LineTo(dc, R, static_cast<int>(y));
      if (j < -gd || j > gd) continue;
      const float value = (zero - y) / perDb;
      char text[32];
      if (value > -10.0f && value < 10.0f)
        std::snprintf(text, sizeof text, "%.1f", value);
      else
        std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
      TextOut(dc, L - 22, static_cast<int>(y - 8), text, static_cast<int>(std::strlen(text)));
    }
    SelectObject(dc, old);
    EXPECT_EQ(top, c.onTop);
    EXPECT_EQ(bottomPlusFive, c.onBottomPlusFive);
    EXPECT_TRUE(drawn == img);
  }
  DeleteObject(pen);
}

// The level labels left of the plot are blue on the spectrum graph (kind
// 0) and red on the others.
TEST_F(AnalysisGraphTest, TheLevelLabelsAreBlueOnTheSpectrumAndRedOtherwise) {
  constexpr COLORREF kBlue = RGB(0, 0, 255);
  for (const int16_t kind : {0, 1}) {
    SCOPED_TRACE(kind);
    g.filterView.graphKind = kind;
    img.fill(0xFF808080u);
    ASSERT_TRUE(Paint(40, 440));
    int blue = 0, red = 0;
    for (int y = 40; y <= 240; ++y) {
      blue += CountRow(img, kBlue, y, 0, 38);
      red += CountRow(img, kRed, y, 0, 38);
    }
    EXPECT_EQ(blue > 0, kind == 0);
    EXPECT_EQ(red > 0, kind != 0);
  }
}

TEST_F(AnalysisGraphTest, LevelLabelsStandWhereTheirValuePutsThem) {
  g.filterView.graphKind = 0;
  g.filterView.Gitter = 1;  // no grid lines: only the texts
  g.filterView.dB_lin_vs_log = 2;
  g.layout.levelDivisions = 4;
  g.mapping.levelScalePx = 1.0f;
  g.mapping.levelZoom = 1.0f;
  g.mapping.levelOffset = 0.0f;
  g.mapping.levelBase = -30.0f;
  // Rows every 50 pixels from the top (40) to the bottom (240), one dB a
  // pixel: 50, 0, -50, -100 and the floor.
  const struct {
    const char* text;
    int x, top;
  } rows[] = {{"50.0", 40 - 21, 38}, {"0.0", 40 - 20, 87}, {"-50", 40 - 24, 137}, {"-100", 40 - 24, 187},
              {"-118", 40 - 30, 232}};
  img.fill(0xFF000000u);
  DrawAnalysisLevelAxis(dc, &g);
  const QImage drawn = img.copy();
  img.fill(0xFF000000u);
  for (const auto& r : rows) TextOut(dc, r.x, r.top, r.text, static_cast<int>(std::strlen(r.text)));
  for (const auto& r : rows) {
    int differing = 0, ink = 0;
    for (int y = r.top - 6; y < r.top + 20; ++y)
      for (int x = 0; x < 40; ++x) {
        differing += drawn.pixel(x, y) != img.pixel(x, y);
        ink += img.pixel(x, y) != 0xFF000000u;
      }
    EXPECT_GT(ink, 0) << r.text;
    EXPECT_EQ(differing, 0) << r.text;
  }
  EXPECT_TRUE(drawn == img);
}

}  // namespace
