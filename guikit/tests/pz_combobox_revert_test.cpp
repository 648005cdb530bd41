// The older combo box returning from a disabled choice when the item to
// return to has itself been disabled since.
#include <gtest/gtest.h>

#include "guikit/controls/pz_combobox.h"
#include "platform/ui/ctl/controls.h"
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

}  // namespace
}  // namespace rx
