#include "guikit/controls/combobox.h"

#include <gtest/gtest.h>

#include <vector>

#include "guikit/controls/menu.h"
#include "guikit/tests/guikit_test_canvas.h"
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

TEST_F(ComboBoxTest, CommandsOfAnAttachedSubmenuNeverTakeAListItemsId) {
  Fill({"one", "two", "three"});
  CMenu attached, more;
  ASSERT_TRUE(attached.CreatePopupMenu());
  ASSERT_TRUE(more.CreatePopupMenu());
  more.AppendMenu(MF_STRING, 3, "Export");  // the id of list item "three"
  attached.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(more.Detach()), "More");  // owned by attached
  combo_.AttachMenu(&attached, FALSE);
  combo_.SetCurSel(0);
  CQV_Menu* menu = combo_.BuildMenu();
  ASSERT_EQ(menu->GetMenuItemCount(), 4u);
  HMENU shownMore = ::GetSubMenu(menu->GetSafeHmenu(), 3);
  ASSERT_NE(shownMore, nullptr);
  const UINT exportId = ::GetMenuItemID(shownMore, 0);
  EXPECT_NE(exportId, 3u);
  combo_.OnMenuCommand(exportId);
  EXPECT_EQ(commands_.commands, std::vector<UINT>{3u});
  EXPECT_EQ(combo_.GetCurSel(), 0) << "the command is not a selection";
}

TEST_F(ComboBoxTest, SeparatorsOfAnAttachedMenuStaySeparators) {
  Fill({"one"});
  CMenu attached, more;
  ASSERT_TRUE(attached.CreatePopupMenu());
  ASSERT_TRUE(more.CreatePopupMenu());
  more.AppendMenu(MF_STRING, 50, "Export");
  more.AppendMenu(MF_SEPARATOR, 0, "");
  more.AppendMenu(MF_STRING, 51, "Import");
  attached.AppendMenu(MF_STRING, 40, "Rename");
  attached.AppendMenu(MF_SEPARATOR, 0, "");
  attached.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(more.Detach()), "More");  // owned by attached
  combo_.AttachMenu(&attached, FALSE);
  CQV_Menu* menu = combo_.BuildMenu();
  ASSERT_EQ(menu->GetMenuItemCount(), 4u);
  EXPECT_TRUE(::GetMenuState(menu->GetSafeHmenu(), 2, MF_BYPOSITION) & MF_SEPARATOR);
  EXPECT_FALSE(::GetMenuState(menu->GetSafeHmenu(), 1, MF_BYPOSITION) & MF_SEPARATOR);
  HMENU shownMore = ::GetSubMenu(menu->GetSafeHmenu(), 3);
  ASSERT_NE(shownMore, nullptr);
  ASSERT_EQ(::GetMenuItemCount(shownMore), 3);
  EXPECT_TRUE(::GetMenuState(shownMore, 1, MF_BYPOSITION) & MF_SEPARATOR);
}

TEST_F(ComboBoxTest, ListIdsNearTheTopOfTheIdRangeStayDisjointFromAttachedCommands) {
  Fill({"one", "two", "three"});
  combo_.SetMenuIdBase(0xE7FF);  // list ids 0xE800..0xE802
  CMenu attached;
  ASSERT_TRUE(attached.CreatePopupMenu());
  attached.AppendMenu(MF_STRING, 0xF000, "Rename");
  combo_.AttachMenu(&attached, FALSE);
  combo_.SetCurSel(2);
  CQV_Menu* menu = combo_.BuildMenu();
  ASSERT_EQ(menu->GetMenuItemCount(), 4u);
  for (UINT i = 0; i < 3; ++i) EXPECT_NE(menu->GetMenuItemID(3), menu->GetMenuItemID(int(i))) << i;
  combo_.OnMenuCommand(menu->GetMenuItemID(0));
  EXPECT_EQ(combo_.GetCurSel(), 0);
  EXPECT_TRUE(commands_.commands.empty());
  combo_.OnMenuCommand(menu->GetMenuItemID(3));
  EXPECT_EQ(commands_.commands, std::vector<UINT>{0xF000u});
}

TEST_F(ComboBoxTest, ASubclassedItemDrawsItsListOwnerDrawnWithEnabledStates) {
  ASSERT_TRUE(::CreateWindowEx(0, "ComboBox", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 10, 50, 100, 100,
                               owner_.GetSafeHwnd(), reinterpret_cast<HMENU>(700), nullptr, nullptr));
  CQV_ComboBox item;
  QVComboBoxInitData init;
  init.options = QVCB_OPT_SUBCLASS;
  ASSERT_TRUE(item.InitFromData(&owner_, 700, &init));
  EXPECT_TRUE(item.GetFlags() & QVCB_STYLE_ENABLE_DISABLE);
  EXPECT_EQ(item.GetStyle() & (CBS_OWNERDRAWFIXED | CBS_HASSTRINGS), DWORD(CBS_OWNERDRAWFIXED | CBS_HASSTRINGS));
  item.SetItemData(item.AddString("on"), QVCB_DATA_ENABLE);
  item.SetItemData(item.AddString("off"), 0);
  struct Case {
    int index;
    UINT state;
    COLORREF background, text;
  } cases[] = {
      {0, 0, ::GetSysColor(COLOR_WINDOW), ::GetSysColor(COLOR_WINDOWTEXT)},
      {0, ODS_SELECTED, ::GetSysColor(COLOR_HIGHLIGHT), ::GetSysColor(COLOR_HIGHLIGHTTEXT)},
      {1, ODS_SELECTED, ::GetSysColor(COLOR_WINDOW), 0x808080},  // a disabled item is never highlighted
  };
  for (const Case& c : cases) {
    guikit_test::MemoryCanvas canvas(60, 18, RGB(1, 2, 3));
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_COMBOBOX;
    dis.itemID = UINT(c.index);
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = c.state;
    dis.hDC = canvas.dc();
    dis.rcItem = RECT{0, 0, 60, 18};
    item.DrawItem(&dis);
    EXPECT_EQ(canvas.At(59, 17), c.background) << c.index << " " << c.state;
    int ink = 0;
    for (int y = 0; y < 18; ++y)
      for (int x = 0; x < 60; ++x) ink += canvas.At(x, y) == c.text;
    EXPECT_GT(ink, 3) << "the text is drawn in its colour: " << c.index << " " << c.state;
  }
  item.DestroyWindow();
}

}  // namespace
}  // namespace rx
