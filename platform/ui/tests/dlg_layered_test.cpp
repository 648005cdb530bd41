// Fade-in of layered windows and drop-down panels.
#include "platform/ui/dlg/layered.h"
#include "platform/ui/testing/fixture.h"

namespace {

using namespace rx::ui::testing;

// The alpha stays 0 if the attributes cannot be read, so a 0 from here does not prove a window is
// layered.
BYTE AlphaOf(HWND h) {
  COLORREF key = 0;
  BYTE alpha = 0;
  DWORD flags = 0;
  GetLayeredWindowAttributes(h, &key, &alpha, &flags);
  return alpha;
}

class LayeredTest : public WindowTest {};

TEST_F(LayeredTest, FadeInFollowsTheClockNotTheTickCount) {
  HWND w = CreateWindowEx(WS_EX_TOOLWINDOW, nullptr, "", WS_POPUP | WS_VISIBLE, 10, 10, 50, 50, nullptr, nullptr,
                          nullptr, nullptr);
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(rx::ui::dlg::StartFadeIn(w, 200));
  EXPECT_TRUE(GetWindowLong(w, GWL_EXSTYLE) & WS_EX_LAYERED);
  COLORREF key = 0;
  // Starts at 1 so that the 0 expected below must have been written by the call.
  BYTE alpha = 1;
  DWORD flags = 0;
  GetLayeredWindowAttributes(w, &key, &alpha, &flags);
  EXPECT_EQ(key, rx::ui::dlg::kLayerKey);
  EXPECT_EQ(alpha, 0);
  Advance(40);
  EXPECT_EQ(AlphaOf(w), 51);  // 40 / 200 of the way
  Advance(80);
  // 120 of 200 ms have passed: 255 * 120 / 200 = 153.
  EXPECT_EQ(AlphaOf(w), 153);
  EXPECT_TRUE(rx::ui::dlg::IsFading(w));
  Advance(80);
  // The full time is over, so the window is opaque and the fade has ended by itself.
  EXPECT_EQ(AlphaOf(w), 255);
  EXPECT_FALSE(rx::ui::dlg::IsFading(w));
  // A window hidden mid-fade stops fading.
  ASSERT_TRUE(rx::ui::dlg::StartFadeIn(w, 200));
  ShowWindow(w, SW_HIDE);
  // Gives the fade the time in which it notices that its window is hidden.
  Advance(40);
  EXPECT_FALSE(rx::ui::dlg::IsFading(w));
}

TEST_F(LayeredTest, DropDownPanelOpensBelowTheAnchorAndClosesOnDeactivation) {
  HWND owner = CreateWindowEx(0, nullptr, "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200, nullptr,
                              nullptr, nullptr, nullptr);
  ASSERT_NE(owner, nullptr);
  rx::ui::dlg::CDropDownPanel panel;
  ASSERT_TRUE(panel.CreatePanel(CWnd::FromHandle(owner), 120, 80));
  int closed = 0;
  panel.onClosed = [&] { ++closed; };
  // The panel takes the anchor's left edge and its bottom edge as its top left corner: (150, 170).
  panel.ShowBeside(RECT{150, 150, 200, 170});
  RECT r{};
  GetWindowRect(panel.GetSafeHwnd(), &r);
  EXPECT_EQ(r.left, 150);
  EXPECT_EQ(r.top, 170);
  EXPECT_TRUE(IsWindowVisible(panel.GetSafeHwnd()));
  EXPECT_EQ(GetActiveWindow(), panel.GetSafeHwnd());
  Advance(200);
  EXPECT_EQ(AlphaOf(panel.GetSafeHwnd()), 255);
  // Activating the owner deactivates the panel, which must hide it and report the closing once,
  // not once for each message involved.
  SetActiveWindow(owner);
  EXPECT_FALSE(IsWindowVisible(panel.GetSafeHwnd()));
  EXPECT_EQ(closed, 1);
}

}  // namespace
