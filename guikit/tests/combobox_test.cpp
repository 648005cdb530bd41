#include "guikit/controls/combobox.h"

#include <gtest/gtest.h>

#include <cstring>

#include <algorithm>
#include <memory>
#include <string>

#include <vector>

#include "guikit/controls/edit.h"
#include "guikit/controls/menu.h"
#include "guikit/framework/window_helpers.h"
#include "guikit/tests/guikit_test_canvas.h"
#include "guikit/tests/recorded_picture.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/menu/menu.h"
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

// Asks the box to draw item `index` whole over all of the canvas.
void DrawWhole(CQV_ComboBox& box, guikit_test::MemoryCanvas& canvas, int index, UINT state, int width, int height) {
  DRAWITEMSTRUCT dis{};
  dis.CtlType = ODT_COMBOBOX;
  dis.itemID = UINT(index);
  dis.itemAction = ODA_DRAWENTIRE;
  dis.itemState = state;
  dis.hDC = canvas.dc();
  dis.rcItem = RECT{0, 0, width, height};
  box.DrawItem(&dis);
}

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
  // A button-look box's record: created at `r`, its drop button `buttonId`.
  static QVComboBoxInitData ButtonLook(RECT r, UINT buttonId, UINT options) {
    QVComboBoxInitData init;
    init.options = QVCB_OPT_CREATE | QVCB_OPT_INIT | options;
    init.style = WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST;
    init.rect = r;
    init.flags = QVCB_STYLE_OTHER;
    init.buttonId = buttonId;
    return init;
  }
  void Fill(std::initializer_list<const char*> texts) {
    for (const char* t : texts) combo_.AddString(t);
  }
  // A key as the drop button passes it on before the dialog sees it.
  BOOL PressOnButton(WPARAM vk, UINT message = WM_KEYDOWN) {
    MSG key{};
    key.hwnd = combo_.GetSafeHwnd();
    key.message = message;
    key.wParam = vk;
    return combo_.OnPreTranslateMessage(nullptr, &key);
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

// The popup opens at the point its alignment names beside the drop button:
// by default right-aligned at the arrow's left edge on the button's top,
// bottom-right below the button's right end, bottom-left below its left end;
// the record's popup flags are added and removed, and its left pixels come
// before the look is built.
TEST_F(ComboBoxTest, ThePopupOpensWhereItsAlignmentAndFlagsPutIt) {
  owner_.SetWindowPos(nullptr, 300, 200, 300, 300, SWP_NOZORDER | SWP_NOACTIVATE);
  struct Case {
    const char* what;
    UINT options;  // beside create and init
    UINT align, add, remove;
    int leftPixels;
    bool leftEdge;  // the popup's left edge at the point, else its right edge
    bool below;     // at the button's bottom, else its top
    int x;          // 0 the button's left, 1 its right, 2 its right less the arrow
  } cases[] = {
      {"no alignment given", 0, QVCB_MENUALIGN_BOTTOMLEFT, 0, 0, 9, false, false, 2},
      {"top left", QVCB_OPT_MENUALIGN, QVCB_MENUALIGN_BUTTONTOPLEFT, 0, 0, 9, false, false, 2},
      {"bottom right", QVCB_OPT_MENUALIGN, QVCB_MENUALIGN_BUTTONBOTTOMRIGHT, 0, 0, 9, false, true, 1},
      {"bottom left, left-aligned", QVCB_OPT_MENUALIGN | QVCB_OPT_MENUPOPUPFLAGS, QVCB_MENUALIGN_BOTTOMLEFT, 0,
       TPM_RIGHTALIGN, 9, true, true, 0},
      {"flags added", QVCB_OPT_MENUPOPUPFLAGS | QVCB_OPT_LEFTPIXELS, 0, TPM_RIGHTBUTTON, 0, 7, false, false, 2},
  };
  int id = 700;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CQV_ComboBox box;
    QVComboBoxInitData init = ButtonLook(RECT{100, 100, 200, 121}, UINT(id + 1), c.options);
    init.buttonSection = RECT{0, 0, 12, 21};
    init.menuAlign = c.align;
    init.menuPopupFlagsToAdd = c.add;
    init.menuPopupFlagsToRemove = c.remove;
    init.leftPixels = c.leftPixels;
    ASSERT_TRUE(box.InitFromData(&owner_, UINT(id), &init));
    id += 2;
    EXPECT_EQ(box.GetMenuAlign(), (c.options & QVCB_OPT_MENUALIGN) ? c.align : 0u);
    EXPECT_EQ(box.GetMenuPopupFlags(), (0x188u | c.add) & ~c.remove);
    EXPECT_EQ(box.SetLeftPixels(3), (c.options & QVCB_OPT_LEFTPIXELS) ? c.leftPixels : 6);
    box.AddString("one");
    box.AddString("two");
    CQV_UniButton* button = box.GetDropButton();
    ASSERT_NE(button, nullptr);
    RECT b{};
    button->GetWindowRect(&b);
    RECT popup{};
    int opened = 0;
    OnModalLoop([&](HWND) {
      if (HWND menu = GetTrackingMenuWindow()) {
        ++opened;
        ::GetWindowRect(menu, &popup);
      }
      EndMenu();
    });
    ui::testing::Click(button->GetSafeHwnd(), POINT{5, 5});
    ASSERT_EQ(opened, 1);
    const int x = c.x == 0 ? b.left : c.x == 1 ? b.right : b.right - 12;
    EXPECT_EQ(c.leftEdge ? popup.left : popup.right, x);
    EXPECT_EQ(popup.top, c.below ? b.bottom : b.top);
  }
}

// Asked to find its button's id, the box takes the dialog's first free id
// from 101 up instead of the record's: 101 itself when it is free, and a
// gap between taken ids before the ids above it.
TEST_F(ComboBoxTest, TheButtonIdIsTheRecordsOrTheFirstFreeOne) {
  const struct {
    std::vector<int> taken;  // ids of the dialog's other children
    UINT options;
    UINT want;
  } cases[] = {{{101}, 0, 650},
               {{}, QVCB_OPT_GETBUTTONID, 101},
               {{101}, QVCB_OPT_GETBUTTONID, 102},
               {{101, 102, 104}, QVCB_OPT_GETBUTTONID, 103}};
  int id = 640;
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.options << ", " << c.taken.size() << " taken");
    std::vector<std::unique_ptr<CWnd>> others;
    for (int t : c.taken) {
      others.push_back(std::make_unique<CWnd>());
      ASSERT_TRUE(others.back()->CreateEx(0, "Static", "", WS_CHILD, 0, 0, 5, 5, owner_.GetSafeHwnd(),
                                          reinterpret_cast<HMENU>(static_cast<UINT_PTR>(t))));
    }
    CQV_ComboBox box;
    const QVComboBoxInitData init = ButtonLook(RECT{10, 120, 110, 141}, 650, c.options);
    ASSERT_TRUE(box.InitFromData(&owner_, UINT(id++), &init));
    ASSERT_NE(box.GetDropButton(), nullptr);
    EXPECT_EQ(box.GetButtonId(), c.want);
    EXPECT_EQ(UINT(box.GetDropButton()->GetDlgCtrlID()), c.want);
  }
}

// Each of the drop button's looks in the record reaches the button with its
// own option, and only with it.
TEST_F(ComboBoxTest, EachButtonOptionGivesTheDropButtonItsLookAndOnlyThat) {
  CQV_DIB pictures;
  ASSERT_TRUE(pictures.Create(40, 10, 24));
  pictures.FillRect(RECT{0, 0, 20, 10}, RGB(200, 0, 0));
  pictures.FillRect(RECT{20, 0, 40, 10}, RGB(0, 0, 200));
  const UINT all[] = {0, QVCB_OPT_SETDISABLED, QVCB_OPT_MOUSEOVERSTATE, QVCB_OPT_BUTTONTEXTCOLOR,
                      QVCB_OPT_BUTTONTEXTOFFSET};
  int id = 800;
  for (const UINT option : all) {
    SCOPED_TRACE(option);
    CQV_ComboBox box;
    QVComboBoxInitData init = ButtonLook(RECT{10, 60, 110, 81}, UINT(id + 1), option);
    init.disabledPicture = &pictures;
    init.disabledSection = RECT{0, 0, 20, 10};
    init.hilitePicture = &pictures;
    init.mouseOverSection = RECT{20, 0, 40, 10};
    const COLORREF colours[5] = {RGB(1, 0, 0), RGB(2, 0, 0), RGB(3, 0, 0), RGB(4, 0, 0), RGB(5, 0, 0)};
    std::copy(colours, colours + 5, init.buttonTextColours);
    init.buttonTextOffset = RECT{3, 4, 5, 6};
    ASSERT_TRUE(box.InitFromData(&owner_, UINT(id), &init));
    id += 2;
    const CQV_UniButton* button = box.GetDropButton();
    ASSERT_NE(button, nullptr);
    const CQV_DIB* disabled = button->GetImage(QVB_DIB_DISABLED);
    if (option == QVCB_OPT_SETDISABLED) {
      ASSERT_NE(disabled, nullptr);
      EXPECT_EQ(disabled->GetPixel(5, 5), RGB(200, 0, 0));
    } else {
      EXPECT_TRUE(disabled == nullptr || disabled->GetPixel(5, 5) != RGB(200, 0, 0));
    }
    const CQV_DIB* over = button->GetImage(QVB_DIB_MOUSEOVER);
    const bool overGiven = over && over->Width() == 20 && over->GetPixel(5, 5) == RGB(0, 0, 200);
    EXPECT_EQ(overGiven, option == QVCB_OPT_MOUSEOVERSTATE);
    // Normal, pressed (held), mouse over, highlighted (pushed), disabled.
    const UINT masks[5] = {0x01, 0x08, 0x10, 0x02, 0x04};
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(button->GetColor(masks[i]) == colours[i], option == QVCB_OPT_BUTTONTEXTCOLOR) << "colour " << i;
    }
    const RECT offset = button->TextOffset();
    const bool offsetGiven = offset.left == 3 && offset.top == 4 && offset.right == 5 && offset.bottom == 6;
    EXPECT_EQ(offsetGiven, option == QVCB_OPT_BUTTONTEXTOFFSET);
  }
}

// In the button look the user sees only the drop button: showing or hiding
// the box through the toolkit's window call moves the button and keeps the
// box itself hidden; a plain box is shown and hidden itself.
TEST_F(ComboBoxTest, ShowingAndHidingTheButtonLookActsOnItsDropButton) {
  ASSERT_NE(combo_.GetDropButton(), nullptr);
  const HWND box = combo_.GetSafeHwnd();
  const HWND button = combo_.GetDropButton()->GetSafeHwnd();
  ASSERT_FALSE(::IsWindowVisible(box));
  ASSERT_TRUE(::IsWindowVisible(button));
  for (int show : {SW_HIDE, SW_SHOW}) {
    EXPECT_TRUE(QVGUIShowWindow(box, show));
    EXPECT_EQ(::IsWindowVisible(button) != FALSE, show == SW_SHOW) << show;
    EXPECT_FALSE(::IsWindowVisible(box)) << show;
  }
  CQV_ComboBox plain;
  QVComboBoxInitData init;
  init.options = QVCB_OPT_CREATE | QVCB_OPT_INIT;
  init.style = WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST;
  init.rect = RECT{10, 50, 110, 71};
  ASSERT_TRUE(plain.InitFromData(&owner_, 602, &init));
  for (int show : {SW_HIDE, SW_SHOW}) {
    EXPECT_TRUE(QVGUIShowWindow(plain.GetSafeHwnd(), show));
    EXPECT_EQ(::IsWindowVisible(plain.GetSafeHwnd()) != FALSE, show == SW_SHOW) << show;
  }
}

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

// The drop button's keys at the first and the last entries and in
// between: Up and Down one item, Page Up and Page Down ten, empty items
// passed over, nothing at the end they move to; without a selection the
// first item is taken quietly. The owner hears every change, and only a
// change.
TEST_F(ComboBoxTest, TheKeysAtTheFirstAndLastEntriesAndTenAtATime) {
  Fill({"A", "", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L"});
  struct Case {
    int from;  // -1: nothing selected
    WPARAM key;
    int want;
    bool told;
  };
  const Case cases[] = {
      {0, VK_UP, 0, false},     {0, VK_PRIOR, 0, false},  {0, VK_DOWN, 2, true},    {2, VK_UP, 0, true},
      {0, VK_NEXT, 10, true},   {10, VK_NEXT, 12, true},  {12, VK_NEXT, 12, false}, {12, VK_DOWN, 12, false},
      {12, VK_UP, 11, true},    {12, VK_PRIOR, 2, true},  {2, VK_PRIOR, 0, true},   {3, VK_PRIOR, 0, true},
      {-1, VK_DOWN, 0, false},  {-1, VK_UP, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " key " + std::to_string(c.key));
    combo_.SetCurSel(c.from);
    MessageSpy spy(owner_.GetSafeHwnd());
    EXPECT_TRUE(PressOnButton(c.key)) << "the key is taken";
    EXPECT_EQ(combo_.GetCurSel(), c.want);
    const std::vector<UINT> codes = OwnerCodes(spy);
    EXPECT_EQ(std::find(codes.begin(), codes.end(), UINT(CBN_SELCHANGE)) != codes.end(), c.told);
  }
}

// Every selection key on lists of no, one and three entries, from no
// selection and from each end: an empty list ignores them all (the button
// keeps the text it was given, the owner hears nothing); a single entry is
// taken quietly when nothing was selected and then stays; a menu choice in
// an empty list selects nothing.
TEST_F(ComboBoxTest, TheSelectionKeysOnEmptySingleAndShortLists) {
  struct Case {
    std::vector<const char*> items;
    int from;  // -1: nothing selected
    WPARAM key;
    int want;
    const char* button;  // the button's text afterwards
    bool told;
  };
  const Case cases[] = {
      {{}, -1, VK_DOWN, -1, "Pick", false},
      {{}, -1, VK_UP, -1, "Pick", false},
      {{}, -1, VK_NEXT, -1, "Pick", false},
      {{}, -1, VK_PRIOR, -1, "Pick", false},
      {{"only"}, -1, VK_DOWN, 0, "only", false},
      {{"only"}, -1, VK_PRIOR, 0, "only", false},
      {{"only"}, 0, VK_DOWN, 0, "only", false},
      {{"only"}, 0, VK_UP, 0, "only", false},
      {{"only"}, 0, VK_NEXT, 0, "only", false},
      {{"only"}, 0, VK_PRIOR, 0, "only", false},
      {{"a", "b", "c"}, -1, VK_UP, 0, "a", false},
      {{"a", "b", "c"}, 0, VK_DOWN, 1, "b", true},
      {{"a", "b", "c"}, 1, VK_DOWN, 2, "c", true},
      {{"a", "b", "c"}, 2, VK_DOWN, 2, "c", false},
      {{"a", "b", "c"}, 2, VK_UP, 1, "b", true},
      {{"a", "b", "c"}, 0, VK_NEXT, 2, "c", true},
      {{"a", "b", "c"}, 2, VK_PRIOR, 0, "a", true},
      // Only empty items past the move: back to the nearest text, which
      // is where it started, and the owner still hears of the choice.
      {{"a", "", ""}, 0, VK_DOWN, 0, "a", true},
      {{"a", "", "", ""}, 0, VK_NEXT, 0, "a", true},
      {{"", "", "c"}, 2, VK_UP, 2, "c", true},
      {{"", "", "", "d"}, 3, VK_PRIOR, 3, "d", true},
      {{"a", "b", "", ""}, 0, VK_DOWN, 1, "b", true},
      {{"", "", "c", "d"}, 3, VK_UP, 2, "c", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.items.size()) + " items from " + std::to_string(c.from) + " key " +
                 std::to_string(c.key));
    combo_.ResetContent();
    for (const char* t : c.items) combo_.AddString(t);
    combo_.SetWindowText("Pick");
    if (c.from >= 0) combo_.SetCurSel(c.from);
    commands_.selections = 0;
    MessageSpy spy(owner_.GetSafeHwnd());
    EXPECT_TRUE(PressOnButton(c.key)) << "the key is taken";
    EXPECT_EQ(combo_.GetCurSel(), c.want);
    EXPECT_EQ(combo_.GetDropButton()->Text(), c.button);
    const std::vector<UINT> codes = OwnerCodes(spy);
    const std::vector<UINT> told{CBN_SELENDOK, CBN_SELCHANGE};
    EXPECT_EQ(codes, c.told ? told : std::vector<UINT>());
    EXPECT_EQ(commands_.selections, c.told ? 1 : 0);
  }
  // Opened by Alt+Down and closed, the menu of an empty list changes
  // nothing; a choice beyond its items selects nothing and tells no one.
  combo_.ResetContent();
  combo_.SetWindowText("Pick");
  MessageSpy spy(owner_.GetSafeHwnd());
  OnModalLoop([](HWND) { EndMenu(); });
  EXPECT_TRUE(PressOnButton(VK_DOWN, WM_SYSKEYDOWN));
  EXPECT_EQ(combo_.GetCurSel(), -1);
  EXPECT_EQ(combo_.GetDropButton()->Text(), "Pick");
  combo_.OnMenuCommand(1);
  EXPECT_EQ(combo_.GetCurSel(), -1) << "a menu choice in an empty list";
  EXPECT_TRUE(OwnerCodes(spy).empty());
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

// The menu's commands name the list's items from one above the base to
// the last; the base itself and below go to the listeners as commands of
// their own (0, a menu closed without a choice, to nobody), and one beyond
// the last keeps the selection and tells nobody.
TEST_F(ComboBoxTest, MenuCommandsNameTheItemsFromTheFirstToTheLastAndNoFurther) {
  Fill({"one", "two", "three"});
  struct Case {
    UINT base, command;
    int selected;    // after the command, from item 1 selected
    int selections;  // selection notices
    std::vector<UINT> commands;
  } cases[] = {
      {0, 1, 0, 1, {}},       {0, 3, 2, 1, {}},       {0, 4, 1, 0, {}},       {0, 0, 1, 0, {}},
      {100, 100, 1, 0, {100}}, {100, 101, 0, 1, {}},  {100, 103, 2, 1, {}},   {100, 104, 1, 0, {}},
      {100, 7, 1, 0, {7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.base) + " " + std::to_string(c.command));
    combo_.SetMenuIdBase(c.base);
    combo_.SetCurSel(1);
    commands_.selections = 0;
    commands_.commands.clear();
    combo_.OnMenuCommand(c.command);
    EXPECT_EQ(combo_.GetCurSel(), c.selected);
    EXPECT_EQ(commands_.selections, c.selections);
    EXPECT_EQ(commands_.commands, c.commands);
    const char* const texts[] = {"one", "two", "three"};
    EXPECT_EQ(combo_.GetDropButton()->Text(), texts[c.selected]);
  }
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
  item.SetCurSel(1);  // the window text becomes "off"
  struct Case {
    int index;
    UINT state;
    bool windowEnabled;
    COLORREF background, text;
  } cases[] = {
      {0, 0, true, ::GetSysColor(COLOR_WINDOW), ::GetSysColor(COLOR_WINDOWTEXT)},
      {0, ODS_SELECTED, true, ::GetSysColor(COLOR_HIGHLIGHT), ::GetSysColor(COLOR_HIGHLIGHTTEXT)},
      {1, ODS_SELECTED, true, ::GetSysColor(COLOR_WINDOW), 0x808080},  // a disabled item is never highlighted
      {0, ODS_SELECTED, false, ::GetSysColor(COLOR_WINDOW), 0x808080},  // nor is any in a disabled window
      // The selection field without a selection shows the window text.
      {-1, 0, true, ::GetSysColor(COLOR_WINDOW), ::GetSysColor(COLOR_WINDOWTEXT)},
      {-1, ODS_SELECTED, true, ::GetSysColor(COLOR_HIGHLIGHT), ::GetSysColor(COLOR_HIGHLIGHTTEXT)},
  };
  for (const Case& c : cases) {
    item.EnableWindow(c.windowEnabled ? TRUE : FALSE);
    guikit_test::MemoryCanvas canvas(60, 18, RGB(1, 2, 3));
    DrawWhole(item, canvas, c.index, c.state, 60, 18);
    EXPECT_EQ(canvas.At(59, 17), c.background) << c.index << " " << c.state;
    int ink = 0;
    for (int y = 0; y < 18; ++y)
      for (int x = 0; x < 60; ++x) ink += canvas.At(x, y) == c.text;
    EXPECT_GT(ink, 3) << "the text is drawn in its colour: " << c.index << " " << c.state;
    // Opaque, from (left + 2, top + 2), clipped to the item.
    guikit_test::MemoryCanvas want(60, 18, RGB(1, 2, 3));
    ::SetBkColor(want.dc(), c.background);
    ::SetTextColor(want.dc(), c.text);
    const RECT all{0, 0, 60, 18};
    const char* shown = c.index == 0 ? "on" : "off";
    ::ExtTextOut(want.dc(), 2, 2, ETO_OPAQUE | ETO_CLIPPED, &all, shown, UINT(std::strlen(shown)), nullptr);
    int differ = 0;
    for (int y = 0; y < 18; ++y)
      for (int x = 0; x < 60; ++x) differ += canvas.At(x, y) != want.At(x, y);
    EXPECT_EQ(differ, 0) << c.index << " " << c.state;
  }
  item.EnableWindow(TRUE);
  item.DestroyWindow();
}

// A bitmap of one colour.
void SolidBitmap(CBitmap* bitmap, int width, int height, COLORREF colour) {
  HDC screen = ::GetDC(nullptr);
  bitmap->Attach(::CreateCompatibleBitmap(screen, width, height));
  ::ReleaseDC(nullptr, screen);
  HDC memory = ::CreateCompatibleDC(nullptr);
  HGDIOBJ old = ::SelectObject(memory, bitmap->GetSafeHandle());
  HBRUSH brush = ::CreateSolidBrush(colour);
  const RECT all{0, 0, width, height};
  ::FillRect(memory, &all, brush);
  ::DeleteObject(brush);
  ::SelectObject(memory, old);
  ::DeleteDC(memory);
}

TEST_F(ComboBoxTest, BitmapItemsShowTheirPictureBesideTheTextOrCentredAlone) {
  CQV_ComboBox list;
  QVComboBoxInitData init;
  init.options = QVCB_OPT_CREATE;
  init.style = WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS;
  init.rect = RECT{10, 60, 150, 80};
  ASSERT_TRUE(list.InitFromData(&owner_, 610, &init));
  list.SetFlags(QVCB_STYLE_BITMAP);
  CBitmap small, large;
  SolidBitmap(&small, 6, 4, RGB(0, 200, 0));
  SolidBitmap(&large, 10, 8, RGB(200, 0, 0));
  EXPECT_EQ(list.AddBitmapItem(&small, "small"), 0);
  EXPECT_EQ(list.AddBitmapItem(&large, nullptr), 1);
  EXPECT_EQ(list.InsertBitmapItem(0, &large, "first"), 0);
  EXPECT_EQ(list.GetItemHeight(0), 8 + 6) << "every item fits the largest bitmap";
  EXPECT_EQ(list.GetItemHeight(2), 8 + 6);
  EXPECT_EQ(list.GetItemHeight(-1), 8 + 6) << "and so does the selection field";
  MEASUREITEMSTRUCT mis{};
  list.MeasureItem(&mis);
  EXPECT_EQ(mis.itemWidth, 12u);
  EXPECT_EQ(mis.itemHeight, 10u);

  struct Case {
    int index;
    UINT state;
    COLORREF background;
    POINT pictureAt;
    COLORREF picture;
    bool text;
  } cases[] = {
      // 40 x 20 items: a picture 2 in from the left, its middle on the
      // item's (10 - largest height / 2 = 6), the text from x 14.
      {1, 0, ::GetSysColor(COLOR_WINDOW), {2, 6}, RGB(0, 200, 0), true},
      {0, ODS_SELECTED, ::GetSysColor(COLOR_HIGHLIGHT), {2, 6}, RGB(200, 0, 0), true},
      // No text: the picture in the middle, (40 - 10) / 2 = 15, (20 - 8) / 2 = 6.
      {2, 0, ::GetSysColor(COLOR_WINDOW), {15, 6}, RGB(200, 0, 0), false},
  };
  for (const Case& c : cases) {
    guikit_test::MemoryCanvas canvas(40, 20, RGB(1, 2, 3));
    DrawWhole(list, canvas, c.index, c.state, 40, 20);
    EXPECT_EQ(canvas.At(39, 19), c.background) << c.index;
    EXPECT_EQ(canvas.At(c.pictureAt.x, c.pictureAt.y), c.picture) << c.index;
    EXPECT_NE(canvas.At(c.pictureAt.x - 1, c.pictureAt.y - 1), c.picture) << c.index << ": the picture's corner";
    const COLORREF ink = ::GetSysColor(c.state & ODS_SELECTED ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
    int inked = 0, beforeText = 0;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 40; ++x)
        if (canvas.At(x, y) == ink) (x >= 14 ? inked : beforeText) += 1;
    EXPECT_EQ(inked > 3, c.text) << c.index;
    EXPECT_EQ(beforeText, 0) << c.index << ": no text over the picture's column";
  }
  list.EnableWindow(FALSE);
  guikit_test::MemoryCanvas canvas(40, 20, RGB(1, 2, 3));
  DrawWhole(list, canvas, 1, ODS_SELECTED, 40, 20);
  EXPECT_EQ(canvas.At(39, 19), RGB(192, 192, 192)) << "a disabled box draws light grey, even selected";
  list.DestroyWindow();
}

class ButtonStyler : public CQV_ComboBoxListener {
 public:
  int asked = 0;
  BOOL answer = FALSE;
  BOOL StyleDropButton(CQV_Sender*, CQV_UniButton*, const QVButtonInitData*) override {
    ++asked;
    return answer;
  }
};

TEST_F(ComboBoxTest, ACustomComboPaintsItsFrameFromThePictureAndDropsFromItsButton) {
  CQV_DIB frame, arrow;
  ASSERT_TRUE(frame.Create(200, 40, 24));
  frame.FillRect(RECT{0, 0, 200, 40}, RGB(0, 150, 0));
  ASSERT_TRUE(arrow.Create(18, 30, 24));
  arrow.FillRect(RECT{0, 0, 18, 30}, RGB(0, 0, 180));
  QVButtonInitData button;
  button.options = QVB_OPT_INIT;
  button.standard = &arrow;
  button.pressed = &arrow;
  button.section = RECT{0, 0, 18, 30};
  QVEditInitData edit;
  edit.options = QVE_OPT_INIT;
  edit.flags = QVE_FLOAT_EDIT;
  edit.step = 1;
  edit.maximum = 100;
  ButtonStyler styler;

  CQV_ComboBox custom;
  custom.AddListener(&styler, 0);
  QVComboBoxInitData init;
  init.options = QVCB_OPT_CREATE | QVCB_OPT_CUSTOMCOMBO;
  init.style = WS_CHILD | WS_VISIBLE | CBS_DROPDOWN;
  init.rect = RECT{10, 100, 130, 124};
  init.customButton = &button;
  init.customEdit = &edit;
  init.background = &frame;
  ASSERT_TRUE(custom.InitFromData(&owner_, 620, &init));
  EXPECT_TRUE(custom.GetFlags() & kQVCBCustomCombo);
  EXPECT_TRUE(custom.GetStyle() & WS_CLIPCHILDREN);
  EXPECT_EQ(styler.asked, 1);

  ASSERT_NE(custom.GetCustomEdit(), nullptr);
  EXPECT_EQ(custom.GetCustomEdit()->GetParent(), &custom) << "the combo box's own field";
  custom.GetCustomEdit()->SetValue(42.0, nullptr, FALSE);
  EXPECT_EQ(custom.GetCustomEdit()->GetText(), "42.00");

  CQV_UniButton* drop = custom.GetCustomButton();
  ASSERT_NE(drop, nullptr);
  EXPECT_EQ(drop->GetDlgCtrlID(), int(kQVCBCustomButtonId));
  RECT client{}, place{};
  custom.GetClientRect(&client);
  drop->GetWindowRect(&place);
  custom.ScreenToClient(&place);
  EXPECT_EQ(place.left, client.right - 2 - 16) << "edge and arrow width from the right";
  EXPECT_EQ(place.right, client.right);

  custom.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  ui::testing::Pump();
  const QImage shot = ui::testing::Snapshot(custom.GetSafeHwnd());
  rx::recordedpicture::ExpectRecordedImageOfTest(shot, "guikit/tests", "combobox-shot");
  EXPECT_EQ(ui::testing::PixelAt(shot, 0, 0), RGB(0, 150, 0)) << "the frame from the picture";
  EXPECT_EQ(ui::testing::PixelAt(shot, 20, client.bottom - 1), RGB(0, 150, 0)) << "its bottom strip";
  EXPECT_EQ(ui::testing::PixelAt(shot, place.left + 4, client.bottom / 2), RGB(0, 0, 180)) << "the drop button";

  EXPECT_FALSE(custom.GetDroppedState());
  ui::testing::Click(drop->GetSafeHwnd(), POINT{5, 5});
  EXPECT_TRUE(custom.GetDroppedState()) << "the button's press drops the list";
  custom.ShowDropDown(FALSE);

  custom.SetWindowPos(nullptr, 0, 0, 160, 24, SWP_NOMOVE | SWP_NOZORDER);
  custom.GetClientRect(&client);
  drop->GetWindowRect(&place);
  custom.ScreenToClient(&place);
  EXPECT_EQ(place.left, client.right - 18) << "the button follows a resize";

  // A listener that styles the button itself keeps the record away.
  CQV_ComboBox other;
  ButtonStyler owning;
  owning.answer = TRUE;
  other.AddListener(&owning, 0);
  init.rect = RECT{10, 140, 130, 164};
  ASSERT_TRUE(other.InitFromData(&owner_, 621, &init));
  EXPECT_EQ(owning.asked, 1);
  EXPECT_EQ(other.GetCustomButton()->GetImage(0), nullptr);
  EXPECT_NE(custom.GetCustomButton()->GetImage(0), nullptr);
  other.DestroyWindow();
  custom.DestroyWindow();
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

// The box's own field stays when it loses the focus, also when its record
// leaves the flags alone.
TEST_F(ComboBoxTest, TheCustomFieldSurvivesLosingTheFocus) {
  QVEditInitData edit;
  edit.options = 0;  // no init step: the flags stay as the box made them
  QVButtonInitData button;
  CQV_ComboBox custom;
  QVComboBoxInitData init;
  init.options = QVCB_OPT_CREATE | QVCB_OPT_CUSTOMCOMBO;
  init.style = WS_CHILD | WS_VISIBLE | CBS_DROPDOWN;
  init.rect = RECT{10, 100, 130, 124};
  init.customButton = &button;
  init.customEdit = &edit;
  ASSERT_TRUE(custom.InitFromData(&owner_, 621, &init));
  CQV_Edit* field = custom.GetCustomEdit();
  ASSERT_NE(field, nullptr);
  HWND hwnd = field->GetSafeHwnd();
  ASSERT_NE(hwnd, nullptr);
  field->SetFocus();
  ui::testing::Pump();
  owner_.SetFocus();
  ui::testing::Pump();
  EXPECT_TRUE(::IsWindow(hwnd));
  EXPECT_EQ(::GetWindow(custom.GetSafeHwnd(), GW_CHILD) != nullptr, true);
  field->SetFocus();
  ui::testing::Key(VK_RETURN);
  EXPECT_TRUE(::IsWindow(hwnd)) << "Enter keeps the field too";
}

// A template's menu look dresses the drop-down menu in the groups it names.
TEST_F(ComboBoxTest, TheMenuLookOfTheRecordDressesTheDropDownMenu) {
  CQV_ComboBox box;
  QVComboBoxInitData init;
  init.options = QVCB_OPT_CREATE | 0x40000u;  // with the menu look
  init.style = WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST;
  init.rect = RECT{10, 140, 130, 164};
  init.menuLook.options = QVM_OPT_TEXTCOLOR;
  init.menuLook.style.background = RGB(1, 2, 3);
  init.menuLook.style.text = RGB(4, 5, 6);
  init.menuLook.style.fontHeight = 30;  // its group is not named: not taken
  ASSERT_TRUE(box.InitFromData(&owner_, 622, &init));
  box.AddString("one");
  CQV_Menu* menu = box.BuildMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->Style().background, RGB(1, 2, 3));
  EXPECT_EQ(menu->Style().text, RGB(4, 5, 6));
  EXPECT_EQ(menu->Style().fontHeight, 11);
}

}  // namespace
}  // namespace rx
