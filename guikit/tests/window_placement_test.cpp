/*
 * Checks the window placement helpers on real top-level windows, where positions are screen
 * coordinates, and the making of window regions from pictures. The placement tests compute each
 * expected edge from the reference window's rectangle. The region test compares shapes through
 * SameRegion, because equal areas may be stored as different rectangles.
 */
#include "guikit/framework/window_placement.h"

#include <gtest/gtest.h>

#include "guikit/framework/small_interfaces.h"
#include "platform/ui/testing/fixture.h"
#include "platform/ui/win/winapi.h"

namespace rx {
namespace {

// Regions compare by the pixels they cover, whatever their rectangles.
bool SameRegion(HRGN a, HRGN b) {
  // CombineRgn needs an existing region as its destination, even an empty one.
  HRGN diff = CreateRectRgn(0, 0, 0, 0);
  // The exclusive-or keeps the pixels that lie in only one of the two, so an empty result means
  // equal shapes. An error gives another code and counts as different.
  const int kind = CombineRgn(diff, a, b, RGN_XOR);
  DeleteObject(diff);
  return kind == NULLREGION;
}

class PlacementTest : public ui::testing::WindowTest {
 protected:
  HWND Top(int x, int y, int w, int h) {
    return CreateWindow(nullptr, "", WS_POPUP, x, y, w, h, nullptr, nullptr, nullptr, nullptr);
  }
  RECT WindowRect(HWND hwnd) {
    RECT r{};
    GetWindowRect(hwnd, &r);
    return r;
  }
};

// The reference window's right edge, 150, plus the offset of 4 gives the new left edge of 154.
// Without resizing the other edges follow.
TEST_F(PlacementTest, AlignEdgesKeepsTheSizeWithoutResize) {
  HWND ref = Top(100, 100, 50, 40);
  HWND own = Top(0, 0, 30, 20);
  const POINT offset{4, 0};
  QVGUIAlignWindowTo(own, ref, QVGUI_RIGHT | QVGUI_TOP, QVGUI_LEFT | QVGUI_TOP, FALSE, &offset);
  const RECT r = WindowRect(own);
  EXPECT_EQ(r.left, 154);
  EXPECT_EQ(r.top, 100);
  EXPECT_EQ(r.right - r.left, 30);
  EXPECT_EQ(r.bottom - r.top, 20);
  // The left edge goes from 154 to 100 while the right one stays at 154 + 30 = 184, so the window
  // grows from 30 to 84.
  QVGUIAlignWindowTo(own, ref, QVGUI_LEFT, QVGUI_LEFT, TRUE, nullptr);  // resized: the right edge stays
  EXPECT_EQ(WindowRect(own).left, 100);
  EXPECT_EQ(WindowRect(own).right, 184);
  QVGUIAlignWindowTo(nullptr, ref, QVGUI_LEFT, QVGUI_LEFT, FALSE, nullptr);  // nothing
}

TEST_F(PlacementTest, AnchorByPercentAndDistance) {
  HWND ref = Top(0, 0, 200, 100);
  HWND own = Top(10, 10, 150, 20);
  // Codes and values go in the order left, top, right, bottom; a code of 0 leaves that side alone.
  // Here 50 percent of the width 200 puts the left edge at 100.
  const UINT codes[4] = {QVGUI_PERCENT_WIDTH, 0, QVGUI_RIGHT, 0};
  const int values[4] = {50, 0, 0, 0};
  QVGUIAnchorToWindow(own, ref, codes, 0, values);
  EXPECT_EQ(WindowRect(own).left, 100);
  EXPECT_EQ(WindowRect(own).right, 160);  // a distance side stays when a percentage is used

  const UINT right[4] = {0, 0, QVGUI_RIGHT, QVGUI_BOTTOM};
  // The gaps count inwards from the reference edges: 200 - 10 = 190 and 100 - 5 = 95.
  const int gaps[4] = {0, 0, 10, 5};
  HWND box = Top(0, 0, 40, 20);
  QVGUIAnchorToWindow(box, ref, right, 0, gaps);
  RECT r = WindowRect(box);
  EXPECT_EQ(r.right, 190);
  EXPECT_EQ(r.left, 150);  // moved, size kept
  EXPECT_EQ(r.bottom, 95);
  // Centring wins over the code for the right side, so the middle lands at 100, half of 200.
  QVGUIAnchorToWindow(box, ref, right, QVGUI_CENTERX, gaps);
  r = WindowRect(box);
  EXPECT_EQ((r.left + r.right) / 2, 100);
}

// Pixels of the key colour are left out of the shape. The fill 250, 10, 240 differs from magenta
// by 5, 10 and 15, each within 20, so only the green 10 x 5 block remains.
TEST_F(PlacementTest, RegionFromAKeyColouredPicture) {
  CQV_DIB picture;
  ASSERT_TRUE(picture.Create(20, 10, 24));
  picture.FillRect(RECT{0, 0, 20, 10}, RGB(250, 10, 240));  // within 0x14 of magenta
  picture.FillRect(RECT{0, 0, 10, 5}, RGB(0, 128, 0));
  HRGN region = nullptr;
  ASSERT_TRUE(QVGUICreateWindowRegion(&region, RECT{0, 0, 20, 10}, RECT{}, &picture, kQVRegionKey,
                                      kQVRegionTolerance));
  HRGN expected = CreateRectRgn(0, 0, 10, 5);
  RECT box{};
  GetRgnBox(region, &box);
  // One number checks both edges: 10 * 100 + 5.
  EXPECT_EQ(box.right * 100 + box.bottom, 1005);
  EXPECT_TRUE(SameRegion(region, expected));
  // The same shape from an 8-bit picture of the same pixels.
  CQV_DIB grey;
  grey.Create(20, 10, 8);
  grey.FillRect(RECT{0, 0, 20, 10}, RGB(255, 255, 255));
  grey.FillRect(RECT{0, 0, 10, 5}, RGB(0, 0, 0));
  // With tolerance 0 only exact white is left out.
  ASSERT_TRUE(QVGUICreateWindowRegion(&region, RECT{0, 0, 20, 10}, RECT{}, &grey, RGB(255, 255, 255), 0));
  EXPECT_TRUE(SameRegion(region, expected));

  // With margins the inner area always belongs to the shape.
  ASSERT_TRUE(QVGUICreateWindowRegion(&region, RECT{0, 0, 20, 10}, RECT{2, 2, 2, 2}, &picture, kQVRegionKey,
                                      kQVRegionTolerance));
  // With margins of 2 the inner area runs from 2 to 18 and from 2 to 8. The point 15, 7 has the
  // key colour but lies inside it; 1, 1 is in the margin and green; 19, 9 is in the margin and has
  // the key colour, so it is out.
  EXPECT_TRUE(PtInRegion(region, 15, 7));
  EXPECT_TRUE(PtInRegion(region, 1, 1));
  EXPECT_FALSE(PtInRegion(region, 19, 9));
  EXPECT_FALSE(QVGUICreateWindowRegion(&region, RECT{0, 0, 20, 10}, RECT{}, nullptr, kQVRegionKey, 0));
  DeleteObject(expected);
  DeleteObject(region);

  CQVHighPerformanceTimer watch;
  EXPECT_GE(watch.Elapsed(), 0.0);
}

}  // namespace
}  // namespace rx
