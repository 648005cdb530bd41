/*
 * Checks that MeasureMenuItem hands a control's measuring request to the child window with the
 * given id, which fills in the height, and answers FALSE for menu items, unknown ids and a null
 * window.
 */
#include "guikit/controls/measure_item.h"

#include <gtest/gtest.h>

#include "platform/ui/ctl/controls.h"
#include "platform/ui/testing/fixture.h"
#include "platform/ui/win/cwnd.h"
#include "platform/ui/win/messages.h"

namespace rx {
namespace {

class MeasuringChild : public CWnd {
 public:
  int asked = 0;
  BOOL OnChildNotify(UINT msg, WPARAM, LPARAM lParam, LRESULT* result) override {
    if (msg != WM_MEASUREITEM) return FALSE;
    ++asked;
    reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = 17;
    *result = TRUE;
    return TRUE;
  }
};

class MeasureItemTest : public ui::testing::WindowTest {};

TEST_F(MeasureItemTest, ControlItemsGoToTheirControlMenuItemsWait) {
  CWnd dialog;
  ASSERT_TRUE(dialog.CreateEx(0, nullptr, "d", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
  MeasuringChild child;
  ASSERT_TRUE(child.Create(nullptr, "", WS_CHILD, RECT{0, 0, 10, 10}, &dialog, 55));
  MEASUREITEMSTRUCT item;
  item.CtlType = ODT_LISTBOX;
  item.CtlID = 55;
  EXPECT_TRUE(MeasureMenuItem(&dialog, 55, &item));
  EXPECT_EQ(item.itemHeight, 17u);
  item.CtlID = 56;
  EXPECT_FALSE(MeasureMenuItem(&dialog, 56, &item));  // no such control
  // The type decides before the id: a child 55 exists, yet a menu item is not passed to it, so its
  // count stays at 1.
  item.CtlType = ODT_MENU;
  item.CtlID = 55;
  item.itemHeight = 0;
  EXPECT_FALSE(MeasureMenuItem(&dialog, 0, &item));
  EXPECT_EQ(child.asked, 1);
  EXPECT_FALSE(MeasureMenuItem(nullptr, 55, &item));
}

}  // namespace
}  // namespace rx
