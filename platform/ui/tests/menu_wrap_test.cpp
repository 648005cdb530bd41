// The menu bar wraps onto more rows when the frame is too narrow for its
// items; the client area starts below the last row.
#include <gtest/gtest.h>

#include "platform/ui/menu/cmdui.h"
#include "platform/ui/menu/menubar.h"
#include "platform/ui/testing/fixture.h"
#include "platform/ui/win/frame.h"

namespace {

using namespace rx::ui::testing;

class MenuWrapTest : public WindowTest {};

TEST_F(MenuWrapTest, ANarrowFrameWrapsTheBarAndMovesTheClientDown) {
  HMENU bar = CreateMenu();
  const char* names[] = {"&File", "&Edit", "&View", "&Project", "&Options", "&Tools", "&Window", "&Help"};
  for (const char* name : names) AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(CreatePopupMenu()), name);
  auto* frame = new CFrameWnd;  // deletes itself with its window
  ASSERT_TRUE(frame->Create(nullptr, "wide", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 900, 300)));
  HWND wide = frame->m_hWnd;
  ASSERT_TRUE(SetMenu(wide, bar));
  const int oneRow = GetSystemMetrics(SM_CYMENU);
  EXPECT_EQ(rx::ui::menu::MenuBarRows(bar, 880), 1);
  const int rows = rx::ui::menu::MenuBarRows(bar, 280);
  EXPECT_GE(rows, 2);

  auto clientTop = [](HWND h) {
    POINT p{0, 0};
    ClientToScreen(h, &p);
    RECT w;
    GetWindowRect(h, &w);
    return p.y - w.top;
  };
  const int wideTop = clientTop(wide);
  SetWindowPos(wide, nullptr, 0, 0, 300, 300, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_EQ(clientTop(wide), wideTop + (rows - 1) * oneRow);

  // Every item lies inside the bar; the last one on a lower row.
  RECT barRect{0, 0, 280, rows * oneRow}, first{}, last{};
  ASSERT_TRUE(rx::ui::menu::MenuBarItemRect(bar, barRect, 0, &first));
  ASSERT_TRUE(rx::ui::menu::MenuBarItemRect(bar, barRect, 7, &last));
  EXPECT_EQ(first.top, 0);
  EXPECT_GE(last.top, oneRow);
  EXPECT_LE(last.right, 280);
  EXPECT_EQ(rx::ui::menu::MenuBarItemAt(bar, barRect, POINT{last.left + 2, last.top + 2}, nullptr), 7);

  // Widened again, one row.
  SetWindowPos(wide, nullptr, 0, 0, 900, 300, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_EQ(clientTop(wide), wideTop);
  DestroyWindow(wide);
}

}  // namespace
