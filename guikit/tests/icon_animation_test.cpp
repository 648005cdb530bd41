/*
 * Checks an animated icon mixed into a child window: which frame follows each timer tick, when the
 * timer ends and which pixels of the strip get drawn. The fixture gives the host a strip whose
 * frames differ in red, 10 to 40, so a pixel read back tells which frame was drawn. Two tests call
 * OnIconTimer themselves with the id from StartIconAnimation and so step frames without waiting;
 * the period test passes the window and the timer id to ExpectTicksEvery.
 */
#include "guikit/controls/icon_animation.h"

#include <gtest/gtest.h>

#include "guikit/controls/base_ctrl.h"
#include "guikit/tests/guikit_test_canvas.h"
#include "guikit/tests/timer_ticks.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/gdi/cdc.h"
#include "platform/ui/testing/fixture.h"
#include "platform/ui/win/winapi.h"

namespace rx {
namespace {

class IconHost : public CBaseCtrl, public CQVAnimatedIconControl {};

class AnimatedIconTest : public ui::testing::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    RegisterStandardControls();
    ASSERT_TRUE(parent_.CreateEx(0, nullptr, "p", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr));
    const RECT r{0, 0, 40, 20};
    // The host is a child of parent_, so parent_ must have its window first.
    ASSERT_TRUE(host_.Create("", WS_CHILD | WS_VISIBLE, &r, &parent_, 300));
    // Four frames of 3 pixels in a 14-wide strip: two columns are never shown.
    strip_.Create(14, 5, 24);
    for (int f = 0; f < 4; ++f) strip_.FillRect(RECT{3 * f, 0, 3 * f + 3, 5}, RGB(10 * (f + 1), 0, 0));
    strip_.FillRect(RECT{12, 0, 14, 5}, RGB(0, 0, 255));
    const RECT all{0, 0, 14, 5};
    ASSERT_TRUE(host_.SetIconDIB(&strip_, &all, 4));
  }
  CWnd parent_;
  IconHost host_;
  CQV_DIB strip_;
};

TEST_F(AnimatedIconTest, LoopCountStopsOnTheLastFrame) {
  EXPECT_EQ(host_.GetFrameCount(), 4u);
  QVIconAnimation a;
  a.first = 1;
  a.last = 2;
  a.loops = 2;
  EXPECT_TRUE(host_.SetIconAnimation(&a));
  const int timer = host_.StartIconAnimation();
  EXPECT_EQ(timer, 6238);
  EXPECT_EQ(host_.StartIconAnimation(), timer);  // already running
  std::vector<int> shown{host_.GetIconIndex()};
  for (int i = 0; i < 6; ++i) {
    host_.OnIconTimer(timer);
    shown.push_back(host_.GetIconIndex());
  }
  // The start shows frame 1 and the ticks give 2, 1, 2, which ends the second loop; the last three
  // ticks change nothing, and the timer id is back to 0.
  EXPECT_EQ(shown, (std::vector<int>{1, 2, 1, 2, 2, 2, 2}));
  EXPECT_EQ(host_.Icon()->GetTimerId(), 0);

  QVIconAnimation bad;
  bad.first = 2;
  bad.last = 1;
  EXPECT_FALSE(host_.SetIconAnimation(&bad));
  bad.first = 0;
  // Four frames end at index 3, so 4 is one too far.
  bad.last = 4;
  EXPECT_FALSE(host_.SetIconAnimation(&bad));
}

// A new animation runs endlessly over frame 0 every 30 ms, on the host's
// timer 6238; another period is the timer's.
TEST_F(AnimatedIconTest, TheAnimationTicksOnTheHostsTimerAtItsPeriod) {
  const QVIconAnimation fresh;
  EXPECT_EQ(fresh.first, 0);
  EXPECT_EQ(fresh.last, 0);
  EXPECT_EQ(fresh.loops, 0);
  EXPECT_EQ(fresh.noWrap, 0);
  EXPECT_EQ(fresh.periodMs, 30);
  ASSERT_TRUE(host_.SetIconAnimation(&fresh));
  ASSERT_NE(host_.StartIconAnimation(), 0);
  guikit_test::ExpectTicksEvery(host_.GetSafeHwnd(), 6238, 30);
}

TEST_F(AnimatedIconTest, NoWrapRunsPastTheFramesAndFramesAreTruncated) {
  QVIconAnimation a;
  a.first = 2;
  a.last = 3;
  a.noWrap = 1;
  ASSERT_TRUE(host_.SetIconAnimation(&a));
  const int timer = host_.StartIconAnimation();
  // From frame 2 the first tick gives 3 and the second 4, with no return to 2.
  host_.OnIconTimer(timer);
  host_.OnIconTimer(timer);
  EXPECT_EQ(host_.GetIconIndex(), 4);  // past the last frame: hidden
  EXPECT_NE(host_.Icon()->GetTimerId(), 0);
  host_.StopIconAnimation(nullptr);

  guikit_test::MemoryCanvas canvas(40, 20, RGB(255, 255, 255));
  HDC memory = canvas.dc();
  CDC dc;
  dc.Attach(memory);
  host_.DrawIcon(&dc);  // index 4: nothing
  EXPECT_EQ(::GetPixel(memory, 0, 0), RGB(255, 255, 255));
  host_.SetIconIndex(3);
  const RECT offset{5, 2, 0, 0};
  host_.SetIconOffset(&offset);
  host_.DrawIcon(&dc);
  // Frame 3 is strip columns 9 to 11, so at offset 5 it covers x 5 to 7.
  EXPECT_EQ(::GetPixel(memory, 5, 2), RGB(40, 0, 0));
  EXPECT_EQ(::GetPixel(memory, 7, 2), RGB(40, 0, 0));
  EXPECT_EQ(::GetPixel(memory, 8, 2), RGB(255, 255, 255));  // the strip's last columns never show
  // The canvas deletes this DC in its destructor, so the wrapper lets go of it first.
  dc.Detach();
}

}  // namespace
}  // namespace rx
