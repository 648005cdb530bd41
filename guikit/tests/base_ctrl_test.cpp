/*
 * Checks the base control against a real parent window: placing it by another control's edges,
 * passing its keys on and scaling a picture. The fixture creates a popup that logs key messages,
 * and the tests create their controls as its children. Positions are compared in screen
 * coordinates, so both controls are measured the same way. The controls are locals of each test
 * and go away before the popup, which the fixture holds.
 */
#include "guikit/controls/base_ctrl.h"

#include <gtest/gtest.h>

#include <vector>

#include "guikit/framework/dib.h"
#include "guikit/framework/window_placement.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/testing/fixture.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace rx {
namespace {

class KeyLog : public CWnd {
 public:
  std::vector<std::pair<UINT, WPARAM>> keys;

 protected:
  // Keys are logged before the normal handling runs, which still gets the message.
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_KEYDOWN || msg == WM_KEYUP) keys.emplace_back(msg, wParam);
    return CWnd::WindowProc(msg, wParam, lParam);
  }
};

class BaseCtrlTest : public ui::testing::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    RegisterStandardControls();
    ASSERT_TRUE(dialog_.CreateEx(0, nullptr, "dialog", WS_POPUP | WS_VISIBLE, 100, 100, 400, 300, nullptr, nullptr));
  }
  RECT ScreenRect(CWnd& w) {
    RECT r{};
    GetWindowRect(w.GetSafeHwnd(), &r);
    return r;
  }
  KeyLog dialog_;
};

TEST_F(BaseCtrlTest, AlignsToAnotherControl) {
  CBaseCtrl reference, own;
  const RECT a{10, 10, 60, 30}, b{0, 2, 20, 8};
  ASSERT_TRUE(reference.Create("", WS_CHILD | WS_VISIBLE, &a, &dialog_, 201));
  ASSERT_TRUE(own.Create("", WS_CHILD | WS_VISIBLE, &b, &dialog_, 202));
  const POINT offset{5, 0};
  // The first edge belongs to the reference and the second to the moved control: its left edge
  // goes to 60 + 5 = 65 in the parent, and its width of 20 is kept.
  own.AlignTo(&reference, QVGUI_RIGHT, QVGUI_LEFT, FALSE, &offset);
  RECT r = ScreenRect(own), ref = ScreenRect(reference);
  EXPECT_EQ(r.left, ref.right + 5);
  EXPECT_EQ(r.right - r.left, 20);
  // With TRUE only the named edge moves, so the control is stretched: its bottom goes from 8 to 30
  // while its top stays at 2.
  own.AlignTo(&reference, QVGUI_BOTTOM, QVGUI_BOTTOM, TRUE, nullptr);
  r = ScreenRect(own);
  EXPECT_EQ(r.bottom, ref.bottom);
  EXPECT_EQ(r.top, ref.top - 8);  // the top stayed where it was
  own.AlignTo(nullptr, QVGUI_LEFT, QVGUI_LEFT, FALSE, nullptr);  // nothing
}

TEST_F(BaseCtrlTest, KeysReachTheOwnerAndEnableIsSwallowed) {
  CBaseCtrl ctrl;
  const RECT a{10, 10, 60, 30};
  ASSERT_TRUE(ctrl.Create("", WS_CHILD | WS_VISIBLE, &a, &dialog_, 201));
  EXPECT_EQ(ctrl.Owner(), &dialog_);
  ::SendMessage(ctrl.GetSafeHwnd(), WM_KEYDOWN, 'A', 0x001E0001);
  // The key was sent to the control alone, so the single entry in the parent's log was passed on
  // by the control, and only once.
  ASSERT_EQ(dialog_.keys.size(), 1u);
  EXPECT_EQ(dialog_.keys[0].first, WM_KEYDOWN);
  EXPECT_EQ(dialog_.keys[0].second, WPARAM('A'));
  // This answer tells dialog key handling to leave all keys, such as Tab and the arrows, to the
  // control.
  EXPECT_EQ(::SendMessage(ctrl.GetSafeHwnd(), WM_GETDLGCODE, 0, 0), DLGC_WANTALLKEYS);
  EXPECT_EQ(::SendMessage(ctrl.GetSafeHwnd(), WM_UPDATEUISTATE, 0, 0), 1);
  EXPECT_EQ(ctrl.SetEnableMode(1), 1u);
  EXPECT_TRUE(ctrl.Show(SW_HIDE));
}

TEST_F(BaseCtrlTest, ScalesFromTheUnscaledCopy) {
  CBaseCtrl ctrl;
  CQV_DIB picture, unscaled;
  picture.Create(4, 4, 24);
  picture.FillRect(RECT{0, 0, 4, 4}, RGB(10, 20, 30));
  EXPECT_EQ(ctrl.ScaleDibToSize(&unscaled, &picture, 8, 6, FALSE), 0);
  EXPECT_EQ(picture.Width(), 4);  // not forced: nothing
  // The forced call leaves the 4-pixel original in the second picture and gives the first the new
  // size, so a later resize still has the original to start from.
  ctrl.ScaleDibToSize(&unscaled, &picture, 8, 6, TRUE);
  EXPECT_EQ(picture.Width(), 8);
  EXPECT_EQ(unscaled.Width(), 4);
  ctrl.ScaleDibToSize(&unscaled, &picture, 2, 2, TRUE);
  EXPECT_EQ(picture.Width(), 2);
  EXPECT_EQ(picture.GetPixel(1, 1), RGB(10, 20, 30));
}

}  // namespace
}  // namespace rx
