// A dialog's control rectangle in its client coordinates, and the list
// view row under the last message's pointer: the rows in view are hit,
// the empty area below the last one and a missing list are not.
#include <gtest/gtest.h>

#include "platform/ui/ctl/afxctl.h"
#include "platform/ui/dlg/dialog_geometry.h"
#include "platform/ui/tests/ctl_test_util.h"
#include "platform/ui/win/window_internal.h"

namespace {

using namespace ctltest;

constexpr int kListId = 501;

class DialogGeometry : public ControlTest {
 protected:
  // A report view at (10, 10) 200 x 150 of the parent: header 0..18, rows
  // of 16 pixels below it.
  void SetUp() override {
    ControlTest::SetUp();
    list_.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, RECT{10, 10, 210, 160}, CWnd::FromHandle(parent_), kListId);
    list_.InsertColumn(0, "Name", LVCFMT_LEFT, 150);
    for (const char* name : {"a.wav", "b.wav", "c.wav"}) list_.InsertItem(list_.GetItemCount(), name);
  }
  // The last message as if the pointer stood at the list's client point.
  void PointerAt(POINT client) {
    POINT screen = client;
    ClientToScreen(list_.GetSafeHwnd(), &screen);
    MSG m{};
    m.message = WM_MOUSEMOVE;
    m.pt = screen;
    rx::ui::win::SetCurrentMessage(m);
  }
  CListCtrl list_;
};

TEST_F(DialogGeometry, TheControlsRectangleIsInTheDialogsClientCoordinates) {
  RECT r{};
  ASSERT_TRUE(rx::GetDlgItemClientRect(parent_, kListId, &r));
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.top, 10);
  EXPECT_EQ(r.right, 210);
  EXPECT_EQ(r.bottom, 160);
  RECT untouched{1, 2, 3, 4};
  EXPECT_FALSE(rx::GetDlgItemClientRect(parent_, 999, &untouched));
  EXPECT_FALSE(rx::GetDlgItemClientRect(nullptr, kListId, &untouched));
  EXPECT_FALSE(rx::GetDlgItemClientRect(parent_, kListId, nullptr));
  EXPECT_EQ(untouched.left, 1);
}

TEST_F(DialogGeometry, TheRowUnderThePointerOrNone) {
  RECT row1{};
  row1.left = LVIR_BOUNDS;
  ASSERT_TRUE(SendMessage(list_.GetSafeHwnd(), LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&row1)));
  struct Case {
    const char* what;
    POINT at;
    int row;
  };
  const Case cases[] = {
      {"inside the second row", POINT{20, row1.top + 3}, 1},
      {"on the first row's first line", POINT{5, row1.top - (row1.bottom - row1.top)}, 0},
      {"below the last row", POINT{20, row1.bottom + 2 * (row1.bottom - row1.top) + 5}, -1},
      {"on the header", POINT{20, 2}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PointerAt(c.at);
    POINT got{-1, -1};
    EXPECT_EQ(rx::GetListItemUnderCursor(parent_, kListId, &got), c.row);
    if (c.row >= 0) {
      EXPECT_EQ(got.x, c.at.x);
      EXPECT_EQ(got.y, c.at.y);
    }
  }
  PointerAt(POINT{20, row1.top + 3});
  EXPECT_EQ(rx::GetListItemUnderCursor(parent_, 999, nullptr), -1) << "no such list";
}

}  // namespace
