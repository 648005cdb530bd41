// The engraved frame over a dialog's static item: its six lines, and tiny
// controls that draw reversed lines without failing.
#include "effectui/controls/property_frame.h"

#include <gtest/gtest.h>

#include "platform/ui/ctl/controls.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/testing/fixture.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace {

class PropertyFrameTest : public rx::ui::testing::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    RegisterStandardControls();
    ASSERT_TRUE(dialog_.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 120, nullptr, nullptr));
  }
  CWnd dialog_;
};

TEST_F(PropertyFrameTest, DrawsTheSixLinesOfTheFrame) {
  CStatic item;
  ASSERT_TRUE(item.Create("", WS_CHILD | WS_VISIBLE, RECT{10, 10, 110, 70}, &dialog_, 1029));
  item.Detach();  // the item as the dialog template makes it
  CMBProperty frame;
  EXPECT_EQ(frame.Attach(1030, &dialog_, 3), 0);  // no such item
  ASSERT_EQ(frame.Attach(1029, &dialog_, 3), 1);
  frame.Invalidate(FALSE);
  frame.UpdateWindow();
  const QImage shot = rx::ui::testing::Snapshot(frame.GetSafeHwnd());
  ASSERT_EQ(shot.width(), 100);
  ASSERT_EQ(shot.height(), 60);
  auto at = [&](int x, int y) { return shot.pixel(x, y) & 0xFFFFFF; };
  EXPECT_EQ(at(50, 58), 0x010101u);  // bottom, dark
  EXPECT_EQ(at(50, 57), 0x646464u);  // bottom, grey inside
  EXPECT_EQ(at(98, 30), 0x010101u);  // right
  EXPECT_EQ(at(97, 30), 0x646464u);
  EXPECT_EQ(at(0, 30), 0xFFFFFFu);   // left, light
  EXPECT_EQ(at(50, 5), 0xFFFFFFu);   // top, 5 below the control's top
  EXPECT_NE(at(50, 4), 0xFFFFFFu);   // room for a caption
  // Each line's ends: its first and last pixel, and the pixel past its end
  // left to the line that meets it or to the face.
  const uint32_t face = at(50, 30);
  const struct {
    int x, y;
    uint32_t colour;
  } ends[] = {
      {0, 58, 0x010101u},  {97, 58, 0x010101u}, {98, 58, 0x010101u}, {98, 59, face},  // bottom and right, dark
      {98, 6, 0x010101u},  {98, 5, face},                                            // the right line's top
      {1, 57, 0x646464u},  {96, 57, 0x646464u}, {97, 57, 0x646464u},              // grey inside, to the corner
      {97, 56, 0x646464u}, {97, 6, 0x646464u},  {97, 5, 0xFFFFFFu},                  // grey right, under the top
      {0, 5, 0xFFFFFFu},   {0, 57, 0xFFFFFFu},  {0, 4, face},                        // left, light
      {1, 5, 0xFFFFFFu},   {97, 5, 0xFFFFFFu},  {1, 6, face},                        // top, light
  };
  for (const auto& e : ends) EXPECT_EQ(at(e.x, e.y), e.colour) << e.x << "," << e.y;
}

TEST_F(PropertyFrameTest, TinyControlsDrawWithoutFailing) {
  for (int side : {0, 1, 3, 5}) {
    HDC screen = ::GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP b = CreateCompatibleBitmap(screen, 8, 8);
    HGDIOBJ old = SelectObject(dc, b);
    CMBProperty::PaintFrame(dc, RECT{0, 0, side, side});
    SelectObject(dc, old);
    DeleteObject(b);
    DeleteDC(dc);
    ::ReleaseDC(nullptr, screen);
  }
}

}  // namespace
