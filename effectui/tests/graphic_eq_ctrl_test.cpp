// The equaliser curve window: placing points, dragging them (also past the
// window's edge), restoring a point and telling the parent.
#include <gtest/gtest.h>

#include <vector>

#include "effectui/services/graphic_eq_ctrl.h"
#include "guikit/framework/skin_data.h"
#include "guikit/tests/guikit_test_files.h"
#include "platform/ui/testing/fixture.h"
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
