// The older skinned fader as the rack modules drive it: geometry, the
// mouse, the wheel and what the owner hears.
#include "guikit/legacy/old_fader.h"

#include <gtest/gtest.h>

#include "guikit/legacy/bitmap_windows.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/testing/fixture.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace rx {
namespace {

using ui::testing::MessageSpy;

class OldFaderTest : public ui::testing::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    RegisterStandardControls();
    ASSERT_TRUE(owner_.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr));
    ASSERT_TRUE(track_.Create(110, 20, 3));
    ASSERT_TRUE(strip_.Create(60, 20, 3));
  }
  // Horizontal, 110 x 20, thumb 20 x 20, maximum 100.
  void Make(JN_Fader& fader, int flags = JN_Fader::kHorizontal, int value = 0) {
    ASSERT_TRUE(fader.Create("", WS_CHILD | WS_VISIBLE | SS_NOTIFY, RECT{10, 10, 120, 30}, &owner_, 77));
    fader.SetupFromPictures(77, 100, 20, value, &owner_, &track_, &strip_, flags, 0, 0, 110, 20, 20, 20);
  }
  CWnd owner_;
  CDIB track_, strip_;
};

TEST_F(OldFaderTest, ThumbCentreFollowsTheValue) {
  JN_Fader fader;
  Make(fader);
  struct Case {
    int value, centre;
  };
  for (const Case& c : {Case{0, 10}, Case{50, 55}, Case{100, 100}}) {
    fader.SetPosQuiet(c.value);
    EXPECT_EQ(fader.ThumbCentre(), c.centre) << c.value;
  }
  EXPECT_EQ(fader.TrackLength(), 100);
  // Above the maximum SetPos does nothing; SetPosQuiet clamps.
  fader.SetPos(50, FALSE);
  fader.SetPos(101, TRUE);
  EXPECT_EQ(fader.GetPos(), 50);
  fader.SetPosQuiet(150);
  EXPECT_EQ(fader.GetPos(), 100);
  fader.SetPosQuiet(-4);
  EXPECT_EQ(fader.GetPos(), 0);
}

TEST_F(OldFaderTest, DraggingPastAnEndHoldsItAndSaysWhichEnd) {
  JN_Fader fader;
  Make(fader, JN_Fader::kHorizontal, 50);
  MessageSpy spy(owner_.GetSafeHwnd());
  ui::testing::Drag(fader.GetSafeHwnd(), POINT{55, 10}, POINT{400, 10}, 6);
  EXPECT_EQ(fader.GetPos(), 100);
  const MSG* last = nullptr;
  for (const MSG& m : spy.messages())
    if (m.message == WM_HSCROLL && LOWORD(m.wParam) != 4) last = &m;
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(LOWORD(last->wParam), JN_Fader::kAtMaximumEnd);
  EXPECT_EQ(HIWORD(last->wParam), 100);
  EXPECT_GT(spy.Count(WM_JNFADER_HCHANGED), 0);
  // The release reports the thumb position (code 4) and the release code.
  const MSG* release = spy.Last(WM_COMMAND);
  ASSERT_NE(release, nullptr);
  EXPECT_EQ(HIWORD(release->wParam), JNBN_RELEASED);
  spy.Clear();
  ui::testing::Drag(fader.GetSafeHwnd(), POINT{100, 10}, POINT{-300, 10}, 6);
  EXPECT_EQ(fader.GetPos(), 0);
  last = nullptr;
  for (const MSG& m : spy.messages())
    if (m.message == WM_HSCROLL && LOWORD(m.wParam) != 4) last = &m;
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(LOWORD(last->wParam), JN_Fader::kAtMinimumEnd);
}

TEST_F(OldFaderTest, SpringFaderJumpsAndReturnsWithPressAndReleaseCodes) {
  JN_Fader fader;
  Make(fader, JN_Fader::kHorizontal | JN_Fader::kSpring, 20);
  MessageSpy spy(owner_.GetSafeHwnd());
  ui::testing::MouseDown(fader.GetSafeHwnd(), POINT{80, 10});
  EXPECT_EQ(fader.GetPos(), 80);  // 80 / length 100 of maximum 100
  ui::testing::MouseMove(fader.GetSafeHwnd(), POINT{85, 10}, ui::testing::kLeft);
  ui::testing::MouseUp(fader.GetSafeHwnd(), POINT{85, 10});
  EXPECT_EQ(fader.GetPos(), 20);
  std::vector<UINT> codes;
  for (const MSG& m : spy.messages())
    if (m.message == WM_COMMAND) codes.push_back(HIWORD(m.wParam));
  EXPECT_EQ(codes, (std::vector<UINT>{JNBN_PUSHED, JNBN_RELEASED}));
}

TEST_F(OldFaderTest, WheelStepsByTenOrOneWithShiftWithinTheRange) {
  JN_Fader fader;
  Make(fader, JN_Fader::kHorizontal, 50);
  struct Case {
    int delta;
    int mods;
    int value;
  };
  const Case cases[] = {{120, 0, 60}, {-120, 0, 50}, {120, ui::testing::kShift, 51}, {-120, ui::testing::kShift, 50}};
  for (const Case& c : cases) {
    if (c.mods) ui::testing::KeyDown(VK_SHIFT);
    ::SendMessage(fader.GetSafeHwnd(), WM_QVGUI_MOUSEWHEEL, WPARAM(c.delta), 0);
    if (c.mods) ui::testing::KeyUp(VK_SHIFT);
    EXPECT_EQ(fader.GetPos(), c.value) << c.delta << " " << c.mods;
  }
  fader.SetPosQuiet(95);
  ::SendMessage(fader.GetSafeHwnd(), WM_QVGUI_MOUSEWHEEL, WPARAM(120), 0);
  EXPECT_EQ(fader.GetPos(), 100);
}

TEST_F(OldFaderTest, TwoDoubleClicksReturnToWhereItWas) {
  JN_Fader fader;
  Make(fader, JN_Fader::kHorizontal, 70);
  const RECT t = fader.ThumbRect();
  const POINT on{(t.left + t.right) / 2, 10};
  ui::testing::DoubleClick(fader.GetSafeHwnd(), on);
  EXPECT_EQ(fader.GetPos(), 20);
  const RECT t2 = fader.ThumbRect();
  ui::testing::DoubleClick(fader.GetSafeHwnd(), POINT{(t2.left + t2.right) / 2, 10});
  EXPECT_EQ(fader.GetPos(), 70);
}

TEST_F(OldFaderTest, ATrackWithoutTravelStaysAtZero) {
  JN_Fader fader;
  ASSERT_TRUE(fader.Create("", WS_CHILD | WS_VISIBLE | SS_NOTIFY, RECT{10, 10, 30, 30}, &owner_, 78));
  // The thumb is as wide as the control: nothing to divide by.
  fader.SetupFromPictures(78, 100, 0, 0, &owner_, &track_, &strip_, JN_Fader::kHorizontal, 0, 0, 20, 20, 40, 20);
  ui::testing::Drag(fader.GetSafeHwnd(), POINT{10, 10}, POINT{15, 10});
  EXPECT_EQ(fader.GetPos(), 0);
}

}  // namespace
}  // namespace rx
