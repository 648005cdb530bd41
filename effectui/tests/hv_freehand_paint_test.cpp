// The curve window's paint of per-column curves: grid steps and labels on
// linear, logarithmic and semitone axes, the zero line's colour, curves in
// their order with their breaks, the position line, and a 300 x 200 window
// compared with its picture in the tests folder.
#include <gtest/gtest.h>

#include <functional>

#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "effectui/curves/hv_freehand.h"
#include "effectui/curves/hv_freehand_grid.h"
#include "guikit/tests/recorded_picture.h"
#include "platform/ui/gdi/surface.h"
#include "platform/ui/testing/fixture.h"
#include "platform/ui/testing/source_dir.h"
#include "platform/ui/win/winapi.h"

namespace {

using rx::ui::testing::PixelAt;
using rx::ui::testing::Pump;
using rx::ui::testing::Snapshot;

std::vector<double> Values(const std::vector<FreehandGridLine>& lines, bool labelledOnly = false) {
  std::vector<double> v;
  for (const FreehandGridLine& l : lines)
    if (!labelledOnly || l.labelled) v.push_back(l.value);
  return v;
}

// The automatic step for a span of w units in d to big divisions: a span
// of one unit or less (a view zoomed in) still gets its step; an empty,
// reversed or undefined span and no divisions get none.
TEST(FreehandGrid, TheAutomaticStepOfSmallAndEmptySpans) {
  const struct {
    double w;
    int d, big;
    double step;
  } cases[] = {
      {100, 5, 20, 20},  {1, 5, 20, 0.2},  {0.5, 5, 20, 0.1},    {0.001, 4, 8, 0.00025},
      {0, 5, 20, 0},     {-1, 5, 20, 0},   {std::nan(""), 5, 20, 0}, {10, 0, 20, 0}, {10, -1, 20, 0},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(FreehandAutoStep(c.w, c.d, c.big), c.step, c.step * 1e-12) << c.w << " " << c.d << " " << c.big;
}

TEST(FreehandGrid, StepsAndLabelsOfTheAxes) {
  const RECT plot{0, 0, 1000, 400};
  // Linear 0..22050, 4 to 8 divisions: 2500 doubled once, whole numbers.
  FreehandAxis x;
  x.SetRanges(0, 22050);
  x.autoStep = true;
  x.minDivisions = 4;
  x.maxDivisions = 8;
  double step = 0;
  std::vector<FreehandGridLine> lines = FreehandXGrid(x, 1025, plot, 440, &step);
  EXPECT_EQ(step, 5000);
  EXPECT_EQ(FreehandXFormat(x, step), "%2.0f");
  ASSERT_EQ(lines.size(), 5u);
  const char* labels[] = {" 0", "5000", "10000", "15000", "20000"};
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].label, labels[i]);
    EXPECT_EQ(lines[i].zero, i == 0);
  }
  EXPECT_EQ(lines[0].pixel, 1);
  EXPECT_EQ(lines[2].pixel, static_cast<int>(std::floor(1024 * 10000.0 / 22050 * 999 / 1024 + 1)));
  // No owner data yet, or no step: no x grid.
  EXPECT_TRUE(FreehandXGrid(x, 0, plot, 440).empty());
  FreehandAxis none;
  EXPECT_TRUE(FreehandXGrid(none, 100, plot, 440).empty());

  // Logarithmic 20..20000: lines at the decades' steps, labels on 1, 2, 5.
  FreehandAxis lg;
  lg.flags = FreehandAxis::kFlagLog;
  lg.SetRanges(20, 20000);
  lg.step = 1;
  lg.UpdateLogMapping(1000);
  lines = FreehandXGrid(lg, 1025, plot, 440);
  const std::vector<double> all = Values(lines);
  ASSERT_GE(all.size(), 20u);
  const std::vector<double> first = {20, 30, 40, 50, 60, 70, 80, 90, 100, 200};
  EXPECT_EQ(std::vector<double>(all.begin(), all.begin() + 10), first);
  EXPECT_EQ(Values(lines, true),
            (std::vector<double>{20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000}));
  EXPECT_EQ(lines[0].pixel, 0);
  EXPECT_EQ(lines.back().pixel, 1000);

  // Semitones: 30 visible give a line every 3, named.
  FreehandAxis st;
  st.flags = FreehandAxis::kSemitoneGrid;
  st.SetRanges(220, 220 * std::pow(2.0, 30.0 / 12));
  st.step = 1;
  st.UpdateLogMapping(1000);
  lines = FreehandXGrid(st, 1025, plot, 440);
  ASSERT_GE(lines.size(), 10u);
  const char* notes[] = {"A3", "C4", "D#4", "F#4", "A4", "C5"};
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(lines[i].label, notes[i]) << i;
  for (size_t i = 1; i < lines.size(); ++i)
    EXPECT_NEAR(12 * std::log2(lines[i].value / lines[i - 1].value), 3, 1e-6) << i;

  // y -100..20 dB with step 20: 0 and 20 up, then -20 .. -100 down; the
  // line at 0 alone is the zero line.
  FreehandAxis y;
  y.SetRanges(-100, 20);
  y.step = 20;
  lines = FreehandYGrid(y, RECT{0, 0, 300, 120});
  EXPECT_EQ(Values(lines), (std::vector<double>{0, 20, -20, -40, -60, -80, -100}));
  for (const FreehandGridLine& l : lines) {
    EXPECT_EQ(l.zero, l.value == 0);
    EXPECT_EQ(l.pixel, static_cast<int>(20 - l.value));
  }
  EXPECT_EQ(lines[0].label, " 0");
  // With the dB readout a y axis of factors labels each line with its
  // factor in dB, the line at 0 with 0.
  FreehandAxis factors;
  factors.SetRanges(0, 1);
  factors.step = 0.25f;
  factors.flags = FreehandAxis::kFlagReadoutDb;
  std::vector<std::string> texts;
  for (const FreehandGridLine& l : FreehandYGrid(factors, RECT{0, 0, 300, 120})) texts.push_back(l.label);
  EXPECT_EQ(texts, (std::vector<std::string>{"0.00", "-12.04", "-6.02", "-2.50", "0.00"}));
  // Format rules of small and large steps.
  struct Fmt {
    double step;
    bool autoStep;
    const char* x;
    const char* y;
  };
  // A step of 10 and one of 1 are neither large nor small: the axis's own
  // format.
  for (const Fmt& f : {Fmt{20, false, "%2.0f", "%2.0f"}, Fmt{0.5, true, "%2.1f", "%2.1f"},
                       Fmt{0.25, true, "%2.2f", "%2.2f"}, Fmt{0.01, false, "%2.3f", "%2.2f"},
                       Fmt{10.5, false, "%2.0f", "%2.0f"}, Fmt{10, true, "%5.1f", "%5.1f"},
                       Fmt{1, true, "%5.1f", "%5.1f"}, Fmt{0.99, true, "%2.2f", "%2.1f"}}) {
    SCOPED_TRACE(f.step);
    FreehandAxis a;
    a.autoStep = f.autoStep;
    a.format = "%5.1f";
    EXPECT_EQ(FreehandXFormat(a, f.step), f.x);
    EXPECT_EQ(FreehandYFormat(a, f.step), f.y);
  }
  EXPECT_EQ(FreehandNoteName(440, 440), "A4");
  EXPECT_EQ(FreehandNoteName(261.63, 440), "C4");
  EXPECT_EQ(FreehandNoteName(27.5, 440), "A0");
}

class FreehandPaint : public rx::ui::testing::WindowTest {
 protected:
  static constexpr COLORREF kGrid = RGB(0, 90, 0), kGrid0 = RGB(200, 0, 0);
  static constexpr COLORREF kCurve0 = RGB(255, 255, 0), kCurve1 = RGB(0, 160, 255);
  void SetUp() override {
    WindowTest::SetUp();
    ASSERT_TRUE(owner_.CreateEx(0, nullptr, "owner", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr));
    ASSERT_TRUE(graph_.Create("", WS_CHILD | WS_VISIBLE | SS_NOTIFY, RECT{0, 0, 300, 200}, &owner_, 100));
    // x 0..300 over 301 columns, y -100..100 over rows 0-201.
    graph_.SetRanges(nullptr, 0, 0, 300, -100, 100);
    graph_.SetAxisScale(0, 50, kGrid, kGrid0, 1);
    graph_.SetAxisScale(1, 50, kGrid, kGrid0, 1);
    graph_.SetCurveColours(0, 1, 0, kCurve0, 0, 0, 0);
    graph_.SetCurveColours(1, 1, 0, kCurve1, 0, 0, 0);
    ASSERT_TRUE(graph_.Layout());
    ramp_.resize(301);
    flat_.assign(301, -40.0f);
    for (size_t i = 0; i < ramp_.size(); ++i) ramp_[i] = -80.0f + static_cast<float>(i) * 0.5f;
    graph_.SetCurveData(1, 2, flat_.data(), 301);
    graph_.SetCurveData(0, 2, ramp_.data(), 301);
    graph_.UpdateWindow();
    Pump();
  }
  int Row(double v) const { return static_cast<int>(std::floor(201 - (v + 100) * 201 / 200 + 0.5)); }
  CWnd owner_;
  HV_Freehand graph_;
  std::vector<float> ramp_, flat_;
};

TEST_F(FreehandPaint, GridCurvesAndBreaks) {
  QImage shot = Snapshot(graph_.GetSafeHwnd());
  ASSERT_EQ(shot.width(), 300);
  ASSERT_EQ(shot.height(), 200);
  // y lines at 0 (zero colour) and +-50, 100 (grid colour); x every 50.
  struct Px {
    const char* what;
    int x, y;
    COLORREF want;
  };
  const int flatRow = static_cast<int>(201 - 60 * 201.0 / 200);
  const Px pixels[] = {
      {"zero line", 20, Row(0), kGrid0},
      {"+50 line", 20, Row(50), kGrid},
      {"-50 line (the downward run truncates)", 20, static_cast<int>(201 - 50 * 201.0 / 200), kGrid},
      {"x line at 50", 51, 10, kGrid},
      {"x line at 0 is the zero colour", 1, 10, kGrid0},
      {"background", 25, 10, RGB(0, 0, 0)},
      {"curve 1 flat at -40", 30, flatRow, kCurve1},
      {"curve 0 on top where they cross", 80, static_cast<int>(201 - (ramp_[80] + 100) * 201 / 200), kCurve0},
  };
  for (const Px& p : pixels) {
    SCOPED_TRACE(p.what);
    EXPECT_EQ(PixelAt(shot, p.x, p.y), p.want);
  }
  rx::ui::testing::SaveSnapshot(shot, "freehand-grid");
  rx::recordedpicture::ExpectRecordedImage(shot, "effectui/tests", "freehand-grid");

  // A curve of style 0 is not drawn; an erased column breaks curve 0.
  graph_.SetCurveStyle(1, 0);
  graph_.MutablePoints(0)[150].flags |= kPointErased;
  graph_.UpdateWindow();
  Pump();
  shot = Snapshot(graph_.GetSafeHwnd());
  EXPECT_EQ(PixelAt(shot, 30, flatRow), RGB(0, 0, 0));
  const int r149 = static_cast<int>(graph_.Points(0)[149].row), r151 = static_cast<int>(graph_.Points(0)[151].row);
  // Column 150 holds nothing of curve 0: the line into it is left out, and
  // the one after it starts in its own column.
  int inColumn = 0;
  for (int y = r151 - 3; y <= r149 + 3; ++y) inColumn += PixelAt(shot, 150, y) == kCurve0;
  EXPECT_EQ(inColumn, 0);
  // A line leaves out its end pixel, so column 149 shows only the segment
  // that would start there; 148 shows its own.
  EXPECT_EQ(PixelAt(shot, 148, static_cast<int>(graph_.Points(0)[148].row)), kCurve0);
  (void)r149;
  EXPECT_EQ(PixelAt(shot, 152, static_cast<int>(graph_.Points(0)[152].row)), kCurve0);
}

// A curve of the dotted style shows its points alone; the line style
// joins them. A curve that leaps between two values shows the difference
// in every column between its points.
TEST_F(FreehandPaint, DottedCurvesShowTheirPointsAndNoLinesBetween) {
  std::vector<float> leaps(301);
  for (size_t i = 0; i < leaps.size(); ++i) leaps[i] = i % 2 == 0 ? -60.0f : 60.0f;
  graph_.SetCurveStyle(0, 0);
  graph_.SetCurveData(1, 2, leaps.data(), 301);
  struct Case {
    const char* what;
    int style;
    bool joined;
  };
  for (const Case c : {Case{"dots", HV_Freehand::kStyleDots, false}, Case{"lines", HV_Freehand::kStyleLine, true}}) {
    SCOPED_TRACE(c.what);
    graph_.SetCurveStyle(1, c.style);
    graph_.Invalidate(FALSE);
    graph_.UpdateWindow();
    Pump();
    const QImage shot = Snapshot(graph_.GetSafeHwnd());
    int points = 0, between = 0;
    for (int x = 60; x < 140; ++x) {
      const int row = static_cast<int>(graph_.Points(1)[x].row);
      points += PixelAt(shot, x, row) == kCurve1;
      for (int y = Row(40); y <= Row(-40); ++y) between += PixelAt(shot, x, y) == kCurve1;
    }
    EXPECT_EQ(points, 80) << "every point drawn";
    EXPECT_EQ(between > 80 * 30, c.joined) << between;
    EXPECT_EQ(between == 0, !c.joined);
  }
}

// The zoom band is framed while the button is held, wherever in the plot
// it starts, its first column and row included.
TEST_F(FreehandPaint, TheZoomBandIsFramedFromAnyCornerOfThePlot) {
  using namespace rx::ui::testing;
  graph_.SetCurveStyle(0, 0);
  graph_.SetCurveStyle(1, 0);
  graph_.SetAxisScale(0, 0, kGrid, kGrid0, 0);
  graph_.SetAxisScale(1, 0, kGrid, kGrid0, 0);
  graph_.Invalidate(FALSE);
  graph_.UpdateWindow();
  Pump();
  const QImage before = Snapshot(graph_.GetSafeHwnd());
  struct Case {
    const char* what;
    POINT from, to;
  };
  for (const Case c : {Case{"from the first column", {0, 40}, {70, 90}}, Case{"from the first row", {40, 0}, {90, 70}},
                       Case{"from inside", {30, 40}, {90, 100}}, Case{"towards the first column", {70, 40}, {0, 90}}}) {
    SCOPED_TRACE(c.what);
    graph_.SetMouseMode(HV_Freehand::kModeZoom);
    MouseDown(graph_.GetSafeHwnd(), c.from);
    MouseMove(graph_.GetSafeHwnd(), POINT{(c.from.x + c.to.x) / 2, (c.from.y + c.to.y) / 2}, kLeft);
    MouseMove(graph_.GetSafeHwnd(), c.to, kLeft);
    graph_.UpdateWindow();
    Pump();
    const QImage held = Snapshot(graph_.GetSafeHwnd());
    // The frame's far column: some of its pixels change, none outside the band.
    const int farX = std::max(c.from.x, c.to.x), lo = std::min(c.from.y, c.to.y), hi = std::max(c.from.y, c.to.y);
    // Every pixel the frame changes takes the white of its cross hatch.
    int changed = 0, white = 0, outside = 0;
    for (int y = lo; y <= hi; ++y) {
      if (held.pixel(farX, y) == before.pixel(farX, y)) continue;
      ++changed;
      white += PixelAt(held, farX, y) == RGB(255, 255, 255);
    }
    for (int y = 0; y < 200; ++y) outside += held.pixel(farX + 5, y) != before.pixel(farX + 5, y);
    EXPECT_GT(changed, (hi - lo) / 8);
    EXPECT_EQ(white, changed) << "the frame is not the hatch's white";
    EXPECT_EQ(outside, 0);
    MouseUp(graph_.GetSafeHwnd(), c.to);
    graph_.SetVisibleRange(0, 0, 300, false, false);
    graph_.SetVisibleRange(1, -100, 100, false, false);
    Pump();
  }
}

// Curves the owner never sent hold no rows: before, a third curve would
// show as a line along the plot's top. After a new layout the curves that
// come back are drawn again, the others not.
TEST_F(FreehandPaint, ACurveTheOwnerNeverSentIsNotDrawn) {
  constexpr COLORREF kCurve2 = RGB(255, 0, 255);
  graph_.SetCurveCount(3);
  graph_.SetCurveColours(2, 1, 0, kCurve2, 0, 0, 0);
  graph_.SetCurveStyle(2, HV_Freehand::kStyleLine);
  auto count = [](const QImage& shot, COLORREF c) {
    int n = 0;
    for (int y = 0; y < shot.height(); ++y)
      for (int x = 0; x < shot.width(); ++x) n += PixelAt(shot, x, y) == c;
    return n;
  };
  QImage shot = Snapshot(graph_.GetSafeHwnd());
  EXPECT_EQ(count(shot, kCurve2), 0) << "curve 2 was never sent";
  EXPECT_GT(count(shot, kCurve1), 250);
  // A new layout forgets every row until the owner sends them again.
  ASSERT_TRUE(graph_.Layout());
  graph_.RedrawAll();
  shot = Snapshot(graph_.GetSafeHwnd());
  EXPECT_EQ(count(shot, kCurve0), 0);
  EXPECT_EQ(count(shot, kCurve1), 0);
  graph_.SetCurveData(1, 2, flat_.data(), 301);
  shot = Snapshot(graph_.GetSafeHwnd());
  EXPECT_GT(count(shot, kCurve1), 250);
  EXPECT_EQ(count(shot, kCurve0), 0);
  // What the user draws is shown even on a curve the owner never sent.
  graph_.SetActiveCurve(2);
  ASSERT_TRUE(graph_.BeginEdit(40, 60));
  (void)graph_.TrackEdit(80, 60);
  (void)graph_.EndEdit();
  shot = Snapshot(graph_.GetSafeHwnd());
  EXPECT_GE(count(shot, kCurve2), 30);
}

// The grid's numbers in the scale strips are drawn over the strip's
// background: between the strokes of each number the background shows,
// with no box of the drawing surface's own background colour behind it.
TEST_F(FreehandPaint, TheGridNumbersInTheScaleStripsLeaveTheBackgroundBetweenTheirStrokes) {
  graph_.SetScaleStrips(0, 40, 0, nullptr, nullptr, 4);
  graph_.SetScaleStrips(1, 20, 0, nullptr, nullptr, 4);
  ASSERT_TRUE(graph_.Layout());
  graph_.SetCurveData(1, 2, flat_.data(), static_cast<int>(graph_.PointCount()));
  graph_.UpdateWindow();
  Pump();
  const QImage shot = Snapshot(graph_.GetSafeHwnd());
  const struct Strip {
    const char* what;
    RECT rect;
  } strips[] = {{"the x numbers below the plot", graph_.Axis(1).strips[0].rect},
                {"the y numbers left of the plot", graph_.Axis(0).strips[0].rect}};
  for (const Strip& s : strips) {
    SCOPED_TRACE(s.what);
    ASSERT_GT(s.rect.right - s.rect.left, 0);
    ASSERT_GT(s.rect.bottom - s.rect.top, 0);
    int text = 0, boxed = 0;
    for (int y = s.rect.top; y < s.rect.bottom; ++y)
      for (int x = s.rect.left; x < s.rect.right; ++x) {
        const COLORREF c = PixelAt(shot, x, y);
        text += c == kGrid || c == kGrid0;
        boxed += c == RGB(255, 255, 255);
      }
    EXPECT_GT(text, 20) << "the numbers are drawn";
    EXPECT_EQ(boxed, 0);
  }
}

// Captions at the plot's corners, in-plot numbers at the grid lines (none
// running into a caption) and a spectrum's marker at its highest column.
TEST_F(FreehandPaint, CaptionsNumbersAndTheHighestColumnsMarker) {
  graph_.SetAxisLabel(0, 0, 0, "Hz", 4);
  graph_.SetAxisLabel(1, 0, 16, "dB", 4);
  graph_.SetAxisFormat(0, "%2.0f");
  graph_.SetAxisFormat(1, "%2.0f");
  std::vector<float> peak(301, -80.0f);
  peak[200] = 30;
  graph_.SetCurveData(1, 2, peak.data(), 301);
  ASSERT_TRUE(graph_.AddCurveMarker(1, 0, 1.0f, 0, 1));
  EXPECT_FALSE(graph_.AddCurveMarker(1, 1, 1.0f, 0, 1)) << "kind 1 is no marker";
  EXPECT_FALSE(graph_.AddCurveMarker(5, 0, 1.0f, 0, 1));
  const QImage shot = Snapshot(graph_.GetSafeHwnd());
  const RECT hz = graph_.AxisLabelRect(0), db = graph_.AxisLabelRect(1);
  EXPECT_EQ(hz.right, 300 - 2);
  EXPECT_EQ(hz.bottom, 200 - 1);
  EXPECT_EQ(db.left, 2);
  EXPECT_EQ(db.top, 17);
  // x numbers every 50 from the grid, the 0 line's and those under "Hz" left out.
  const std::vector<std::string> xs = graph_.AxisNumbers(0);
  ASSERT_FALSE(xs.empty());
  EXPECT_EQ(xs.front(), "0");
  for (const std::string& x : xs) EXPECT_EQ(std::atoi(x.c_str()) % 50, 0) << x;
  EXPECT_LT(std::atoi(xs.back().c_str()), 300);
  const std::vector<std::string> ys = graph_.AxisNumbers(1);
  ASSERT_GE(ys.size(), 2u);
  for (size_t i = 1; i < ys.size(); ++i) EXPECT_GT(std::atoi(ys[i].c_str()), std::atoi(ys[i - 1].c_str()));
  POINT at{};
  ASSERT_TRUE(graph_.MarkerPoint(1, &at));
  EXPECT_EQ(at.x, 200);
  EXPECT_EQ(at.y, static_cast<int>(graph_.Points(1)[200].row));
  EXPECT_FALSE(graph_.MarkerPoint(0, nullptr)) << "curve 0 has no marker";
  // The triangle's body in the curve's colour just above its tip.
  int body = 0;
  for (int y = at.y - 5; y < at.y; ++y)
    for (int x = at.x - 3; x <= at.x + 3; ++x) body += PixelAt(shot, x, y) == kCurve1;
  EXPECT_GE(body, 8);
}

// An x number in the bottom strip, centred on its grid line, is drawn only
// when its left edge is at or right of the strip's left edge and its right
// edge left of the strip's right edge. As the x range widens upwards the
// number of 300 moves left until it ends on the strip's right edge, one
// short of it and one past it on the way; as it widens downwards the number
// of 0 moves right onto the strip's left edge.
TEST_F(FreehandPaint, AnXNumberIsDrawnOnlyWhenItEndsLeftOfTheStripsRightEdge) {
  graph_.SetAxisFormat(0, "%2.0f");
  graph_.SetScaleStrips(1, 20, 0, nullptr, nullptr, 4);
  int atEdge = 0, oneShort = 0, onePast = 0, atLeft = 0, leftShort = 0, leftPast = 0;
  for (int tenths = -200; tenths <= 200; ++tenths) {
    SCOPED_TRACE(tenths);
    if (tenths < 0)
      graph_.SetRanges(nullptr, 0, tenths / 10.0, 300, -100, 100);
    else
      graph_.SetRanges(nullptr, 0, 0, 300 + tenths / 10.0, -100, 100);
    ASSERT_TRUE(graph_.Layout());
    graph_.SetCurveData(1, 2, flat_.data(), static_cast<int>(graph_.PointCount()));
    graph_.RedrawAll();
    const QImage shot = Snapshot(graph_.GetSafeHwnd());
    const RECT strip = graph_.Axis(1).strips[0].rect;
    HDC dc = ::GetDC(graph_.GetSafeHwnd());
    CFont font;
    CDC* cdc = CDC::FromHandle(dc);
    ASSERT_TRUE(font.CreatePointFont(70, "Arial", cdc));
    CFont* old = cdc->SelectObject(&font);
    for (const FreehandGridLine& l : graph_.DrawnGrid(0)) {
      if (!l.labelled || l.label.empty()) continue;
      const CSize size = cdc->GetTextExtent(l.label.c_str(), static_cast<int>(l.label.size()));
      const int left = l.pixel - size.cx / 2, end = left + size.cx;
      atEdge += end == strip.right;
      oneShort += end == strip.right - 1;
      onePast += end == strip.right + 1;
      atLeft += left == strip.left;
      leftShort += left == strip.left - 1;
      leftPast += left == strip.left + 1;
      int ink = 0;
      for (int y = strip.top; y < strip.bottom; ++y)
        for (int x = std::max(left, 0); x < std::min<int>(end, shot.width()); ++x) {
          const COLORREF c = PixelAt(shot, x, y);
          ink += c == kGrid || c == kGrid0;
        }
      EXPECT_EQ(ink > 0, left >= strip.left && end < strip.right)
          << l.label << " from " << left << " to " << end << " in " << strip.left << ".." << strip.right;
    }
    cdc->SelectObject(old);
    ::ReleaseDC(graph_.GetSafeHwnd(), dc);
  }
  EXPECT_GT(atEdge, 0);
  EXPECT_GT(oneShort, 0);
  EXPECT_GT(onePast, 0);
  EXPECT_GT(atLeft, 0);
  EXPECT_GT(leftShort, 0);
  EXPECT_GT(leftPast, 0);
}

// A y number in the left strip is drawn only when its top is at or below
// the strip's top and its bottom above the strip's bottom. With the numbers
// centred on their rows, widening the y range upwards brings the number of
// 100 down onto the strip's top, and widening it downwards brings the
// number of -100 up onto the strip's bottom, a pixel either side on the way.
TEST_F(FreehandPaint, AYNumberIsDrawnOnlyWhenItLiesWithinTheStripsHeight) {
  graph_.SetAxisFormat(1, "%2.0f");
  graph_.SetScaleStrips(0, 40, 0, nullptr, nullptr, 4);
  int atTop = 0, topShort = 0, topPast = 0, atBottom = 0, bottomShort = 0, bottomPast = 0;
  graph_.SetAxisNumberFormat(0, "%2.0f", 2, 1, 0);
  for (const bool upwards : {true, false}) {
    for (int tenths = 0; tenths <= 200; ++tenths) {
      SCOPED_TRACE(testing::Message() << (upwards ? "up " : "down ") << tenths);
      if (upwards)
        graph_.SetRanges(nullptr, 0, 0, 300, -100, 100 + tenths / 10.0);
      else
        graph_.SetRanges(nullptr, 0, 0, 300, -100 - tenths / 10.0, 100);
      ASSERT_TRUE(graph_.Layout());
      graph_.SetCurveData(1, 2, flat_.data(), static_cast<int>(graph_.PointCount()));
      graph_.RedrawAll();
      const QImage shot = Snapshot(graph_.GetSafeHwnd());
      const RECT strip = graph_.Axis(0).strips[0].rect;
      HDC dc = ::GetDC(graph_.GetSafeHwnd());
      CFont font;
      CDC* cdc = CDC::FromHandle(dc);
      ASSERT_TRUE(font.CreatePointFont(70, "Arial", cdc));
      CFont* old = cdc->SelectObject(&font);
      for (const FreehandGridLine& l : graph_.DrawnGrid(1)) {
        if (l.label.empty()) continue;
        const CSize size = cdc->GetTextExtent(l.label.c_str(), static_cast<int>(l.label.size()));
        const int top = l.pixel - size.cy / 2, end = top + size.cy;
        atTop += top == strip.top, topShort += top == strip.top - 1, topPast += top == strip.top + 1;
        atBottom += end == strip.bottom, bottomShort += end == strip.bottom - 1, bottomPast += end == strip.bottom + 1;
        int ink = 0;
        for (int y = std::max<int>(top, strip.top); y < std::min<int>(end, strip.bottom); ++y)
          for (int x = strip.left; x < strip.right; ++x) {
            const COLORREF c = PixelAt(shot, x, y);
            ink += c == kGrid || c == kGrid0;
          }
        EXPECT_EQ(ink > 0, top >= strip.top && end < strip.bottom)
            << l.label << " from " << top << " to " << end << " in " << strip.top << ".." << strip.bottom;
      }
      cdc->SelectObject(old);
      ::ReleaseDC(graph_.GetSafeHwnd(), dc);
    }
  }
  EXPECT_GT(atTop, 0);
  EXPECT_GT(topShort, 0);
  EXPECT_GT(topPast, 0);
  EXPECT_GT(atBottom, 0);
  EXPECT_GT(bottomShort, 0);
  EXPECT_GT(bottomPast, 0);
}

// The box of the pixels of `ink` inside `r`; empty when there are none.
RECT InkBox(const QImage& shot, RECT r, COLORREF ink) {
  RECT box{1 << 20, 1 << 20, -1, -1};
  for (int y = std::max<int>(r.top, 0); y < std::min<int>(r.bottom, shot.height()); ++y)
    for (int x = std::max<int>(r.left, 0); x < std::min<int>(r.right, shot.width()); ++x)
      if (PixelAt(shot, x, y) == ink) {
        box.left = std::min<int>(box.left, x), box.top = std::min<int>(box.top, y);
        box.right = std::max<int>(box.right, x + 1), box.bottom = std::max<int>(box.bottom, y + 1);
      }
  return box.right < 0 ? RECT{} : box;
}

// Where the numbers stand: an x number centred on its line, its bottom a
// pixel above the bottom strip's bottom (its top a pixel below the top
// strip's top when there is no bottom strip); a y number by the x axis's
// placement, vertically 0 top on the row, 1 centred, 2 bottom on the row,
// horizontally 0 at the strip's left + margin, 1 centred a pixel to the
// left, 2 ending at the strip's right - margin. Each number's ink is
// compared with the same text drawn alone where the rule puts it.
TEST_F(FreehandPaint, TheNumbersStandWhereTheirPlacementPutsThem) {
  constexpr COLORREF kScale = RGB(250, 250, 10), kScale0 = RGB(10, 250, 250);
  graph_.SetAxisScaleEx(0, 50, kGrid, kGrid0, kScale, kScale0, 1);
  graph_.SetAxisScaleEx(1, 50, kGrid, kGrid0, kScale, kScale0, 1);
  graph_.SetAxisFormat(1, "%2.0f");
  const struct {
    const char* what;
    int axis;  // whose number: 0 x, 1 y
    bool bottomStrip;
    int horizontal, vertical, margin;
  } cases[] = {
      {"x in the bottom strip", 0, true, 2, 1, 0},
      {"x in the top strip", 0, false, 2, 1, 0},
      {"y top on the row, at the left + 3", 1, true, 0, 0, 3},
      {"y centred both ways", 1, true, 1, 1, 0},
      {"y bottom on the row, ending at the right - 4", 1, true, 2, 2, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    graph_.SetAxisNumberFormat(0, "%2.0f", c.horizontal, c.vertical, c.margin);
    graph_.SetScaleStrips(0, c.axis == 1 ? 40 : 0, 0, nullptr, nullptr, 4);
    graph_.SetScaleStrips(1, c.bottomStrip ? 20 : 0, c.bottomStrip ? 0 : 20, nullptr, nullptr, 4);
    ASSERT_TRUE(graph_.Layout());
    graph_.SetCurveData(1, 2, flat_.data(), static_cast<int>(graph_.PointCount()));
    graph_.RedrawAll();
    const QImage shot = Snapshot(graph_.GetSafeHwnd());
    // The number of the middle line that has one.
    const std::vector<FreehandGridLine>& lines = graph_.DrawnGrid(c.axis);
    const FreehandGridLine* line = nullptr;
    for (const FreehandGridLine& l : lines)
      if ((c.axis == 1 || l.labelled) && !l.label.empty() && !l.zero &&
          (line == nullptr || std::abs(l.pixel - 100) < std::abs(line->pixel - 100)))
        line = &l;
    ASSERT_NE(line, nullptr);
    // The text alone, drawn into a surface at (20, 20) with the window's font.
    HDC windowDc = ::GetDC(graph_.GetSafeHwnd());
    CFont font;
    ASSERT_TRUE(font.CreatePointFont(70, "Arial", CDC::FromHandle(windowDc)));
    QImage alone(120, 60, QImage::Format_RGB32);
    alone.fill(0xFF000000u);
    HDC surface = CreateSurfaceDC(&alone, POINT{0, 0}, nullptr);
    ASSERT_NE(surface, nullptr);
    HGDIOBJ old = ::SelectObject(surface, font.GetSafeHandle());
    SIZE size{};
    ::GetTextExtentPoint32(surface, line->label.c_str(), static_cast<int>(line->label.size()), &size);
    ::SetBkMode(surface, TRANSPARENT);
    ::SetTextColor(surface, kScale);
    ::TextOut(surface, 20, 20, line->label.c_str(), static_cast<int>(line->label.size()));
    ::SelectObject(surface, old);
    ReleaseSurfaceDC(surface);
    ::ReleaseDC(graph_.GetSafeHwnd(), windowDc);
    const RECT glyphs = InkBox(alone, RECT{0, 0, 120, 60}, kScale);
    ASSERT_LT(glyphs.left, glyphs.right) << line->label;
    int tx = 0, ty = 0;
    RECT area{};
    if (c.axis == 0) {
      const RECT bottom = graph_.Axis(1).strips[0].rect, top = graph_.Axis(1).strips[1].rect;
      tx = line->pixel - size.cx / 2;
      ty = c.bottomStrip ? bottom.bottom - 1 - size.cy : top.top + 1;
      area = c.bottomStrip ? bottom : top;
    } else {
      const RECT strip = graph_.Axis(0).strips[0].rect;
      ty = c.vertical == 0 ? line->pixel : c.vertical == 1 ? line->pixel - size.cy / 2 : line->pixel - size.cy;
      tx = c.horizontal == 0 ? strip.left + c.margin
           : c.horizontal == 1 ? (strip.left + strip.right - size.cx) / 2 - 1
                               : strip.right - c.margin - size.cx;
      area = strip;
    }
    // Only the chosen number's neighbourhood: its cell widened by 3 pixels.
    area.left = std::max<int>(area.left, tx - 3), area.right = std::min<int>(area.right, tx + size.cx + 3);
    area.top = std::max<int>(area.top, ty - 3), area.bottom = std::min<int>(area.bottom, ty + size.cy + 3);
    const RECT drawn = InkBox(shot, area, kScale);
    SCOPED_TRACE(testing::Message() << "\"" << line->label << "\" at " << tx << "," << ty);
    EXPECT_EQ(drawn.left, tx + glyphs.left - 20);
    EXPECT_EQ(drawn.top, ty + glyphs.top - 20);
    EXPECT_EQ(drawn.right, tx + glyphs.right - 20);
    EXPECT_EQ(drawn.bottom, ty + glyphs.bottom - 20);
  }
}

// Either caption alone, with no numbers in the plot, is drawn at its corner
// and the other axis has none.
TEST_F(FreehandPaint, EachCaptionAloneIsDrawnAtItsCorner) {
  const struct {
    int axis;
    RECT want;  // right and bottom for x, left and top for y
  } cases[] = {{0, {0, 0, 300 - 2, 200 - 1}}, {1, {2, 1, 0, 0}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.axis);
    graph_.SetAxisLabel(0, 0, 0, c.axis == 0 ? "Hz" : "", 4);
    graph_.SetAxisLabel(1, 0, 0, c.axis == 1 ? "dB" : "", 4);
    graph_.RedrawAll();
    (void)Snapshot(graph_.GetSafeHwnd());
    const RECT drawn = graph_.AxisLabelRect(c.axis), other = graph_.AxisLabelRect(1 - c.axis);
    EXPECT_GT(drawn.right - drawn.left, 0);
    EXPECT_GT(drawn.bottom - drawn.top, 0);
    if (c.axis == 0) {
      EXPECT_EQ(drawn.right, c.want.right);
      EXPECT_EQ(drawn.bottom, c.want.bottom);
    } else {
      EXPECT_EQ(drawn.left, c.want.left);
      EXPECT_EQ(drawn.top, c.want.top);
    }
    EXPECT_EQ(other.right - other.left, 0);
    EXPECT_TRUE(graph_.AxisNumbers(0).empty() && graph_.AxisNumbers(1).empty());
  }
}

// An axis's numbers stand inside the plot only while the other axis has no
// label strip on either side: a strip of one pixel or more on either side
// takes them out of the plot.
TEST_F(FreehandPaint, NumbersStandInThePlotOnlyWithoutTheOtherAxissStrips) {
  graph_.SetAxisFormat(0, "%2.0f");
  graph_.SetAxisFormat(1, "%2.0f");
  const struct {
    int stripAxis, first, second;
    bool xInPlot, yInPlot;
  } cases[] = {
      {0, 0, 0, true, true},  {0, 1, 0, true, false}, {0, 0, 1, true, false}, {0, 2, 0, true, false},
      {1, 1, 0, false, true}, {1, 0, 1, false, true}, {1, 0, 2, false, true}, {1, 0, 0, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "strips of axis " << c.stripAxis << ": " << c.first << ", " << c.second);
    graph_.SetScaleStrips(0, 0, 0, "", "", 0);
    graph_.SetScaleStrips(1, 0, 0, "", "", 0);
    graph_.SetScaleStrips(c.stripAxis, c.first, c.second, "", "", 0);
    ASSERT_TRUE(graph_.Layout());
    graph_.RedrawAll();
    (void)Snapshot(graph_.GetSafeHwnd());
    EXPECT_EQ(!graph_.AxisNumbers(0).empty(), c.xInPlot);
    EXPECT_EQ(!graph_.AxisNumbers(1).empty(), c.yInPlot);
  }
}

// Each x scale strip of a size of at least one pixel gives the plot an edge
// of one column beside it, in the zero colour where the range ends at 0.
// The plot reaches one column past the client, so that the right edge
// beside a strip of one pixel lies just outside it: a strip of two shows it.
TEST_F(FreehandPaint, EachXScaleStripGivesThePlotAnEdgeBesideIt) {
  constexpr COLORREF kNone = RGB(0, 0, 0);
  const struct {
    int left, right;
    double lo, hi;
    COLORREF leftEdge, rightEdge;
  } cases[] = {
      {1, 0, 10, 310, kGrid, kNone},  {0, 2, 10, 310, kNone, kGrid},   {0, 0, 10, 310, kNone, kNone},
      {2, 2, 10, 310, kGrid, kGrid},  {1, 2, -310, 0, kGrid, kGrid0},  {1, 2, 0, 310, kGrid0, kGrid},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "strips " << c.left << ", " << c.right << " over " << c.lo << ".." << c.hi);
    graph_.SetRanges(nullptr, 0, c.lo, c.hi, -100, 100);
    graph_.SetScaleStrips(0, c.left, c.right, "", "", 0);
    graph_.SetScaleStrips(1, 0, 0, "", "", 0);
    ASSERT_TRUE(graph_.Layout());
    graph_.SetCurveStyle(0, 0);
    graph_.SetCurveStyle(1, 0);
    graph_.RedrawAll();
    const QImage shot = Snapshot(graph_.GetSafeHwnd());
    const RECT p = graph_.PlotRect();
    // A row between the y grid lines at 50 and 100.
    const int y = Row(75);
    EXPECT_EQ(PixelAt(shot, p.left, y), c.leftEdge);
    if (c.right > 0) {
      EXPECT_EQ(PixelAt(shot, p.right, y), c.rightEdge);
    } else {
      EXPECT_EQ(PixelAt(shot, shot.width() - 1, y), kNone);
    }
  }
}

// The curve window holds five markers, 0 to 4; any other number is refused.
TEST_F(FreehandPaint, TheFiveMarkersAreNumberedZeroToFour) {
  for (const auto& [index, taken] : {std::pair{-1, false}, {0, true}, {4, true}, {5, false}})
    EXPECT_EQ(graph_.SetMarker(index, true, 100, kCurve0), taken) << index;
}

// A window taking over another's settings takes its background, ranges,
// axes' steps and colours and every curve's look; each value here differs
// from a fresh window's, so each row shows the copy.
TEST_F(FreehandPaint, CopiedSettingsTakeTheOthersLookRangesAndCurves) {
  ASSERT_TRUE(graph_.SetBackground(RGB(10, 20, 30), nullptr, 0, 0, 0, 0));
  graph_.SetCurveFactor(1, 2.5f);
  const struct {
    const char* what;
    std::function<double(const HV_Freehand&)> value;
  } rows[] = {
      {"background", [](const HV_Freehand& g) { return static_cast<double>(g.BackgroundColour()); }},
      {"x range end", [](const HV_Freehand& g) { return g.Axis(0).max; }},
      {"y range start", [](const HV_Freehand& g) { return g.Axis(1).min; }},
      {"y shown start", [](const HV_Freehand& g) { return g.Axis(1).lo; }},
      {"x step", [](const HV_Freehand& g) { return static_cast<double>(g.Axis(0).step); }},
      {"y step", [](const HV_Freehand& g) { return static_cast<double>(g.Axis(1).step); }},
      {"y scale colour", [](const HV_Freehand& g) { return static_cast<double>(g.Axis(1).scale); }},
      {"y zero colour", [](const HV_Freehand& g) { return static_cast<double>(g.Axis(1).scale0); }},
      {"curve count", [](const HV_Freehand& g) { return static_cast<double>(g.CurveCount()); }},
      {"first curve's colour", [](const HV_Freehand& g) { return static_cast<double>(g.CurveRecord(0).colour); }},
      {"last curve's colour", [](const HV_Freehand& g) { return static_cast<double>(g.CurveRecord(1).colour); }},
      {"last curve's factor", [](const HV_Freehand& g) { return static_cast<double>(g.CurveRecord(1).factor); }},
  };
  const HV_Freehand fresh;
  HV_Freehand copy;
  copy.CopySettings(graph_);
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    ASSERT_NE(r.value(fresh), r.value(graph_)) << "the row would show nothing";
    EXPECT_EQ(r.value(copy), r.value(graph_));
  }
}

// Every marker switched on within the x range stands as a line of its
// colour at its column, the last of the five too; one switched off or
// outside the range shows nowhere.
TEST_F(FreehandPaint, EveryMarkerOnWithinTheRangeStandsAtItsColumn) {
  const struct {
    int index;
    bool on;
    double value;
    COLORREF colour;
    int column;  // -1: not shown
  } markers[] = {
      {0, true, 60, RGB(255, 0, 255), 60},
      {1, false, 120, RGB(0, 255, 255), -1},
      {2, true, 400, RGB(255, 128, 0), -1},
      {4, true, 240, RGB(128, 0, 255), 241},
  };
  for (const auto& m : markers) ASSERT_TRUE(graph_.SetMarker(m.index, m.on, m.value, m.colour));
  graph_.UpdateWindow();
  Pump();
  const QImage shot = Snapshot(graph_.GetSafeHwnd());
  const int y = Row(70);
  for (const auto& m : markers) {
    SCOPED_TRACE(m.index);
    std::vector<int> columns;
    for (int x = 0; x < shot.width(); ++x)
      if (PixelAt(shot, x, y) == m.colour) columns.push_back(x);
    EXPECT_EQ(columns, m.column < 0 ? std::vector<int>{} : std::vector<int>{m.column});
  }
}

// Each axis setter takes axis 0 (x) and axis 1 (y), each only its own, and
// refuses any other number without touching either axis.
TEST_F(FreehandPaint, EachAxisSetterSetsOnlyTheAxisItNames) {
  const struct {
    const char* name;
    std::function<void(HV_Freehand&, int)> set;
    std::function<bool(const FreehandAxis&)> took;
  } setters[] = {
      {"auto scale", [](HV_Freehand& g, int a) { g.SetAxisAutoScale(a, 3, 9, RGB(1, 2, 3), RGB(4, 5, 6), 0); },
       [](const FreehandAxis& x) { return x.autoStep && x.minDivisions == 3 && x.maxDivisions == 9; }},
      {"scale", [](HV_Freehand& g, int a) { g.SetAxisScale(a, 37, RGB(1, 2, 3), RGB(4, 5, 6), 0); },
       [](const FreehandAxis& x) { return !x.autoStep && x.step == 37.0f && x.scale == RGB(1, 2, 3); }},
      {"scale with grid colours",
       [](HV_Freehand& g, int a) { g.SetAxisScaleEx(a, 41, RGB(7, 8, 9), RGB(1, 1, 1), RGB(2, 2, 2), RGB(3, 3, 3), 0); },
       [](const FreehandAxis& x) { return x.step == 41.0f && x.grid == RGB(7, 8, 9) && x.scale0 == RGB(3, 3, 3); }},
      {"number format", [](HV_Freehand& g, int a) { g.SetAxisNumberFormat(a, "%.3f", 5, 6, 7); },
       [](const FreehandAxis& x) { return x.format == "%.3f" && x.labelMargin == 7; }},
      {"grid lines", [](HV_Freehand& g, int a) { g.SetAxisGridLines(a, false); },
       [](const FreehandAxis& x) { return !x.gridLines; }},
  };
  for (const auto& s : setters) {
    for (int axis : {-1, 0, 1, 2}) {
      SCOPED_TRACE(testing::Message() << s.name << " on axis " << axis);
      HV_Freehand fresh;
      ASSERT_TRUE(fresh.Create("", WS_CHILD, RECT{0, 0, 100, 80}, &owner_, 101));
      s.set(fresh, axis);
      EXPECT_EQ(s.took(fresh.Axis(0)), axis == 0);
      EXPECT_EQ(s.took(fresh.Axis(1)), axis == 1);
      fresh.DestroyWindow();
    }
  }
}

// A number format is taken only with exactly one conversion of f, g or e
// (flags, width and precision allowed, "%%" as text); any other would read
// arguments that are not there, and the axis is left without numbers.
TEST_F(FreehandPaint, OnlyAFormatOfOneRealConversionNumbersTheAxis) {
  const struct {
    const char* format;
    const char* first;  // the first number, null: none drawn
  } cases[] = {
      {"%.1f", "0.0"},        {"%+.2f", "+0.00"},     {"%5.0f", "0"},       {"%g Hz", "0 Hz"},
      {"%.1e", "0.0e+00"},    {"%%%.0f", "%0"},       {"%-#3.1F", "0.0"},    {"%E", "0.000000E+00"},
      {"%d", nullptr},        {"%s", nullptr},        {"%f %f", nullptr},    {"", nullptr},
      {"%", nullptr},         {"%.1f%n", nullptr},    {"plain", nullptr},    {"%5", nullptr},
      {"%ld", nullptr},       {"%.f%%", "0%"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    graph_.SetAxisFormat(0, c.format);
    (void)Snapshot(graph_.GetSafeHwnd());
    const std::vector<std::string> xs = graph_.AxisNumbers(0);
    if (c.first != nullptr) {
      ASSERT_FALSE(xs.empty());
      EXPECT_EQ(xs.front(), c.first);
    } else {
      EXPECT_TRUE(xs.empty()) << xs.front();
    }
  }
}

TEST_F(FreehandPaint, ThePositionLineIsDrawnOncePerColumn) {
  struct Step {
    double value;
    int column, drawsAdded;
  };
  const Step steps[] = {
      {100, 100, 1},  // first line
      {100.1, 100, 0},  // the same column: nothing
      {149.5, 150, 2},  // the old one taken away, the new one drawn
      {400, -1, 1},   // outside: taken away
      {400, -1, 0},
  };
  ASSERT_EQ(graph_.PointCount(), 301);
  ASSERT_EQ(graph_.PlotRect().left, 0);
  for (const Step& s : steps) {
    SCOPED_TRACE(s.value);
    const int before = graph_.PositionLinesDrawn();
    graph_.DrawPositionLine(s.value);
    EXPECT_EQ(graph_.PositionColumn(), s.column);
    EXPECT_EQ(graph_.PositionLinesDrawn() - before, s.drawsAdded);
  }
}

TEST_F(FreehandPaint, TheStatusTextShowsTheValueAndGoesAfterFiveSeconds) {
  graph_.SetStatusTextMode(true);
  const HWND g = graph_.GetSafeHwnd();
  rx::ui::testing::MouseMove(g, POINT{150, 50});
  EXPECT_EQ(graph_.StatusText(), "50.25");  // row 50 of 201 over -100..100
  graph_.UpdateWindow();
  Pump();
  // The text in the y grid colour on the background at the bottom left.
  const QImage shot = Snapshot(g);
  const QRect ink = rx::ui::testing::InkBox(shot, QRect(0, 150, 80, 50), kGrid);
  EXPECT_FALSE(ink.isEmpty());
  EXPECT_GE(ink.bottom(), 185);
  rx::ui::testing::Advance(4000);
  rx::ui::testing::MouseMove(g, POINT{150, 100});
  EXPECT_EQ(graph_.StatusText(), "0.50");
  rx::ui::testing::Advance(4990);
  EXPECT_EQ(graph_.StatusText(), "0.50");
  rx::ui::testing::Advance(20);
  EXPECT_EQ(graph_.StatusText(), "");
}

// Legend and help texts take a font of the plot's height (7 to 8.5
// points); a help text breaks at its line feeds and ends at the plot's
// bottom.
TEST_F(FreehandPaint, LegendAndHelpTextsFollowThePlotHeight) {
  constexpr COLORREF kHelp = RGB(255, 255, 255), kLegend = RGB(240, 0, 0);  // drawn at 2/3: RGB(160, 0, 0)
  graph_.SetCurveLegend(2, 1, kLegend, 1.0f, "Filter", "");
  graph_.SetCurveStyle(2, 0);
  graph_.SetAxisScale(0, 0, kGrid, kGrid0, 1);
  graph_.SetAxisScale(1, 0, kGrid, kGrid0, 1);
  graph_.SetCurveData(2, 2, flat_.data(), 301);
  const HWND g = graph_.GetSafeHwnd();
  auto ink = [&](const char* help, COLORREF colour) {
    graph_.SetHelpText(help);
    graph_.RedrawAll();
    graph_.UpdateWindow();
    Pump();
    const QImage shot = Snapshot(g);
    return rx::ui::testing::InkBox(shot, QRect(0, 0, shot.width(), shot.height()), colour);
  };
  const QRect one = ink("Draw", kHelp), two = ink("Draw\nErase", kHelp);
  ASSERT_FALSE(one.isEmpty());
  ASSERT_FALSE(two.isEmpty());
  EXPECT_GT(two.height(), one.height() * 8 / 5) << "two lines";
  EXPECT_LE(two.bottom(), graph_.PlotRect().bottom + 1);
  EXPECT_LT(two.top(), one.top());
  const QRect tall = ink("", RGB(160, 0, 0));
  ::MoveWindow(g, 0, 0, 300, 50, TRUE);
  Pump();
  const QRect low = ink("", RGB(160, 0, 0));
  ASSERT_FALSE(tall.isEmpty());
  ASSERT_FALSE(low.isEmpty());
  EXPECT_GT(tall.width(), low.width()) << "8.5 points on 200 rows, 7 on 50";
}

// The background picture (a part of the owner's) is stretched over the
// whole client, whatever its size.
TEST_F(FreehandPaint, TheBackgroundPictureFillsTheClient) {
  rx::CDIB owner;
  ASSERT_TRUE(owner.Create(40, 40, 3));
  std::fill_n(owner.Bits(), owner.BitsSize(), uint8_t{90});  // grey 90, 90, 90
  graph_.SetAxisScale(0, 0, kGrid, kGrid0, 1);
  graph_.SetAxisScale(1, 0, kGrid, kGrid0, 1);
  graph_.SetCurveStyle(0, 0);
  graph_.SetCurveStyle(1, 0);
  ASSERT_TRUE(graph_.SetBackground(RGB(0, 0, 0), &owner, 0, 0, 20, 20));
  graph_.UpdateWindow();
  Pump();
  const QImage shot = Snapshot(graph_.GetSafeHwnd());
  for (const QPoint& p : {QPoint(5, 5), QPoint(150, 100), QPoint(295, 195)})
    EXPECT_EQ(rx::ui::testing::PixelAt(shot, p.x(), p.y()), RGB(90, 90, 90)) << p.x() << "," << p.y();
}

TEST_F(FreehandPaint, StraightLinesSnapToTheGridLinesDrawnLast) {
  // y lines every 50 over -100..100: rows of 100, 50, 0, -50, -100.
  graph_.SetYValueKind(3);
  graph_.SetMouseMode(HV_Freehand::kModeLine);
  const HWND g = graph_.GetSafeHwnd();
  rx::ui::testing::MouseDown(g, POINT{100, 45});  // nearest line: 50 at row 50
  rx::ui::testing::MouseMove(g, POINT{120, 160}, rx::ui::testing::kLeft);  // nearest: -50
  rx::ui::testing::MouseUp(g, POINT{120, 160});
  Pump();
  EXPECT_FLOAT_EQ(graph_.Points(0)[100].row, static_cast<float>(Row(50)));
  EXPECT_FLOAT_EQ(graph_.Points(0)[120].row, static_cast<float>(static_cast<int>(201 - 50 * 201.0 / 200)));
  // Drawing freehand does not snap.
  graph_.SetMouseMode(HV_Freehand::kModeDraw);
  graph_.SetSmoothing(false);
  rx::ui::testing::MouseDown(g, POINT{200, 45});
  rx::ui::testing::MouseUp(g, POINT{200, 45});
  EXPECT_FLOAT_EQ(graph_.Points(0)[200].row, 45);
}

TEST_F(FreehandPaint, TheWindowMatchesItsPicture) {
  // Without strips there are no labels, so the picture depends on no font.
  QImage shot = Snapshot(graph_.GetSafeHwnd()).convertToFormat(QImage::Format_RGB32);
  const std::string path = RX_SOURCE_DIR + "/effectui/tests/golden/freehand-300x200.png";
  QImage golden(QString::fromStdString(path));
  ASSERT_FALSE(golden.isNull()) << path;
  golden = golden.convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(golden.size(), shot.size());
  int differ = 0;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x) differ += shot.pixel(x, y) != golden.pixel(x, y);
  EXPECT_EQ(differ, 0);
}

}  // namespace
