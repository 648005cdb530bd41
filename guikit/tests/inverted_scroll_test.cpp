/*
 * Tests a vertical scroll bar whose value grows upwards, so the thumb stands at the maximum minus
 * the value. A real bar in a popup window is set directly first, then driven through
 * HandleInvertedScroll, where both the returned value and the thumb are checked.
 */
#include "guikit/controls/inverted_scroll.h"

#include <gtest/gtest.h>

#include "platform/ui/ctl/afxctl.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/testing/fixture.h"
#include "platform/ui/win/winapi.h"

namespace rx {
namespace {

class InvertedScroll : public ui::testing::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    RegisterStandardControls();
    ASSERT_TRUE(dialog_.CreateEx(0, nullptr, "dialog", WS_POPUP | WS_VISIBLE, 100, 100, 200, 200, nullptr, nullptr));
    const RECT r{10, 10, 26, 150};
    ASSERT_TRUE(bar_.Create(WS_CHILD | WS_VISIBLE | SBS_VERT, r, &dialog_, 300));
  }
  // Declared before the bar, so the child is destroyed first.
  CWnd dialog_;
  CScrollBar bar_;
};

TEST_F(InvertedScroll, TheThumbStandsAtMaxMinusTheValue) {
  SetScrollBarInverted(&bar_, 100, 30);
  int lo = -1, hi = -1;
  bar_.GetScrollRange(&lo, &hi);
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 100);
  EXPECT_EQ(bar_.GetScrollPos(), 70);
  SetScrollPosInverted(&bar_, 100, 100);
  EXPECT_EQ(bar_.GetScrollPos(), 0);
  // A null bar must be accepted without a crash.
  SetScrollBarInverted(nullptr, 100, 30);
  SetScrollPosInverted(nullptr, 100, 30);
}

TEST_F(InvertedScroll, MessagesGiveTheNewValue) {
  // A page step that would pass an end is dropped, not cut: 90 + 10 gives 100, but 95 + 10 leaves
  // 95.
  const struct {
    unsigned code;
    int thumbPos, value, page;
    int result, thumb;
  } cases[] = {{SB_THUMBTRACK, 25, 50, 10, 75, 25},     {SB_THUMBPOSITION, 0, 50, 10, 100, 0},
               {SB_LINEUP, 0, 50, 10, 51, 49},          {SB_LINEUP, 0, 100, 10, 100, 0},
               {SB_LINEDOWN, 0, 50, 10, 49, 51},        {SB_LINEDOWN, 0, 0, 10, 0, 100},
               {SB_PAGEUP, 0, 90, 10, 100, 0},          {SB_PAGEUP, 0, 95, 10, 95, 5},
               {SB_PAGEDOWN, 0, 10, 10, 0, 100},        {SB_PAGEDOWN, 0, 5, 10, 5, 95},
               {SB_TOP, 0, 50, 10, 100, 0},             {SB_BOTTOM, 0, 50, 10, 0, 100},
               {SB_ENDSCROLL, 0, 50, 10, 50, 33}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "code " << c.code << ", value " << c.value);
    bar_.SetScrollRange(0, 100, FALSE);
    // 33 matches no computed thumb, so SB_ENDSCROLL still finding it proves the bar was left
    // alone.
    bar_.SetScrollPos(33, FALSE);
    EXPECT_EQ(HandleInvertedScroll(c.code, c.thumbPos, &bar_, 100, c.value, c.page), c.result);
    EXPECT_EQ(bar_.GetScrollPos(), c.thumb);
  }
  // Without a bar the result is 0, not the 51 a line up would give.
  EXPECT_EQ(HandleInvertedScroll(SB_LINEUP, 0, nullptr, 100, 50, 10), 0);
}

}  // namespace
}  // namespace rx
