#include "guikit/controls/color_frame.h"

#include <gtest/gtest.h>

#include "platform/ui/ctl/controls.h"
#include "platform/ui/testing/fixture.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace rx {
namespace {

// Paints into a device context the test holds.
class Probe : public CQV_ColorFrame {
 public:
  using CQV_ColorFrame::PaintControl;
};

class ColorFrameTest : public ui::testing::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    RegisterStandardControls();
    ASSERT_TRUE(owner_.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 300, nullptr, nullptr));
  }
  void Make(UINT flags, RECT r) {
    QVColorFrameInitData init;
    init.options = QVCOLF_OPT_CREATE | QVCOLF_OPT_SETFLAGS;
    init.style = WS_CHILD | WS_VISIBLE;
    init.rect = r;
    init.flags = flags;
    ASSERT_TRUE(frame_.CreateFromInit(&owner_, 900, &init));
  }
  CWnd owner_;
  Probe frame_;
};

TEST_F(ColorFrameTest, ColourIndexesOutsideTheTableAreIgnored) {
  Make(0, RECT{0, 0, 20, 20});
  frame_.SetColor(11, RGB(1, 2, 3), FALSE);
  frame_.SetColor(13, RGB(9, 9, 9), FALSE);
  frame_.SetColor(-1, RGB(9, 9, 9), FALSE);
  EXPECT_EQ(frame_.GetColor(11), RGB(1, 2, 3));
  EXPECT_EQ(frame_.GetColor(13), COLORREF(-1));
  EXPECT_EQ(frame_.GetColor(12), RGB(0, 0, 0));
}

TEST_F(ColorFrameTest, ATextOffsetTakesThePlaceOfTheCaptionBand) {
  Make(0, RECT{0, 0, 100, 60});
  frame_.SetCaptionHeight(20);
  const RECT r{0, 0, 100, 60};
  RECT band = frame_.CaptionRect(r);
  EXPECT_EQ(band.bottom, 20);
  const RECT offset{5, 3, 0, 0};
  frame_.SetTextOffset(&offset);
  RECT c = frame_.CaptionRect(r);
  EXPECT_EQ(c.left, 5);
  EXPECT_EQ(c.top, 3);
  EXPECT_EQ(c.bottom, 60) << "the band is not used";
  const RECT fromFar{-30, 0, -20, 0};
  frame_.SetTextOffset(&fromFar);
  c = frame_.CaptionRect(r);
  EXPECT_EQ(c.left, 70);
  EXPECT_EQ(c.right, 90);
}

TEST_F(ColorFrameTest, ASquareLineIsDrawnUpright) {
  Make(QVCOLF_FLG_AS_LINE, RECT{0, 0, 8, 8});
  frame_.SetColor(3, RGB(255, 0, 0), FALSE);
  frame_.SetColor(4, RGB(0, 0, 255), FALSE);
  HDC display = ::GetDC(nullptr);
  HDC dc = ::CreateCompatibleDC(display);
  HBITMAP bitmap = ::CreateCompatibleBitmap(display, 8, 8);
  ::ReleaseDC(nullptr, display);
  HGDIOBJ old = ::SelectObject(dc, bitmap);
  RECT all{0, 0, 8, 8};
  HBRUSH white = ::CreateSolidBrush(RGB(255, 255, 255));
  ::FillRect(dc, &all, white);
  ::DeleteObject(white);
  frame_.PaintControl(dc);
  EXPECT_EQ(::GetPixel(dc, 0, 5), RGB(0, 0, 255));
  EXPECT_EQ(::GetPixel(dc, 1, 5), RGB(255, 0, 0));
  EXPECT_EQ(::GetPixel(dc, 5, 0), RGB(255, 255, 255)) << "no line along the top";
  ::SelectObject(dc, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(dc);
}

}  // namespace
}  // namespace rx
