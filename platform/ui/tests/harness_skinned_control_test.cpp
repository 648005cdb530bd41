// A small skinned control written against the framework classes, driven
// through the harness: painting with the parent's colour answer, pressing
// with capture, auto-repeat by timer, a click notification, and the
// control's own reflected colour answer.
#include <gtest/gtest.h>

#include "platform/ui/gdi/cdc.h"
#include "platform/ui/testing/fixture.h"
#include "platform/ui/win/cwnd.h"

namespace {

using namespace rx::ui::testing;

// Two window classes talk through messages: the button asks for its face brush while painting and
// reports a click with WM_COMMAND, and the panel answers the first and counts the second. Pressing
// takes the mouse capture and starts a timer, and releasing undoes both before the click is
// decided. The tests send mouse input and advance the time through the harness, then compare
// object state and snapshot pixels.
constexpr UINT kRepeatTimer = 1;
constexpr UINT kClicked = 0;  // notification code of a click
constexpr COLORREF kPressed = RGB(0, 0, 160);
constexpr COLORREF kFrame = RGB(0, 0, 0);

class SkinButton : public CWnd {
 public:
  bool pressed = false;
  int repeats = 0;

 protected:
  void OnPaint() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(m_hWnd, &ps);
    RECT rc;
    GetClientRect(&rc);
    // The parent (or the control itself, through reflection) picks the face.
    auto face = reinterpret_cast<HBRUSH>(::SendMessage(::GetParent(m_hWnd), WM_CTLCOLORBTN,
                                                       reinterpret_cast<WPARAM>(dc),
                                                       reinterpret_cast<LPARAM>(m_hWnd)));
    HBRUSH down = CreateSolidBrush(kPressed);
    FillRect(dc, &rc, pressed ? down : face);
    // The brushes made for this paint are deleted here. The face brush belongs to whoever answered
    // and must stay.
    DeleteObject(reinterpret_cast<HGDIOBJ>(down));
    HBRUSH frame = CreateSolidBrush(kFrame);
    FrameRect(dc, &rc, frame);
    DeleteObject(reinterpret_cast<HGDIOBJ>(frame));
    EndPaint(m_hWnd, &ps);
  }
  void OnLButtonDown(UINT, CPoint) {
    // With the capture, the release reaches the button even when the pointer has left it.
    // Otherwise it could stay pressed with its timer running.
    SetCapture();
    pressed = true;
    SetTimer(kRepeatTimer, 100);
    Invalidate(FALSE);
  }
  void OnLButtonUp(UINT, CPoint pt) {
    // Ignores a release whose press did not start on this button.
    if (!pressed) return;
    // Cleared before ReleaseCapture, so messages sent by that call already meet a released button.
    pressed = false;
    KillTimer(kRepeatTimer);
    ReleaseCapture();
    Invalidate(FALSE);
    RECT rc;
    GetClientRect(&rc);
    // Under capture the point may be negative or past the edges. On a button 60 wide, x 59 still
    // clicks and 60 does not.
    if (pt.x >= 0 && pt.y >= 0 && pt.x < rc.right && pt.y < rc.bottom)
      GetParent()->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), kClicked),
                               reinterpret_cast<LPARAM>(m_hWnd));
  }
  void OnTimer(UINT_PTR id) {
    if (id == kRepeatTimer && pressed) ++repeats;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(SkinButton, CWnd)
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_TIMER()
END_MESSAGE_MAP()

// A variant that answers the colour request itself.
class OwnColourButton : public SkinButton {
 public:
  // The brush lives as long as the object, because CtlColor hands out the same one for each paint.
  OwnColourButton() { own_ = CreateSolidBrush(RGB(0, 170, 0)); }
  ~OwnColourButton() override { DeleteObject(reinterpret_cast<HGDIOBJ>(own_)); }

 protected:
  HBRUSH CtlColor(CDC*, UINT) { return own_; }
  DECLARE_MESSAGE_MAP()

 private:
  HBRUSH own_;
};

// Naming SkinButton as the base keeps its paint, mouse and timer handlers.
BEGIN_MESSAGE_MAP(OwnColourButton, SkinButton)
ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

class Panel : public CWnd {
 public:
  Panel() { face_ = CreateSolidBrush(RGB(200, 40, 40)); }
  ~Panel() override {
    // The window goes first, since it could still ask for face_ while it exists.
    DestroyWindow();
    DeleteObject(reinterpret_cast<HGDIOBJ>(face_));
  }
  int clicks = 0;
  UINT lastKind = 99;

 protected:
  HBRUSH OnCtlColor(CDC*, CWnd*, UINT kind) {
    lastKind = kind;
    return face_;
  }
  void OnButton() { ++clicks; }
  DECLARE_MESSAGE_MAP()

 private:
  HBRUSH face_;
};

BEGIN_MESSAGE_MAP(Panel, CWnd)
ON_WM_CTLCOLOR()
ON_COMMAND(1001, OnButton)
END_MESSAGE_MAP()

class SkinnedControl : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    ASSERT_TRUE(panel_.CreateEx(0, nullptr, "panel", WS_POPUP | WS_VISIBLE, 100, 100, 200, 120,
                                nullptr, nullptr));
    // A child of 60 by 30 at (20, 20), so snapshot points of the panel are button points plus 20.
    ASSERT_TRUE(button_.Create(nullptr, "", WS_VISIBLE, RECT{20, 20, 80, 50}, &panel_, 1001));
    Pump();
  }
  void TearDown() override {
    button_.DestroyWindow();
    panel_.DestroyWindow();
    WindowTest::TearDown();
  }
  Panel panel_;
  SkinButton button_;
};

TEST_F(SkinnedControl, PaintsWithTheParentsColourAnswer) {
  const QImage snap = Snapshot(panel_.m_hWnd);
  EXPECT_EQ(PixelAt(snap, 20 + 30, 20 + 15), RGB(200, 40, 40));  // face
  EXPECT_EQ(PixelAt(snap, 20, 20), kFrame);                       // frame
  EXPECT_EQ(PixelAt(snap, 20 + 59, 20 + 29), kFrame);             // last pixel inside
  EXPECT_EQ(PixelAt(snap, 20 + 60, 20 + 15), GetSysColor(COLOR_BTNFACE));  // right edge excluded
  EXPECT_EQ(panel_.lastKind, static_cast<UINT>(CTLCOLOR_BTN));
  EXPECT_EQ(CWnd::FromHandlePermanent(button_.m_hWnd), &button_);
  EXPECT_EQ(CWnd::FromHandle(button_.m_hWnd)->GetParent(), &panel_);
}

TEST_F(SkinnedControl, PressRepeatsWhileHeldAndClicksOnRelease) {
  // Attached before the press, so it sees the capture change that the release causes.
  MessageSpy spy(button_.m_hWnd);
  MouseDown(button_.m_hWnd, POINT{10, 10});
  EXPECT_TRUE(button_.pressed);
  EXPECT_EQ(GetCapture(), button_.m_hWnd);
  EXPECT_EQ(PixelAt(Snapshot(panel_.m_hWnd), 50, 35), kPressed);
  Advance(350);
  // The timer fires every 100 ms, so 350 ms hold the ticks at 100, 200 and 300.
  EXPECT_EQ(button_.repeats, 3);
  MouseUp(button_.m_hWnd, POINT{10, 10});
  EXPECT_FALSE(button_.pressed);
  EXPECT_EQ(panel_.clicks, 1);
  EXPECT_EQ(spy.Count(WM_CAPTURECHANGED), 1);
  EXPECT_EQ(PixelAt(Snapshot(panel_.m_hWnd), 50, 35), RGB(200, 40, 40));
  Advance(500);
  EXPECT_EQ(button_.repeats, 3);  // the timer is gone
}

TEST_F(SkinnedControl, ReleasingOutsideDoesNotClick) {
  // The drag ends at x 150, beyond the button's width of 60. The release still arrives and gives
  // up the capture, but fails the bounds check.
  Drag(button_.m_hWnd, POINT{10, 10}, POINT{150, 10});
  EXPECT_EQ(panel_.clicks, 0);
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(SkinnedControl, TheControlsOwnReflectedColourWins) {
  OwnColourButton own;
  ASSERT_TRUE(own.Create(nullptr, "", WS_VISIBLE, RECT{100, 20, 160, 50}, &panel_, 1002));
  const QImage snap = Snapshot(panel_.m_hWnd);
  EXPECT_EQ(PixelAt(snap, 130, 35), RGB(0, 170, 0));
  EXPECT_EQ(PixelAt(snap, 50, 35), RGB(200, 40, 40));  // the plain one still asks the parent
}

TEST_F(SkinnedControl, DestroyingTheWindowDetachesTheObject) {
  // Saved first, because destroying the window clears m_hWnd and the lookup below needs the old
  // handle.
  HWND h = button_.m_hWnd;
  ::DestroyWindow(h);
  EXPECT_EQ(button_.m_hWnd, nullptr);
  EXPECT_EQ(CWnd::FromHandle(h), nullptr);
}

}  // namespace
