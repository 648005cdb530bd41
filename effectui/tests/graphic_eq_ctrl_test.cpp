// The equaliser curve window: placing points, dragging them (also past the
// window's edge), restoring a point and telling the parent.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "effectui/services/graphic_eq_ctrl.h"
#include "guikit/framework/skin_data.h"
#include "guikit/tests/guikit_test_files.h"
#include "platform/ui/testing/fixture.h"
#include "platform/ui/testing/harness.h"
#include "platform/ui/win/winapi.h"

namespace {

// Records the change notifications of its children.
class Parent : public CWnd {
 public:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == CGraphicEQCtrl::kChangedMessage) indices.push_back(static_cast<int>(lParam));
    return CWnd::WindowProc(msg, wParam, lParam);
  }
  std::vector<int> indices;
};

class EqCurveWindow : public rx::ui::testing::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    ASSERT_TRUE(parent_.CreateEx(0, nullptr, "parent", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr));
    ASSERT_TRUE(ctrl_.Create(nullptr, "", WS_CHILD | WS_VISIBLE, RECT{0, 0, 200, 100}, &parent_, 1));
    ctrl_.Setup(10, RGB(0, 255, 0));
    for (int i = 0; i < 10; ++i) ctrl_.SetPoint(i, 10 + 20 * i, -125, 125, 0);
  }
  void Send(UINT msg, int x, int y) { ctrl_.SendMessage(msg, 0, MAKELPARAM(x, y)); }
  Parent parent_;
  CGraphicEQCtrl ctrl_;
};

TEST_F(EqCurveWindow, PlacesAndReadsPointsInIntegerSteps) {
  EXPECT_EQ(ctrl_.GetPointY(0), 50);
  ctrl_.SetValue(2, 1000);  // clamped to the maximum: the top row
  EXPECT_EQ(ctrl_.GetValue(2), 125);
  EXPECT_EQ(ctrl_.GetPointY(2), 0);
  EXPECT_EQ(ctrl_.PointAt(75), 3);
  EXPECT_EQ(ctrl_.PointAt(-50), 0);
  EXPECT_EQ(ctrl_.PointAt(1000), 9);
  // A drag below the window stops at the last row: one step above the minimum.
  Send(WM_LBUTTONDOWN, 70, 50);
  Send(WM_MOUSEMOVE, 70, 500);
  Send(WM_LBUTTONUP, 70, 500);
  EXPECT_EQ(ctrl_.GetValue(3), -125 + 250 / 100);
  // A double click restores the value the point was given, not 0 of the range.
  ctrl_.SetPoint(4, 90, -125, 125, 40);
  ctrl_.SetValue(4, -60);
  Send(WM_LBUTTONDBLCLK, 90, 10);
  EXPECT_EQ(ctrl_.GetValue(4), 40);
  rx::ui::testing::Pump();
  ASSERT_GE(parent_.indices.size(), 4u);
  EXPECT_EQ(parent_.indices.front(), -1);
  EXPECT_EQ(parent_.indices.back(), 4);
  // Painting with and without the curve must not fail.
  ctrl_.HideCurve();
  ctrl_.UpdateWindow();
  ctrl_.ShowCurve();
  ctrl_.UpdateWindow();
}

// The mapping between a point's value and its row, and between a column
// and the point under it, at both ends and inside. The window is 200 x 100
// with points every 20 pixels from x = 10 and a range of -125..125.
TEST_F(EqCurveWindow, ValuesRowsAndColumnsMapAtBothEnds) {
  struct Placing {
    int value, y;
  } placings[] = {
      {125, 0}, {124, 1}, {1, 50}, {0, 50}, {-1, 51}, {-124, 100}, {-125, 100},
      {126, 0}, {1000, 0}, {-126, 100}, {-1000, 100},  // held to the range
  };
  for (const Placing& p : placings) {
    SCOPED_TRACE(p.value);
    ctrl_.SetValue(5, p.value);
    EXPECT_EQ(ctrl_.GetPointY(5), p.y);
    EXPECT_EQ(ctrl_.GetValue(5), std::clamp(p.value, -125, 125));
  }
  // A press reads its row back in whole steps of 250 / 100; rows outside
  // the window are held to its first and last.
  struct Reading {
    int y, value;
  } readings[] = {{0, 125}, {1, 122}, {50, 0}, {51, -3}, {98, -120}, {99, -123}, {-40, 125}, {100, -123}, {500, -123}};
  for (const Reading& r : readings) {
    SCOPED_TRACE(r.y);
    Send(WM_LBUTTONDOWN, 70, r.y);
    Send(WM_LBUTTONUP, 70, r.y);
    EXPECT_EQ(ctrl_.GetValue(3), r.value);
  }
  // The point under a column: the first two points' spacing from half the
  // first one's x, cut towards zero, held to the points there are.
  struct Column {
    int x, point;
  } columns[] = {{-100, 0}, {-16, 0}, {4, 0}, {5, 0}, {24, 0}, {25, 1}, {104, 4}, {105, 5},
                 {184, 8}, {185, 9}, {199, 9}, {1000, 9}};
  for (const Column& c : columns) EXPECT_EQ(ctrl_.PointAt(c.x), c.point) << c.x;
}

// A drag past the window's sides acts on the point under its edge column,
// not on the point under the mouse: twenty points run on past the right
// edge here.
TEST_F(EqCurveWindow, ADragPastTheSidesMovesThePointAtTheEdge) {
  ctrl_.Setup(20, RGB(0, 255, 0));
  for (int i = 0; i < 20; ++i) ctrl_.SetPoint(i, 10 + 20 * i, -125, 125, 0);
  struct Case {
    const char* what;
    int x, y, point, value;
  } cases[] = {
      {"past the right edge", 900, 0, 9, 125},  // column 199
      {"on the last column", 199, 99, 9, -123},
      {"past the left edge", -300, 0, 0, 125},
      {"past the top inside", 110, -50, 5, 125},
      {"past the bottom inside", 130, 400, 6, -123},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int i = 0; i < 20; ++i) ctrl_.SetValue(i, 0);
    Send(WM_LBUTTONDOWN, 100, 50);  // point 4, left at 0
    Send(WM_MOUSEMOVE, c.x, c.y);
    Send(WM_LBUTTONUP, c.x, c.y);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(ctrl_.GetValue(i), i == c.point ? c.value : 0) << i;
  }
}

// The red cross of a point is cut at the window's right and bottom edges
// (its arms reach two pixels before and three after the point): a point one
// pixel inside the bottom-right corner and one at the top-left.
TEST_F(EqCurveWindow, ThePointMarksAreCutAtTheWindowsEdges) {
  ctrl_.Setup(2, RGB(0, 255, 0));
  ctrl_.SetPoint(0, 1, -125, 125, 123);   // row 1
  ctrl_.SetPoint(1, 198, -125, 125, -120);  // row 98
  ASSERT_EQ(ctrl_.GetPointY(0), 1);
  ASSERT_EQ(ctrl_.GetPointY(1), 98);
  ctrl_.ShowCurve();
  ctrl_.UpdateWindow();
  rx::ui::testing::Pump();
  const QImage shot = rx::ui::testing::Snapshot(ctrl_.GetSafeHwnd());
  const QRect topLeft = rx::ui::testing::InkBox(shot, QRect(0, 0, 20, 20), RGB(255, 0, 0));
  EXPECT_EQ(topLeft, QRect(QPoint(0, 0), QPoint(3, 3)));
  const QRect bottomRight = rx::ui::testing::InkBox(shot, QRect(180, 80, 20, 20), RGB(255, 0, 0));
  EXPECT_EQ(bottomRight, QRect(QPoint(196, 96), QPoint(198, 98)));
}

// The background is the skin picture's part where the description places the
// window; a missing key leaves the window plain rather than failing.
TEST_F(EqCurveWindow, CutsItsBackgroundOutOfTheSkin) {
  rx::guikit_test::TempFolder folder;
  folder.Write("Surface.ini", "[eq]\r\nSectionOffset=2,1\r\nCurve=10,5,50,25\r\n");
  rx::SetSkinFolder(folder.Path(""));
  rx::CQV_DIB skin;
  ASSERT_TRUE(skin.Create(80, 40, 24));
  skin.FillRect(RECT{0, 0, 80, 40}, RGB(0, 0, 0));
  skin.FillRect(RECT{12, 6, 13, 7}, RGB(200, 100, 50));
  ctrl_.Setup(&skin, "EQ", "Curve", 10, RGB(0, 255, 0));
  ASSERT_FALSE(ctrl_.Background().IsEmpty());
  EXPECT_EQ(ctrl_.Background().Width(), 40);
  EXPECT_EQ(ctrl_.Background().Height(), 20);
  EXPECT_EQ(ctrl_.Background().GetPixel(0, 0), RGB(200, 100, 50));
  ctrl_.UpdateWindow();
  ctrl_.Setup(&skin, "EQ", "Missing", 10, RGB(0, 255, 0));
  EXPECT_TRUE(ctrl_.Background().IsEmpty());
  ctrl_.Setup(nullptr, "EQ", "Curve", 10, RGB(0, 255, 0));
  EXPECT_TRUE(ctrl_.Background().IsEmpty());
  rx::SetSkinFolder(folder.Path("none"));
}

}  // namespace
