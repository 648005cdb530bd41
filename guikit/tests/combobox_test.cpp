#include "guikit/controls/combobox.h"

#include <gtest/gtest.h>

#include <vector>

#include "guikit/controls/menu.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/testing/fixture.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace rx {
namespace {

using ui::testing::MessageSpy;

class Commands : public CQV_ComboBoxListener {
 public:
  std::vector<UINT> commands;
  int selections = 0;
  void MenuCommand(CQV_Sender*, UINT command) override { commands.push_back(command); }
  void SelectionChanged(CQV_Sender*) override { ++selections; }
};

class ComboBoxTest : public ui::testing::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    RegisterStandardControls();
    ASSERT_TRUE(owner_.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 300, nullptr, nullptr));
    QVComboBoxInitData init;
    init.options = QVCB_OPT_CREATE | QVCB_OPT_INIT;
    init.style = WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST;
    init.rect = RECT{10, 10, 110, 31};
    init.flags = QVCB_STYLE_OTHER;
    init.buttonId = 601;
    ASSERT_TRUE(combo_.InitFromData(&owner_, 600, &init));
    combo_.AddListener(&commands_, 0);
  }
  void Fill(std::initializer_list<const char*> texts) {
    for (const char* t : texts) combo_.AddString(t);
  }
  std::vector<UINT> OwnerCodes(const MessageSpy& spy) {
    std::vector<UINT> codes;
    for (const MSG& m : spy.messages())
      if (m.message == WM_COMMAND && LOWORD(m.wParam) == 600) codes.push_back(HIWORD(m.wParam));
    return codes;
  }
  CWnd owner_;
  CQV_ComboBox combo_;
  Commands commands_;
};

TEST_F(ComboBoxTest, KeysSkipEmptyItemsAndStopAtTheEnds) {
  Fill({"A", "", "B"});
  combo_.SetCurSel(2);
  combo_.SelectPrevious(1);
  EXPECT_EQ(combo_.GetCurSel(), 0);
  combo_.SelectNext(1);
  EXPECT_EQ(combo_.GetCurSel(), 2);
  MessageSpy spy(owner_.GetSafeHwnd());
  combo_.SelectNext(1);
  EXPECT_EQ(combo_.GetCurSel(), 2);
  EXPECT_TRUE(OwnerCodes(spy).empty()) << "nothing at the last item";
}

TEST_F(ComboBoxTest, ChoosingTheThirdItemSelectsItAndTellsTheOwner) {
  Fill({"one", "two", "three"});
  MessageSpy spy(owner_.GetSafeHwnd());
  combo_.OnMenuCommand(3);
  EXPECT_EQ(combo_.GetCurSel(), 2);
  EXPECT_EQ(OwnerCodes(spy), (std::vector<UINT>{UINT(CBN_SELENDOK), UINT(CBN_SELCHANGE)}));
  EXPECT_EQ(commands_.selections, 1);
  EXPECT_EQ(combo_.GetDropButton()->Text(), "three");
}

TEST_F(ComboBoxTest, TheSeparatorMarkerIsASeparatorOnlyWithItsFlag) {
  Fill({"one", kQVComboSeparatorMarker, "two"});
  for (bool interpret : {false, true}) {
    combo_.SetFlags(QVCB_STYLE_OTHER | (interpret ? UINT(QVCB_INTERPRET_SEPARATOR) : 0u));
    CQV_Menu* menu = combo_.BuildMenu();
    ASSERT_NE(menu, nullptr);
    const UINT state = ::GetMenuState(menu->GetSafeHmenu(), 1, MF_BYPOSITION);
    EXPECT_EQ((state & MF_SEPARATOR) != 0, interpret);
    EXPECT_EQ(menu->GetMenuItemCount(), 3u);
  }
}

TEST_F(ComboBoxTest, AttachedMenuCommandsNeverTakeAListItemsId) {
  Fill({"one", "two", "three"});
  CMenu attached;
  ASSERT_TRUE(attached.CreatePopupMenu());
  attached.AppendMenu(MF_STRING, 2, "Rename");  // the id of list item "two"
  attached.AppendMenu(MF_STRING, 40, "Delete");
  combo_.AttachMenu(&attached, FALSE);
  combo_.SetCurSel(0);
  CQV_Menu* menu = combo_.BuildMenu();
  ASSERT_EQ(menu->GetMenuItemCount(), 5u);
  const UINT renameId = menu->GetMenuItemID(3);
  EXPECT_NE(renameId, 2u);
  combo_.OnMenuCommand(renameId);
  EXPECT_EQ(commands_.commands, std::vector<UINT>{2u});
  EXPECT_EQ(combo_.GetCurSel(), 0) << "the command is not a selection";
  combo_.OnMenuCommand(menu->GetMenuItemID(4));
  EXPECT_EQ(commands_.commands.back(), 40u);
  combo_.OnMenuCommand(2);
  EXPECT_EQ(combo_.GetCurSel(), 1);
}

// A template's break string reaches the control: an item ending with it
// starts a new column of the drop-down menu, without the marker.
TEST_F(ComboBoxTest, TheBreakStringOfTheRecordStartsAMenuColumn) {
  QVComboBoxInitData init;
  init.options = 0x20000u;  // QVCB_OPT_MENUBREAK
  init.menuBreak = "||";
  ASSERT_TRUE(combo_.InitFromData(&owner_, 600, &init));
  combo_.SetFlags(QVCB_STYLE_OTHER | QVCB_INTERPRET_MENUBREAK);
  Fill({"one", "two||", "three"});
  CQV_Menu* menu = combo_.BuildMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_NE(::GetMenuState(menu->GetSafeHmenu(), 1, MF_BYPOSITION) & MF_MENUBREAK, 0u);
  EXPECT_EQ(::GetMenuState(menu->GetSafeHmenu(), 0, MF_BYPOSITION) & MF_MENUBREAK, 0u);
  char text[32] = {};
  menu->GetMenuString(1, text, sizeof text, MF_BYPOSITION);
  EXPECT_STREQ(text, "two");
}

}  // namespace
}  // namespace rx
