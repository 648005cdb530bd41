// The older combo box returning from a disabled choice when the item to
// return to has itself been disabled since.
#include <gtest/gtest.h>

#include "guikit/controls/pz_combobox.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/testing/fixture.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace rx {
namespace {

class PZComboRevertTest : public ui::testing::WindowTest {};

TEST_F(PZComboRevertTest, ADisabledLastValidItemLeavesNothingSelected) {
  RegisterStandardControls();
  CWnd owner;
  ASSERT_TRUE(owner.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr, nullptr));
  PZ_ComboBox combo;
  ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, RECT{0, 0, 100, 100}, &owner, 12));
  combo.AddEnabledString("Off");
  combo.AddEnabledString("Tape");
  combo.SetCurSel(1);
  ASSERT_EQ(combo.LastValidIndex(), 1);
  combo.EnableItem(1, FALSE);
  ui::testing::MessageSpy spy(owner.GetSafeHwnd());
  EXPECT_FALSE(combo.OnUserSelection());
  EXPECT_EQ(combo.LastValidIndex(), -1);
  EXPECT_EQ(combo.GetCurSel(), -1);
  EXPECT_EQ(spy.Count(PZCBN_SELECTED), 0);
}

TEST_F(PZComboRevertTest, BitmapItemsSetTheItemHeightAndStayEnabled) {
  RegisterStandardControls();
  CWnd owner;
  ASSERT_TRUE(owner.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr, nullptr));
  PZ_ComboBox combo(kPZCB_Bitmaps | kPZCB_RevertDisabled);
  ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, RECT{0, 0, 100, 100}, &owner, 13));
  HDC screen = GetDC(nullptr);
  HBITMAP small = CreateCompatibleBitmap(screen, 10, 8);
  HBITMAP tall = CreateCompatibleBitmap(screen, 20, 16);
  ReleaseDC(nullptr, screen);
  EXPECT_EQ(combo.AddBitmapItem(small, "Small"), 0);
  EXPECT_EQ(combo.AddBitmapItem(tall, nullptr), 1);
  EXPECT_EQ(combo.ItemBitmap(0), small);
  EXPECT_EQ(combo.ItemBitmap(1), tall);
  EXPECT_TRUE(combo.IsItemEnabled(1));
  EXPECT_EQ(combo.GetItemHeight(0), 22);
  EXPECT_EQ(combo.GetItemHeight(-1), 22);
  MEASUREITEMSTRUCT mis{};
  combo.MeasureItem(&mis);
  EXPECT_EQ(mis.itemWidth, 22u);
  EXPECT_EQ(mis.itemHeight, 18u);
  combo.DestroyWindow();
  DeleteObject(small);
  DeleteObject(tall);
}

}  // namespace
}  // namespace rx
