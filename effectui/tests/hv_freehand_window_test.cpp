// The curve window with an owner: notifications, zoom and ranges asking
// for the curves again, the layout of its columns, and the mouse gestures
// on curves sent through the per-column exchange.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "effectui/curves/hv_freehand.h"
#include "effectui/curves/hv_freehand_ruler.h"
#include "platform/ui/testing/fixture.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace {

using rx::ui::testing::Pump;

// The owner: keeps its curve array, answers the window's requests with the
// exchange and records every request.
class Owner : public CWnd {
 public:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_CURVE_DATA_REQUEST) {
      requests.push_back(static_cast<int>(lParam));
      senders.push_back(reinterpret_cast<HWND>(wParam));
      const int code = LOWORD(lParam), curve = HIWORD(lParam);
      if (graph != nullptr && code != HV_Freehand::kNotifyRange && curve < 5 && !values[curve].empty())
        graph->SetCurveData(curve, code, values[curve].data(), static_cast<int>(values[curve].size()));
      return 1;
    }
    return CWnd::WindowProc(msg, wParam, lParam);
  }
  int Count(int code, int curve = -1) const {
    int n = 0;
    for (int r : requests)
      if (LOWORD(r) == code && (curve < 0 || HIWORD(r) == curve)) ++n;
    return n;
  }
  HV_Freehand* graph = nullptr;
  std::vector<float> values[5];
  std::vector<int> requests;
  std::vector<HWND> senders;
};

class FreehandWindow : public rx::ui::testing::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    ASSERT_TRUE(owner_.CreateEx(0, nullptr, "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 500, 400, nullptr,
                                nullptr));
    ASSERT_TRUE(graph_.Create("", WS_CHILD | WS_VISIBLE | SS_NOTIFY, RECT{0, 0, 299, 199}, &owner_, 100));
    owner_.graph = &graph_;
  }
  // A linear plot over 0..100 both ways: a 299 x 199 client widened by one
  // gives 300 columns and rows 0-200; curve 0 is a flat line at 50.
  void SetUpFlat() {
    graph_.SetRanges(nullptr, 0, 0, 100, 0, 100);
    ASSERT_TRUE(graph_.Layout());
    owner_.values[0].assign(300, 50.0f);
    graph_.Refresh(false);
    Pump();
    owner_.requests.clear();
  }
  HWND G() { return graph_.GetSafeHwnd(); }
  Owner owner_;
  HV_Freehand graph_;
};

TEST_F(FreehandWindow, NotificationsReachTheOwnerByTheFirstWayThatApplies) {
  // Posted message: wParam the window, the curve high and the code low.
  graph_.Notify(2, HV_Freehand::kNotifyChanged);
  EXPECT_TRUE(owner_.requests.empty());
  Pump();
  ASSERT_EQ(owner_.requests.size(), 1u);
  EXPECT_EQ(owner_.requests[0], MAKELPARAM(1, 2));
  EXPECT_EQ(owner_.senders[0], G());
  // Sent: answered at once.
  EXPECT_EQ(graph_.Notify(0, HV_Freehand::kNotifyReload, true), 1);
  EXPECT_EQ(owner_.requests.size(), 2u);
  // A callback takes over from the message.
  int seen = -1;
  graph_.SetNotifyCallback([&](HV_Freehand*, LPARAM l) {
    seen = static_cast<int>(l);
    return LRESULT{7};
  });
  EXPECT_EQ(graph_.Notify(1, 4), 7);
  EXPECT_EQ(seen, MAKELPARAM(4, 1));
  graph_.SetNotifyCallback({});
  // A bound array runs the exchange itself.
  std::vector<float> bound(300, 25.0f);
  graph_.SetRanges(bound.data(), 300, 0, 100, 0, 100);
  graph_.Layout();
  owner_.requests.clear();
  EXPECT_EQ(graph_.Notify(0, HV_Freehand::kNotifyReload), 1);
  EXPECT_FLOAT_EQ(graph_.Points(0)[10].row, 150);
  Pump();
  EXPECT_TRUE(owner_.requests.empty());
  // Without a parent nothing is told, not even a callback.
  HV_Freehand orphan;
  EXPECT_EQ(orphan.Notify(0, 1), 0);
  bool called = false;
  orphan.SetNotifyCallback([&](HV_Freehand*, LPARAM) {
    called = true;
    return LRESULT{7};
  });
  EXPECT_EQ(orphan.Notify(0, 1), 0);
  EXPECT_FALSE(called);
}

TEST_F(FreehandWindow, RangeChangesAskForEveryCurveAgain) {
  SetUpFlat();
  owner_.values[1].assign(300, 10.0f);
  graph_.SetCurveData(1, 2, owner_.values[1].data(), 300);  // two curves now
  ASSERT_EQ(graph_.CurveCount(), 2);
  struct Case {
    const char* what;
    std::function<bool(HV_Freehand&)> act;
    bool result;
    double lo, hi, zoom;
    int reloads, announces;  // per curve, and of the range
  };
  const Case cases[] = {
      {"zero width", [](HV_Freehand& g) { return g.SetVisibleRange(0, 50, 50, true, true); }, false, 0, 100, 1, 0, 0},
      {"beyond both ends", [](HV_Freehand& g) { return g.SetVisibleRange(0, -10, 150, true, true); }, true, 0, 100, 1,
       1, 1},
      {"zoom in about the middle", [](HV_Freehand& g) { return g.ZoomInStep(0, true); }, true, 25, 75, 2, 1, 1},
      {"zoom out at 1", [](HV_Freehand& g) { return g.ZoomOutStep(0, true); }, false, 0, 100, 1, 0, 0},
      {"zoom out from 4 to 2",
       [](HV_Freehand& g) {
         g.AxisRecord(0).zoom = 4;
         g.SetVisibleRange(0, 37.5, 62.5, false, false);
         return g.ZoomOutStep(0, true);
       },
       true, 25, 75, 2, 1, 1},
      {"zoom out about 50 from 40-60",
       [](HV_Freehand& g) {
         g.SetVisibleRange(0, 40, 60, false, false);
         return g.ZoomAt(0, 50, false);
       },
       true, 20, 80, 100.0 / 60, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    graph_.SetVisibleRange(0, 0, 100, false, false);
    graph_.AxisRecord(0).zoom = 1;
    graph_.AxisRecord(0).position = 0;
    Pump();
    owner_.requests.clear();
    EXPECT_EQ(c.act(graph_), c.result);
    Pump();
    EXPECT_DOUBLE_EQ(graph_.Axis(0).lo, c.lo);
    EXPECT_DOUBLE_EQ(graph_.Axis(0).hi, c.hi);
    EXPECT_NEAR(graph_.Axis(0).zoom, c.zoom, 1e-9);
    EXPECT_EQ(owner_.Count(2, 0), c.reloads);
    EXPECT_EQ(owner_.Count(2, 1), c.reloads);
    EXPECT_EQ(owner_.Count(HV_Freehand::kNotifyRange), c.announces);
  }
  // Steps stop at 128: from 64 the step is taken and reports the end.
  graph_.AxisRecord(0).zoom = 64;
  EXPECT_FALSE(graph_.ZoomInStep(0, true));
  EXPECT_EQ(graph_.Axis(0).zoom, 128);
  EXPECT_FALSE(graph_.ZoomInStep(0, true));
  EXPECT_EQ(graph_.Axis(0).zoom, 128);
  // After a zoom the owner's answer reloads the columns for the new range:
  // the flat line stays flat, now at the zoomed rows.
  Pump();
  EXPECT_FLOAT_EQ(graph_.Points(0)[150].row, 100);
}

// The y axis zooms and scrolls as the x axis does; an axis past the two
// is refused and changes neither.
TEST_F(FreehandWindow, TheYAxisZoomsAndScrollsAsTheXAxisDoes) {
  SetUpFlat();
  const struct {
    const char* what;
    std::function<bool(HV_Freehand&, int)> act;
    bool result;
    double lo, hi;
  } steps[] = {
      {"zoom in about the middle", [](HV_Freehand& g, int a) { return g.ZoomInStep(a, true); }, true, 25, 75},
      {"zoom out from 4 to 2",
       [](HV_Freehand& g, int a) {
         g.AxisRecord(a).zoom = 4;
         g.SetVisibleRange(a, 37.5, 62.5, false, false);
         return g.ZoomOutStep(a, true);
       },
       true, 25, 75},
      {"zoom out about 50 from 40-60",
       [](HV_Freehand& g, int a) {
         g.SetVisibleRange(a, 40, 60, false, false);
         return g.ZoomAt(a, 50, false);
       },
       true, 20, 80},
      {"scrolled to the end at zoom 4",
       [](HV_Freehand& g, int a) {
         g.AxisRecord(a).zoom = 4;
         return g.SetScrollPosition(a, 100);
       },
       true, 75, 100},
  };
  for (const auto& s : steps) {
    for (const int axis : {1, 2, -1}) {
      SCOPED_TRACE(testing::Message() << s.what << ", axis " << axis);
      for (int a : {0, 1}) {
        graph_.SetVisibleRange(a, 0, 100, false, false);
        graph_.AxisRecord(a).zoom = 1;
        graph_.AxisRecord(a).position = 0;
      }
      const bool valid = axis == 1;
      EXPECT_EQ(s.act(graph_, axis), valid && s.result);
      EXPECT_DOUBLE_EQ(graph_.Axis(1).lo, valid ? s.lo : 0);
      EXPECT_DOUBLE_EQ(graph_.Axis(1).hi, valid ? s.hi : 100);
      EXPECT_DOUBLE_EQ(graph_.Axis(0).lo, 0) << "the x axis stays";
      EXPECT_DOUBLE_EQ(graph_.Axis(0).hi, 100);
    }
  }
}

TEST_F(FreehandWindow, LayoutGivesOnePointPerPlotColumn) {
  graph_.MoveWindow(0, 0, 300, 200, FALSE);
  graph_.SetScaleStrips(0, 40, 0, "left", nullptr, 4);
  graph_.SetScaleStrips(1, 20, 0, nullptr, nullptr, 4);
  ASSERT_TRUE(graph_.Layout());
  const RECT p = graph_.PlotRect();
  EXPECT_EQ(p.left, 40);
  EXPECT_EQ(p.right, 301);
  EXPECT_EQ(p.top, 0);
  EXPECT_EQ(p.bottom, 181);
  EXPECT_EQ(graph_.PointCount(), 261);
  for (int c = 0; c < 5; ++c) EXPECT_EQ(graph_.Points(c).size(), 261u);
  // A log axis over 20..20000 reads its ends at the plot's ends.
  graph_.SetRanges(nullptr, 0, 20, 20000, -60, 0);
  graph_.SetAxisFlags(0, FreehandAxis::kFlagLog, false);
  graph_.SetTotalRange(20, 20000, -60, 0);
  EXPECT_NEAR(graph_.PixelToValue(0, 0), 20, 1e-6);
  EXPECT_NEAR(graph_.PixelToValue(0, 261), 20000, 1e-3);
  EXPECT_NEAR(graph_.PixelToValue(1, 0), 0, 1e-9);
  EXPECT_NEAR(graph_.PixelToValue(1, 181), -60, 1e-9);
}

TEST_F(FreehandWindow, ASizeChangeLaysOutAndAsksForTheCurvesAgain) {
  SetUpFlat();
  graph_.MoveWindow(0, 0, 149, 99, TRUE);
  Pump();
  EXPECT_EQ(graph_.PointCount(), 150);
  EXPECT_EQ(owner_.Count(2, 0), 1);
  // The owner's answer filled the new columns: the flat line at half height.
  EXPECT_FLOAT_EQ(graph_.Points(0)[75].row, 50);
}

TEST_F(FreehandWindow, ScrollPositionPlacementAndVisibleRange) {
  SetUpFlat();
  graph_.AxisRecord(0).zoom = 4;
  struct Case {
    double percent;
    bool result;
    double lo, hi;
  };
  for (const Case& c : {Case{0, false, 0, 25}, Case{100, true, 75, 100}, Case{50, true, 37.5, 62.5},
                        Case{150, true, 75, 100}, Case{-5, false, 0, 25}}) {
    SCOPED_TRACE(c.percent);
    EXPECT_EQ(graph_.SetScrollPosition(0, c.percent), c.result);
    EXPECT_DOUBLE_EQ(graph_.Axis(0).lo, c.lo);
    EXPECT_DOUBLE_EQ(graph_.Axis(0).hi, c.hi);
    EXPECT_TRUE(graph_.IsInVisibleRange(0, c.lo));
    EXPECT_FALSE(graph_.IsInVisibleRange(0, c.hi + 0.01));
  }
  // Placed relative to the owner's outer window: less the frame (and the
  // caption) of the owner.
  const int frame = ::GetSystemMetrics(SM_CXDLGFRAME) ? ::GetSystemMetrics(SM_CXDLGFRAME) : 3;
  const int caption = ::GetSystemMetrics(SM_CYCAPTION) ? ::GetSystemMetrics(SM_CYCAPTION) : 19;
  graph_.PlaceWindow(50, 60, 250, 160, true, true);
  RECT r{};
  ::GetWindowRect(G(), &r);
  POINT origin{0, 0};
  ::ClientToScreen(owner_.GetSafeHwnd(), &origin);
  EXPECT_EQ(r.left - origin.x, 50 - frame);
  EXPECT_EQ(r.top - origin.y, 60 - frame - caption);
  EXPECT_EQ(graph_.PointCount(), 201);
}

// SetRanges sets each axis's whole range and shows all of it, whichever
// way round the ends come, unzoomed; a later, narrower range is the new
// limit of what can be shown.
TEST_F(FreehandWindow, SetRangesSetsTheWholeAndTheVisibleRangeOfBothAxes) {
  SetUpFlat();
  graph_.AxisRecord(0).zoom = 4;
  graph_.AxisRecord(1).zoom = 2;
  (void)graph_.SetRanges(nullptr, 0, 300, 20, 50, -50);
  const struct {
    int axis;
    double lo, hi;
  } axes[] = {{0, 20, 300}, {1, -50, 50}};
  for (const auto& a : axes) {
    SCOPED_TRACE(a.axis);
    const FreehandAxis& x = graph_.Axis(a.axis);
    EXPECT_DOUBLE_EQ(x.min, a.lo);
    EXPECT_DOUBLE_EQ(x.max, a.hi);
    EXPECT_DOUBLE_EQ(x.lo, a.lo);
    EXPECT_DOUBLE_EQ(x.hi, a.hi);
    EXPECT_EQ(x.zoom, 1);
    (void)graph_.SetVisibleRange(a.axis, -1000, 1000, false, false);
    EXPECT_DOUBLE_EQ(graph_.Axis(a.axis).lo, a.lo) << "held to the whole range";
    EXPECT_DOUBLE_EQ(graph_.Axis(a.axis).hi, a.hi);
  }
}

// A release ends the window's own hold on the mouse and leaves another
// window's alone.
TEST_F(FreehandWindow, AReleaseEndsOnlyTheWindowsOwnCapture) {
  SetUpFlat();
  ::SendMessage(G(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(150, 100));
  ASSERT_EQ(::GetCapture(), G()) << "the press draws and holds the mouse";
  ::SendMessage(G(), WM_LBUTTONUP, 0, MAKELPARAM(150, 100));
  EXPECT_EQ(::GetCapture(), nullptr);
  ::SetCapture(owner_.GetSafeHwnd());
  ::SendMessage(G(), WM_LBUTTONUP, 0, MAKELPARAM(150, 100));
  EXPECT_EQ(::GetCapture(), owner_.GetSafeHwnd());
  ::ReleaseCapture();
}

TEST_F(FreehandWindow, SkinKeysThroughTheWindow) {
  const std::map<std::string, std::vector<int>> keys = {{"widthFreeHandPen", {5}}, {"colFreeHandLine0", {1, 2, 3}},
                                                        {"colFreeHandLine4", {4, 5, 6}},
                                                        {"scaleFreeHandBorders", {30, 0, 0, 10}}};
  const bool all = graph_.LoadStyle([&](const char* key, int v[4]) {
    auto it = keys.find(key);
    if (it == keys.end()) return 0;
    for (size_t i = 0; i < 4; ++i) v[i] = i < it->second.size() ? it->second[i] : 0;
    return 1;
  });
  EXPECT_FALSE(all);  // most keys are missing
  EXPECT_EQ(graph_.CurveRecord(0).penWidth, 2);
  EXPECT_EQ(graph_.CurveRecord(0).colour, RGB(1, 2, 3));
  // The last curve's key reaches the last curve; the pen width is curve 0's
  // alone; curves whose key is missing keep the window's own red.
  EXPECT_EQ(graph_.CurveRecord(4).colour, RGB(4, 5, 6));
  for (int c = 1; c < HV_Freehand::kCurves - 1; ++c) EXPECT_EQ(graph_.CurveRecord(c).colour, RGB(255, 0, 0)) << c;
  for (int c = 1; c < HV_Freehand::kCurves; ++c) EXPECT_EQ(graph_.CurveRecord(c).penWidth, 1) << c;
  // A curve beyond the five reads as the first.
  for (int c : {-1, 5}) EXPECT_EQ(graph_.CurveRecord(c).colour, RGB(1, 2, 3)) << c;
  ASSERT_TRUE(graph_.Layout());
  EXPECT_EQ(graph_.PlotRect().left, 30);
  EXPECT_EQ(graph_.PlotRect().bottom, 190);  // 199 rows and the one added
  // The factor: 0 and the same value are refused.
  EXPECT_FALSE(graph_.SetCurveFactor(0, 1.0f));
  EXPECT_FALSE(graph_.SetCurveFactor(0, 0.0f));
  EXPECT_TRUE(graph_.SetCurveFactor(0, 2.0f));
  EXPECT_FALSE(graph_.SetCurveFactor(5, 2.0f));
  EXPECT_EQ(graph_.GetCurveFactor(5), 1.0f);
  // Other setters refuse a curve beyond the five too.
  for (int c : {-1, 5}) {
    SCOPED_TRACE(c);
    EXPECT_FALSE(graph_.SetCurveLegend(c, 1, RGB(1, 1, 1), 1.0f, "a", "b"));
    EXPECT_FALSE(graph_.SetCurveColours(c, 1, 1, 0, 0, 0, 0));
  }
  EXPECT_TRUE(graph_.SetCurveLegend(4, 1, RGB(1, 1, 1), 1.0f, "a", "b"));
}

TEST_F(FreehandWindow, DrawingSetsTheColumnsAndTellsTheOwner) {
  SetUpFlat();
  using rx::ui::testing::MouseDown;
  using rx::ui::testing::MouseMove;
  using rx::ui::testing::MouseUp;
  graph_.SetSmoothing(false);
  MouseDown(G(), POINT{100, 40});
  MouseMove(G(), POINT{110, 60}, rx::ui::testing::kLeft);
  // While the user draws, a reload of curve 0 is ignored.
  std::vector<float> other(300, 90.0f);
  EXPECT_EQ(graph_.SetCurveData(0, 2, other.data(), 300), 0);
  EXPECT_EQ(graph_.SetCurveData(1, 2, other.data(), 300), 1);
  MouseUp(G(), POINT{110, 60});
  Pump();
  for (int c = 100; c <= 110; ++c) {
    SCOPED_TRACE(c);
    EXPECT_FLOAT_EQ(graph_.Points(0)[static_cast<size_t>(c)].row, 40 + 2.0f * (c - 100));
    EXPECT_NE(graph_.Points(0)[static_cast<size_t>(c)].flags & kPointValued, 0);
  }
  EXPECT_FLOAT_EQ(graph_.Points(0)[111].row, 100);
  // The owner was told once and read the stroke into its array.
  EXPECT_EQ(owner_.Count(1, 0), 1);
  EXPECT_NEAR(owner_.values[0][105], 100 - 50.0f / 2, 1e-3);
  EXPECT_FLOAT_EQ(owner_.values[0][99], 50);

  // Erasing keeps protected columns; reading back marks the rest.
  graph_.MutablePoints(0)[205].flags |= kPointProtected;
  graph_.SetMouseMode(HV_Freehand::kModeErase);
  MouseDown(G(), POINT{200, 100});
  MouseMove(G(), POINT{210, 100}, rx::ui::testing::kLeft);
  MouseUp(G(), POINT{210, 100});
  Pump();
  EXPECT_EQ(owner_.values[0][203], kMissingErased);
  EXPECT_EQ(owner_.values[0][205], kMissingProtected);
  EXPECT_FLOAT_EQ(owner_.values[0][211], 50);
}

// A stroke takes the plot's last row and column, and nothing on or past its
// bottom or right edge.
TEST_F(FreehandWindow, AStrokeEndsAtThePlotsLastRowAndColumn) {
  struct Case {
    const char* what;
    int dx, dy;  // from the plot's left and top
    bool taken;
  };
  SetUpFlat();
  const RECT p = graph_.PlotRect();
  const int rows = p.bottom - p.top;
  for (const Case& c : {Case{"the last row", 150, rows - 1, true}, Case{"the bottom edge", 150, rows, false},
                        Case{"the last column", 299, 40, true}, Case{"past the last column", 300, 40, false}}) {
    SCOPED_TRACE(c.what);
    SetUpFlat();
    ASSERT_TRUE(graph_.BeginEdit(p.left + c.dx - 1, p.top + 40));
    EXPECT_EQ(graph_.TrackEdit(p.left + c.dx, p.top + c.dy), c.taken);
    graph_.EndEdit();
    if (c.taken) {
      EXPECT_FLOAT_EQ(graph_.Points(0)[static_cast<size_t>(c.dx)].row, static_cast<float>(c.dy));
    }
  }
}

TEST_F(FreehandWindow, SmoothingAfterAStroke) {
  struct Case {
    const char* what;
    int to;
    bool smoothed;
  };
  for (const Case& c : {Case{"five columns stay", 104, false}, Case{"six columns are smoothed", 105, true}}) {
    SCOPED_TRACE(c.what);
    SetUpFlat();
    // A zigzag over the columns, then the release.
    graph_.BeginEdit(100, 20);
    for (int x = 101; x <= c.to; ++x) graph_.TrackEdit(x, x % 2 == 0 ? 20 : 180);
    const std::vector<FreehandPoint> before = graph_.Points(0);
    graph_.EndEdit();
    bool changed = false;
    for (int x = 101; x < c.to; ++x)
      changed |= graph_.Points(0)[static_cast<size_t>(x)].row != before[static_cast<size_t>(x)].row;
    EXPECT_EQ(changed, c.smoothed);
    EXPECT_EQ(graph_.Points(0)[100].row, before[100].row);
    EXPECT_EQ(graph_.Points(0)[static_cast<size_t>(c.to)].row, before[static_cast<size_t>(c.to)].row);
  }
}

TEST_F(FreehandWindow, ZoomPanAndWheel) {
  using namespace rx::ui::testing;
  struct Case {
    const char* what;
    std::function<void(HV_Freehand&, HWND)> act;
    double xLo, xHi, yLo, yHi;
  };
  const Case cases[] = {
      {"a click zooms in by 2 about the point",
       [](HV_Freehand& g, HWND h) {
         g.SetMouseMode(HV_Freehand::kModeZoom);
         Click(h, POINT{150, 100});
       },
       25, 75, 25, 75},
      {"a 40 x 30 band becomes the view",
       [](HV_Freehand& g, HWND h) {
         g.SetMouseMode(HV_Freehand::kModeZoom);
         Drag(h, POINT{30, 40}, POINT{70, 70});
       },
       10, 70.0 / 3, 65, 80},
      {"Ctrl with the release: three times as wide",
       [](HV_Freehand& g, HWND h) {
         g.SetVisibleRange(0, 40, 60, false, false);
         g.SetVisibleRange(1, 40, 60, false, false);
         g.SetMouseMode(HV_Freehand::kModeZoom);
         MouseDown(h, POINT{150, 100}, kLeft, kCtrl);
         MouseUp(h, POINT{150, 100}, kLeft, kCtrl);
       },
       20, 80, 20, 80},
      {"the right button zooms by band, then the left draws again",
       [](HV_Freehand& g, HWND h) {
         g.SetMouseMode(HV_Freehand::kModeDraw);
         g.SetRightMouseMode(HV_Freehand::kModeZoom);
         Drag(h, POINT{30, 40}, POINT{70, 70}, 4, kRight);
         EXPECT_EQ(g.MouseMode(), HV_Freehand::kModeDraw);
       },
       10, 70.0 / 3, 65, 80},
      {"panning stops at the total range, keeping the width",
       [](HV_Freehand& g, HWND h) {
         g.SetVisibleRange(0, 60, 90, false, false);
         g.SetMouseMode(HV_Freehand::kModePan);
         Drag(h, POINT{200, 100}, POINT{20, 100});
       },
       70, 100, 0, 100},
      {"a Ctrl wheel notch with factor 0.1 narrows by 10 %",
       [](HV_Freehand& g, HWND h) {
         g.SetWheel(true, 0, 0.1f);
         ::SetFocus(h);
         Wheel(h, POINT{150, 100}, 120, kCtrl);
       },
       5, 95, 0, 100},
      {"with factor 1 the notch would leave nothing and is refused",
       [](HV_Freehand& g, HWND h) {
         g.SetWheel(true, 0, 1.0f);
         ::SetFocus(h);
         Wheel(h, POINT{150, 100}, 120, kCtrl);
       },
       0, 100, 0, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUpFlat();
    c.act(graph_, G());
    Pump();
    EXPECT_NEAR(graph_.Axis(0).lo, c.xLo, 1e-6);
    EXPECT_NEAR(graph_.Axis(0).hi, c.xHi, 1e-6);
    EXPECT_NEAR(graph_.Axis(1).lo, c.yLo, 1e-6);
    EXPECT_NEAR(graph_.Axis(1).hi, c.yHi, 1e-6);
  }
}

TEST_F(FreehandWindow, ABumpHeldRepeatsEvery100MsAfterTheFirstSecond) {
  using namespace rx::ui::testing;
  SetUpFlat();
  graph_.SetMouseMode(HV_Freehand::kModeBump);
  graph_.SetLiveFlags(2);
  MouseMove(G(), POINT{150, 80});
  MouseDown(G(), POINT{150, 80});
  // The pointer 20 rows above the curve at row 100: pushed down by 2 rows
  // per bump at the pointer.
  EXPECT_NEAR(graph_.Points(0)[150].row, 102, 1e-3);
  int bumps = 1;
  std::vector<int> at;
  float last = graph_.Points(0)[150].row;
  for (int ms = 10; ms <= 2500; ms += 10) {
    Advance(10);
    if (graph_.Points(0)[150].row != last) {
      last = graph_.Points(0)[150].row;
      ++bumps;
      at.push_back(ms);
    }
  }
  MouseUp(G(), POINT{150, 80});
  ASSERT_FALSE(at.empty());
  EXPECT_EQ(at.front(), 1000);
  EXPECT_EQ(bumps, 1 + 1 + 15);  // the press, at 1 s, then every 100 ms to 2.5 s
  for (size_t i = 1; i < at.size(); ++i) EXPECT_EQ(at[i] - at[i - 1], 100);
}

// While a bump is held the owner hears of each repeat only when it asked
// for live changes (flag 2); otherwise it hears of the edit at the release.
TEST_F(FreehandWindow, AHeldBumpTellsTheOwnerOfEachRepeatOnlyWhenLive) {
  using namespace rx::ui::testing;
  for (const int live : {2, 0}) {
    SCOPED_TRACE(live);
    SetUpFlat();
    graph_.SetMouseMode(HV_Freehand::kModeBump);
    graph_.SetLiveFlags(live);
    MouseMove(G(), POINT{150, 80});
    MouseDown(G(), POINT{150, 80});
    Pump();
    owner_.requests.clear();
    for (int ms = 10; ms <= 1500; ms += 10) Advance(10);
    Pump();
    const int heard = owner_.Count(HV_Freehand::kNotifyChanged);
    if (live == 2) {
      EXPECT_EQ(heard, 6) << "at 1 s, then every 100 ms to 1.5 s";
    } else {
      EXPECT_EQ(heard, 0);
    }
    MouseUp(G(), POINT{150, 80});
    Pump();
  }
}

TEST_F(FreehandWindow, TheReadoutTextIsBoundedByItsBuffer) {
  SetUpFlat();
  std::string written;
  graph_.SetValueFormat([&](char* text, size_t size, double, double y) {
    // A format that would write far more than the buffer holds.
    const std::string big(1000, 'x');
    std::snprintf(text, size, "%.1f %s", y, big.c_str());
    written = text;
  });
  graph_.BeginEdit(10, 100);
  rx::ui::testing::MouseMove(G(), POINT{12, 100}, rx::ui::testing::kLeft);
  EXPECT_EQ(graph_.ReadoutText().size(), 399u);
  EXPECT_EQ(graph_.ReadoutText().substr(0, 5), "50.0 ");
  graph_.EndEdit();
  graph_.SetValueFormat({});
  graph_.BeginEdit(10, 100);
  rx::ui::testing::MouseMove(G(), POINT{12, 150}, rx::ui::testing::kLeft);
  EXPECT_EQ(graph_.ReadoutText(), "25.00");
  graph_.EndEdit();
}

// While a curve is drawn the readout tells the curve's own value: divided by
// its scale, and whole numbers with the line pen.
TEST_F(FreehandWindow, TheReadoutWhileDrawingIsTheCurvesOwnValue) {
  SetUpFlat();
  struct Case {
    int mode;
    float scale;
    int y;
    const char* text;
  } cases[] = {
      {HV_Freehand::kModeDraw, 1.0f, 143, "28.50"},
      {HV_Freehand::kModeDraw, 2.0f, 143, "14.25"},
      {HV_Freehand::kModeLine, 2.0f, 141, "15.00"},
      {HV_Freehand::kModeLine, 2.0f, 143, "14.00"},
      {HV_Freehand::kModeErase, 2.0f, 150, "12.50"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + " scale " + std::to_string(c.scale));
    graph_.SetCurveScale(0, c.scale);
    graph_.SetMouseMode(c.mode);
    graph_.BeginEdit(10, 100);
    rx::ui::testing::MouseMove(G(), POINT{12, c.y}, rx::ui::testing::kLeft);
    EXPECT_EQ(graph_.ReadoutText(), c.text);
    graph_.EndEdit();
  }
}

TEST_F(FreehandWindow, DrawingShowsTheReadoutAsATipThatGoesAtTheRelease) {
  SetUpFlat();
  using rx::ui::testing::kLeft;
  struct Case {
    const char* what;
    int mode;
    float scale;
    POINT to;
    const char* tip;  // while the button is held; "" for no tip
  } cases[] = {
      {"drawing", HV_Freehand::kModeDraw, 1.0f, {12, 143}, "28.50"},
      {"drawing a curve shown at twice its values", HV_Freehand::kModeDraw, 2.0f, {40, 143}, "14.25"},
      {"a straight line rounds", HV_Freehand::kModeLine, 2.0f, {12, 141}, "15.00"},
      {"erasing", HV_Freehand::kModeErase, 1.0f, {20, 150}, "25.00"},
      {"a pan tells no value", HV_Freehand::kModePan, 1.0f, {30, 150}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    graph_.SetCurveScale(0, c.scale);
    graph_.SetMouseMode(c.mode);
    // Each press elsewhere than the last: two at one point are a double click.
    rx::ui::testing::MouseDown(G(), POINT{c.to.x - 2, 100}, kLeft);
    rx::ui::testing::MouseMove(G(), c.to, kLeft);
    Pump();
    EXPECT_EQ(graph_.TipText(), c.tip);
    if (c.tip[0] != '\0') {
      EXPECT_EQ(graph_.TipPoint().x, c.to.x);
      EXPECT_EQ(graph_.TipPoint().y, c.to.y);
    }
    rx::ui::testing::MouseUp(G(), c.to, kLeft);
    Pump();
    EXPECT_EQ(graph_.TipText(), "") << "the tip outlived the stroke";
  }
  // The owner's format makes the text; hovering without a press shows none.
  graph_.SetCurveScale(0, 1.0f);
  graph_.SetMouseMode(HV_Freehand::kModeDraw);
  graph_.SetValueFormat([](char* text, size_t size, double x, double y) {
    std::snprintf(text, size, "%.0f Hz %.1f", x, y);
  });
  rx::ui::testing::MouseMove(G(), POINT{150, 100}, 0);
  EXPECT_EQ(graph_.TipText(), "");
  rx::ui::testing::MouseDown(G(), POINT{149, 100}, kLeft);
  rx::ui::testing::MouseMove(G(), POINT{150, 100}, kLeft);
  EXPECT_EQ(graph_.TipText(), "50 Hz 50.0");
  rx::ui::testing::MouseUp(G(), POINT{150, 100}, kLeft);
}

TEST_F(FreehandWindow, ALeftPressInTheRulerStripDragsOnTheRuler) {
  SetUpFlat();
  graph_.SetAxisFlags(0, FreehandAxis::kFlagRuler, false);
  graph_.SetScaleStrips(1, 0, 20, nullptr, nullptr, 4);
  graph_.Layout();
  graph_.Refresh(false);
  Pump();
  auto* project = reinterpret_cast<ProjektInfo*>(0x1);
  std::vector<std::string> calls;
  auto record = [&](const char* step) {
    return [&calls, step](ProjektInfo* p, int x, int y, uint32_t keys, const FreehandRulerSpan&) {
      calls.push_back(std::string(step) + " " + std::to_string(x) + " " + std::to_string(y) +
                      ((keys & MK_CONTROL) != 0 ? " ctrl" : "") + (p == nullptr ? " no project" : ""));
    };
  };
  FreehandRulerHooks hooks;
  hooks.press = [&](ProjektInfo* p, int x, int y, uint32_t keys, const FreehandRulerSpan& span) {
    record("press")(p, x, y, keys, span);
    return 1;
  };
  hooks.track = record("track");
  hooks.release = record("release");
  SetFreehandRulerHooks(hooks);
  using rx::ui::testing::kCtrl;
  using rx::ui::testing::kLeft;
  struct Case {
    const char* what;
    ProjektInfo* project;
    POINT press, move;
    int keys;
    std::vector<std::string> calls;
    bool drawn;  // the curve's column under the press changed
  } cases[] = {
      // The strip's rows 0-19 are the ruler's rows -20..-1.
      {"in the strip", project, {150, 10}, {170, 5}, 0, {"press 150 -10", "track 170 -15", "release 170 -15"}, false},
      {"with Ctrl", project, {60, 19}, {30, 0}, kCtrl, {"press 60 -1 ctrl", "track 30 -20 ctrl", "release 30 -20 ctrl"},
       false},
      {"in the plot", project, {150, 80}, {160, 80}, 0, {}, true},
      {"without a project", nullptr, {150, 10}, {160, 10}, 0, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    graph_.SetProject(c.project);
    graph_.SetMouseMode(HV_Freehand::kModeDraw);
    owner_.values[0].assign(300, 50.0f);
    graph_.Refresh(false);
    Pump();
    calls.clear();
    owner_.requests.clear();
    auto rows = [&] {
      std::vector<float> r;
      for (const FreehandPoint& p : graph_.Points(0)) r.push_back(p.row);
      return r;
    };
    const std::vector<float> before = rows();
    rx::ui::testing::MouseDown(G(), c.press, kLeft, c.keys);
    EXPECT_EQ(graph_.RulerDragging(), !c.calls.empty());
    rx::ui::testing::MouseMove(G(), c.move, kLeft, c.keys);
    EXPECT_EQ(rows() != before, c.drawn);
    rx::ui::testing::MouseUp(G(), c.move, kLeft, c.keys);
    Pump();
    EXPECT_EQ(calls, c.calls);
    EXPECT_FALSE(graph_.RulerDragging());
    EXPECT_FALSE(graph_.Editing());
    if (!c.calls.empty()) {
      EXPECT_GE(owner_.Count(HV_Freehand::kNotifyReload, 0), 2) << "press and release reload";
    }
  }
  SetFreehandRulerHooks({});
}

TEST_F(FreehandWindow, TheRulerStripOpensTheMarkerOrTheGridMenu) {
  SetUpFlat();
  graph_.SetAxisFlags(0, FreehandAxis::kFlagRuler, false);
  graph_.SetScaleStrips(1, 0, 20, nullptr, nullptr, 4);
  graph_.Layout();
  Pump();
  // A fake project with a ruler window: markers at x 40-49 of the ruler,
  // the grid area everywhere else.
  CWnd ruler;
  ASSERT_TRUE(ruler.CreateEx(0, nullptr, "ruler", WS_POPUP, 0, 0, 300, 20, nullptr, nullptr));
  auto* project = reinterpret_cast<ProjektInfo*>(0x1);
  std::vector<std::string> shown;
  FreehandRulerHooks hooks;
  hooks.rulerWindow = [&](ProjektInfo* p) { return p == project ? &ruler : nullptr; };
  hooks.hitMarker = [](ProjektInfo*, POINT at) { return at.x >= 40 && at.x < 50 ? 3 : 0; };
  hooks.hitGridArea = [](ProjektInfo*, POINT) { return true; };
  hooks.showMarkerMenu = [&](ProjektInfo*, CWnd*, POINT, int marker) { shown.push_back("marker " + std::to_string(marker)); };
  hooks.showNamedMenu = [&](ProjektInfo*, CWnd*, POINT, const char* menu, int flags) {
    shown.push_back(std::string(menu) + " " + std::to_string(flags));
    return true;
  };
  SetFreehandRulerHooks(hooks);
  graph_.SetProject(project);
  struct Case {
    const char* what;
    POINT at;
    std::vector<std::string> menus;
  };
  const Case cases[] = {
      {"over a marker", {45, 10}, {"marker 2"}},
      {"over the grid area", {150, 10}, {"POPUP_GRID 2"}},
      {"below the strip", {150, 100}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    shown.clear();
    rx::ui::testing::Click(G(), c.at, rx::ui::testing::kRight);
    Pump();
    EXPECT_EQ(shown, c.menus);
  }
  // A Ctrl+click of the zoom mode on the strip opens the menu too; its
  // release ends that, so the next right-button gesture in the plot runs
  // whole and gives the left button its mode back.
  using rx::ui::testing::kCtrl;
  using rx::ui::testing::kRight;
  for (bool ctrlAtRelease : {true, false}) {
    SCOPED_TRACE(ctrlAtRelease ? "released with Ctrl" : "Ctrl let go first");
    graph_.SetMouseMode(HV_Freehand::kModeZoom);
    graph_.SetRightMouseMode(HV_Freehand::kModePan);
    shown.clear();
    rx::ui::testing::MouseDown(G(), POINT{150, 10}, rx::ui::testing::kLeft, kCtrl);
    rx::ui::testing::MouseUp(G(), POINT{150, 10}, rx::ui::testing::kLeft, ctrlAtRelease ? kCtrl : 0);
    Pump();
    EXPECT_EQ(shown, std::vector<std::string>{"POPUP_GRID 2"});
    const int reloads = owner_.Count(HV_Freehand::kNotifyReload, 0);
    rx::ui::testing::MouseDown(G(), POINT{150, 100}, kRight);
    rx::ui::testing::MouseMove(G(), POINT{170, 100}, kRight);
    rx::ui::testing::MouseUp(G(), POINT{170, 100}, kRight);
    Pump();
    EXPECT_EQ(graph_.MouseMode(), HV_Freehand::kModeZoom) << "the left button kept the right one's mode";
    EXPECT_FALSE(graph_.Editing()) << "the pan never ended";
    EXPECT_GT(owner_.Count(HV_Freehand::kNotifyReload, 0), reloads);
  }
  SetFreehandRulerHooks({});
}

}  // namespace

namespace {
// A window with one item, the box 100..150 x 50..100: its edge is the
// box's right column, and the hooks the curve window calls are recorded
// in order ("edge", "item", "band", "drag x", "dragEdge x", "track x",
// "end", "alt", "dragAlt x", "endAlt", "click").
class ItemWindow : public HV_Freehand {
 public:
  std::vector<std::string> calls;
  bool newItems = true;

 protected:
  bool OnEdge(int x, int y) const { return x == 150 && y >= 50 && y <= 100; }
  bool OnItem(int x, int y) const { return x >= 100 && x < 150 && y >= 50 && y <= 100; }
  bool HitTestItemEdge(int x, int y, int mode) override {
    calls.push_back("edge " + std::to_string(mode));
    return OnEdge(x, y);
  }
  bool HitTestItem(int x, int y) override {
    calls.emplace_back("item");
    return OnItem(x, y);
  }
  bool BeginBand(int, int) override {
    calls.emplace_back("band");
    return newItems;
  }
  void DragItem(int x, int) override { calls.push_back("drag " + std::to_string(x)); }
  void DragItemEdge(int x, int) override { calls.push_back("dragEdge " + std::to_string(x)); }
  bool TrackBand(int x, int) override {
    calls.push_back("track " + std::to_string(x));
    return true;
  }
  void EndBand() override { calls.emplace_back("end"); }
  bool HitTestAlternate(int x, int y) override {
    calls.emplace_back("alt");
    return OnItem(x, y);
  }
  void DragAlternate(int x, int) override { calls.push_back("dragAlt " + std::to_string(x)); }
  void EndAlternate() override { calls.emplace_back("endAlt"); }
  bool ClickItem(int, int) override {
    calls.emplace_back("click");
    return true;
  }
};
}  // namespace

// The press, moves and release of the item modes reach a derived window's
// items through the hooks, in the order the gesture takes them: an edge
// before the item, the item before the band, a new item only in mode 11.
TEST_F(FreehandWindow, TheItemModesReachADerivedWindowsItemsThroughTheHooks) {
  using rx::ui::testing::MouseDown;
  using rx::ui::testing::MouseMove;
  using rx::ui::testing::MouseUp;
  const struct {
    const char* what;
    int mode;
    POINT press;
    std::vector<std::string> calls;
    int held;
  } cases[] = {
      {"band mode on an edge", 4, {150, 70}, {"edge 4", "dragEdge 160", "dragEdge 170"}, HV_Freehand::kHeldEdge},
      {"band mode on an item", 4, {120, 70}, {"edge 4", "item", "drag 160", "drag 170"}, HV_Freehand::kHeldItem},
      {"band mode off the items: a band, no new item", 4, {20, 70}, {"edge 4", "item"}, HV_Freehand::kHeldBand},
      {"item-band mode on an item", 11, {120, 70}, {"edge 11", "item", "drag 160", "drag 170"},
       HV_Freehand::kHeldItem},
      {"item-band mode off the items: a new item follows",
       11,
       {20, 70},
       {"edge 11", "item", "band", "track 160", "track 170", "end"},
       HV_Freehand::kHeldBand},
      {"alternate mode on an item", 8, {120, 70}, {"edge 8", "alt", "dragAlt 160", "dragAlt 170", "endAlt"},
       HV_Freehand::kHeldAlternate},
      {"alternate mode on an edge", 8, {150, 70}, {"edge 8", "dragEdge 160", "dragEdge 170", "endAlt"},
       HV_Freehand::kHeldEdge},
      {"alternate mode off the items: no gesture", 8, {20, 70}, {"edge 8", "alt"}, -1},
      {"click mode", 9, {20, 70}, {"click"}, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ItemWindow w;
    ASSERT_TRUE(w.Create("", WS_CHILD | WS_VISIBLE | SS_NOTIFY, RECT{0, 0, 299, 199}, &owner_, 101));
    w.SetRanges(nullptr, 0, 0, 100, 0, 100);
    ASSERT_TRUE(w.Layout());
    w.SetMouseMode(c.mode);
    MouseDown(w.GetSafeHwnd(), c.press);
    const bool editing = w.Editing();
    const int held = w.HeldPart();
    MouseMove(w.GetSafeHwnd(), POINT{160, 80}, rx::ui::testing::kLeft);
    MouseMove(w.GetSafeHwnd(), POINT{170, 80}, rx::ui::testing::kLeft);
    // Past the plot's right edge the gesture takes no move.
    MouseMove(w.GetSafeHwnd(), POINT{400, 80}, rx::ui::testing::kLeft);
    MouseUp(w.GetSafeHwnd(), POINT{170, 80});
    Pump();
    EXPECT_EQ(w.calls, c.calls);
    EXPECT_EQ(editing, c.held >= 0);
    if (c.held >= 0) {
      EXPECT_EQ(held, c.held);
    }
    EXPECT_FALSE(w.Editing());
    w.DestroyWindow();
  }
}
