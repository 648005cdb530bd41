// Popup menus: TrackPopupMenu driven by synthetic input inside its own modal
// loop, disabled items, WM_INITMENUPOPUP with CCmdUI updates, WM_MENUSELECT,
// sub-menus, and accelerator tables.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/ui/gdi/gdi.h"
#include "platform/ui/menu/cmdui.h"
#include "platform/ui/testing/fixture.h"

namespace {

using namespace rx::ui::testing;

// Runs popup menus against a window that records what it is told, then checks the returned
// command, the messages seen and the menu state. TrackPopupMenu blocks until the menu closes, so a
// tracking test first queues a lambda through OnModalLoop; that lambda sends keys and clicks from
// inside the loop and must end it by choosing or cancelling. What it sees leaves through captured
// locals, read after tracking returns. Other tests call the menu and accelerator functions without
// tracking. The ids run without gaps from kCut to kSave, because one command range handler takes
// them all.
enum : UINT { kCut = 101, kCopy = 102, kPaste = 103, kDeep = 104, kSave = 105 };

class Owner : public CWnd {
 public:
  std::vector<UINT> commands;
  // One entry per item that became hot, in order, so a test can follow the selection key by key.
  std::vector<UINT> selected;  // ids reported by WM_MENUSELECT
  // Handles in the order the popups opened: entry 0 is the top menu, entry 1 the first sub-menu.
  std::vector<HMENU> initialised;
  // Counts update requests for kCopy alone; those for kPaste leave it as it is.
  int updateCalls = 0;
  // Both switches are read when the popup opens, so a test sets them before it starts tracking.
  bool checkCopy = false;
  bool disablePaste = false;

 protected:
  void OnInitMenuPopup(CMenu* popup, UINT, BOOL) {
    initialised.push_back(popup ? popup->m_hMenu : nullptr);
    // Asks the update handlers below about the popup's items before the user can act on them, so
    // check marks and greying are current once the driving lambda runs.
    UpdateMenuCmdUI(this, popup);
  }
  void OnMenuSelect(UINT item, UINT flags, HMENU) {
    // The notice that the menu has closed names no item. Recorded, it would add a stray entry
    // after the last real selection and break the exact list comparisons.
    if (flags != kMenuClosedFlags) selected.push_back(item);
  }
  void OnUpdateCopy(CCmdUI* ui) {
    ++updateCalls;
    // Sets the mark both ways. The menu keeps its state between two trackings, so an update that
    // could only check would leave an old mark standing.
    ui->SetCheck(checkCopy ? 1 : 0);
  }
  void OnUpdatePaste(CCmdUI* ui) { ui->Enable(!disablePaste); }
  void OnCommandRange(UINT id) { commands.push_back(id); }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Owner, CWnd)
ON_WM_INITMENUPOPUP()
ON_WM_MENUSELECT()
ON_UPDATE_COMMAND_UI(kCopy, OnUpdateCopy)
ON_UPDATE_COMMAND_UI(kPaste, OnUpdatePaste)
ON_COMMAND_RANGE(kCut, kSave, OnCommandRange)
END_MESSAGE_MAP()

class MenuTrack : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    ASSERT_TRUE(owner_.CreateEx(0, nullptr, "owner", WS_POPUP | WS_VISIBLE, 50, 50, 300, 200,
                                nullptr, nullptr));
    ASSERT_TRUE(menu_.CreatePopupMenu());
    sub_ = CreatePopupMenu();
    // Once menu_ takes sub_ through MF_POPUP, the sub-menu belongs to it and goes with it, which
    // is why TearDown does not destroy sub_.
    AppendMenu(sub_, MF_STRING, kDeep, "&Deep");
    // The tab parts the label from the accelerator text, and the letter after & is the mnemonic.
    // By position the menu is Cut 0, Copy 1, separator 2, Paste 3, More 4.
    menu_.AppendMenu(MF_STRING, kCut, "Cu&t\tCtrl+X");
    menu_.AppendMenu(MF_STRING, kCopy, "&Copy");
    menu_.AppendMenu(MF_SEPARATOR);
    menu_.AppendMenu(MF_STRING, kPaste, "&Paste");
    menu_.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(sub_), "&More");
  }
  void TearDown() override {
    owner_.DestroyWindow();
    WindowTest::TearDown();
  }
  // Registers the driver first, as the tracking call does not return until the menu is gone. With
  // TPM_RETURNCMD the result is the chosen id, or 0 after a cancel; with flags of 0 it just tells
  // success and the command goes to owner_.
  UINT Track(std::function<void(HWND)> drive, UINT flags = TPM_RETURNCMD) {
    OnModalLoop(std::move(drive));
    return static_cast<UINT>(menu_.TrackPopupMenu(flags | TPM_LEFTALIGN, 60, 60, &owner_));
  }
  // The centre of a text row above the separator: rows start 2 pixels down
  // and share one height, which the popup's size gives (4 text rows, one
  // 8-pixel separator, 2 pixels of frame above and below).
  static POINT RowCentre(HWND popup, int row) {
    RECT rc;
    GetClientRect(popup, &rc);
    // With rows of 20 pixels the client is 4 * 20 + 8 + 4 = 92 high; (92 - 12) / 4 gives 20 back,
    // and row 1 has its centre at 2 + 20 + 10 = 32. The counts fit the menu as SetUp builds it, so
    // a test that adds an item cannot use this.
    const int height = (rc.bottom - 4 - 8) / 4;
    return POINT{20, 2 + row * height + height / 2};
  }
  Owner owner_;
  CMenu menu_;
  HMENU sub_ = nullptr;
};

// The popup is as wide as its longest item: label, gap and accelerator,
// drawn whole inside the frame.
TEST_F(MenuTrack, ThePopupIsAsWideAsItsLongestItem) {
  const char* longest = "Remove clicks from every selected track";
  menu_.AppendMenu(MF_STRING, kSave, "Remove clicks from every selected track\tCtrl+Shift+R");
  HDC screen = GetDC(nullptr);
  // The widths mean something only in the font the menu draws with. The old font goes back in
  // before the screen DC is released.
  HGDIOBJ old = SelectObject(screen, GetStockObject(DEFAULT_GUI_FONT));
  SIZE label{}, accel{};
  GetTextExtentPoint32(screen, longest, static_cast<int>(std::strlen(longest)), &label);
  GetTextExtentPoint32(screen, "Ctrl+Shift+R", 12, &accel);
  SelectObject(screen, old);
  ReleaseDC(nullptr, screen);
  RECT window{};
  QImage shot;
  Track([&](HWND) {
    HWND popup = GetTrackingMenuWindow();
    ASSERT_NE(popup, nullptr);
    GetWindowRect(popup, &window);
    // Size and picture have to be taken while the popup is open, as Escape closes it.
    shot = Snapshot(popup);
    Key(VK_ESCAPE);
  });
  SaveSnapshot(shot, "popup-menu");
  const int width = window.right - window.left;
  // Both texts plus at least 40 pixels for gap and margins: a label of 200 and an accelerator of
  // 70 ask for 310.
  EXPECT_GE(width, label.cx + accel.cx + 40);
  const QRect ink = InkBox(shot, shot.rect(), GetSysColor(COLOR_MENUTEXT));
  ASSERT_FALSE(ink.isEmpty());
  // QRect::right() is the last column inside the box, hence the + 1: ink from column 10 to 19 is
  // 10 wide.
  EXPECT_GE(ink.right() - ink.left() + 1, label.cx + accel.cx) << "label and accelerator both show";
  EXPECT_LT(ink.right(), width - 4) << "nothing runs into the frame";
}

TEST_F(MenuTrack, ReturnCmdGivesTheCommandChosenByKeys) {
  const UINT chosen = Track([](HWND) {
    ASSERT_NE(GetTrackingMenuWindow(), nullptr);
    // No row is hot at first, so the first press lands on Cut and the second on Copy.
    Key(VK_DOWN);
    Key(VK_DOWN);
    Key(VK_RETURN);
  });
  EXPECT_EQ(chosen, kCopy);
  EXPECT_EQ(GetTrackingMenuWindow(), nullptr);
  EXPECT_EQ(guard().loopsStarted(), 1);
  // A wrongly posted command would still be waiting in the queue; pumping delivers it, so that the
  // empty list below proves something.
  Pump();
  EXPECT_TRUE(owner_.commands.empty());  // TPM_RETURNCMD posts nothing
  EXPECT_EQ(owner_.selected, (std::vector<UINT>{kCut, kCopy}));
  ASSERT_FALSE(owner_.initialised.empty());
  EXPECT_EQ(owner_.initialised.front(), menu_.m_hMenu);
}

TEST_F(MenuTrack, MouseChoosesAndWithoutReturnCmdTheOwnerGetsTheCommand) {
  const BOOL ok = Track(
      [this](HWND) {
        HWND popup = GetTrackingMenuWindow();
        ASSERT_NE(popup, nullptr);
        MouseMove(popup, RowCentre(popup, 0));
        Click(popup, RowCentre(popup, 0));
      },
      0);
  EXPECT_TRUE(ok);
  // The command reaches owner_ through the message queue, so the list is read after pumping.
  Pump();
  EXPECT_EQ(owner_.commands, (std::vector<UINT>{kCut}));
}

TEST_F(MenuTrack, ADisabledItemCannotBeChosen) {
  // kCut has no update handler, so the update pass at opening leaves this greying alone.
  menu_.EnableMenuItem(kCut, MF_BYCOMMAND | MF_GRAYED);
  bool stillOpenAfterClick = false, stillOpenAfterEnter = false;
  const UINT chosen = Track([&](HWND) {
    HWND popup = GetTrackingMenuWindow();
    ASSERT_NE(popup, nullptr);
    Click(popup, RowCentre(popup, 0));
    // Looked up inside the loop, since after Track returns the popup is gone whatever the click
    // did.
    stillOpenAfterClick = GetTrackingMenuWindow() != nullptr;
    Key(VK_DOWN);  // onto the disabled first item
    Key(VK_RETURN);
    stillOpenAfterEnter = GetTrackingMenuWindow() != nullptr;
    Key(VK_ESCAPE);
  });
  EXPECT_TRUE(stillOpenAfterClick);
  EXPECT_TRUE(stillOpenAfterEnter);
  EXPECT_EQ(chosen, 0u);
  Pump();
  EXPECT_TRUE(owner_.commands.empty());
}

TEST_F(MenuTrack, InitMenuPopupLetsCmdUIHandlersCheckAndDisableItems) {
  owner_.checkCopy = true;
  owner_.disablePaste = true;
  UINT copyState = 0, pasteState = 0;
  bool pasteRefused = false;
  const UINT chosen = Track([&](HWND) {
    copyState = GetMenuState(menu_.m_hMenu, kCopy, MF_BYCOMMAND);
    pasteState = GetMenuState(menu_.m_hMenu, kPaste, MF_BYCOMMAND);
    // A refused mnemonic must leave the menu open, or the C that follows would have nothing to act
    // on and kPaste would come back as the choice.
    Key('P');  // the mnemonic of the disabled item
    pasteRefused = GetTrackingMenuWindow() != nullptr;
    Key('C');
  });
  // One opening makes one update pass, so the handler for kCopy runs once.
  EXPECT_EQ(owner_.updateCalls, 1);
  EXPECT_TRUE(copyState & MF_CHECKED);
  EXPECT_TRUE(pasteState & MF_GRAYED);
  EXPECT_TRUE(pasteRefused);
  EXPECT_EQ(chosen, kCopy);

  // The next time the handler unchecks it again.
  owner_.checkCopy = false;
  Track([&](HWND) {
    copyState = GetMenuState(menu_.m_hMenu, kCopy, MF_BYCOMMAND);
    Key(VK_ESCAPE);
  });
  EXPECT_FALSE(copyState & MF_CHECKED);
}

TEST_F(MenuTrack, SubMenusOpenToTheRightAndTheirCommandsAreReturned) {
  HWND levelTwo = nullptr;
  const UINT chosen = Track([&](HWND) {
    Key(VK_UP);     // wraps round to the last item, the sub-menu
    Key(VK_RIGHT);  // opens it with its first item hot
    levelTwo = GetTrackingMenuWindow();
    Key(VK_RETURN);
  });
  EXPECT_EQ(chosen, kDeep);
  ASSERT_EQ(owner_.initialised.size(), 2u);
  EXPECT_EQ(owner_.initialised[1], sub_);
  EXPECT_FALSE(IsWindow(levelTwo));  // every level is gone afterwards
}

TEST_F(MenuTrack, APressOutsideCancelsAndNoNotifyKeepsTheOwnerOutOfIt) {
  const UINT chosen = Track([&](HWND) {
    HWND popup = GetTrackingMenuWindow();
    ASSERT_NE(popup, nullptr);
    // Client coordinates of the popup, which was opened at 60, 60: the press lands near 20, 20 on
    // the screen, outside the popup and also outside the owner, which starts at 50, 50.
    Click(popup, POINT{-40, -40});
  });
  EXPECT_EQ(chosen, 0u);

  // The first run has already filled both lists, so they are emptied for the checks on the silent
  // run.
  owner_.initialised.clear();
  owner_.selected.clear();
  const UINT quiet = Track([&](HWND) {
    Key(VK_DOWN);
    Key(VK_RETURN);
  }, TPM_RETURNCMD | TPM_NONOTIFY);
  // TPM_NONOTIFY silences the messages to the owner but does not take away the returned id.
  EXPECT_EQ(quiet, kCut);
  EXPECT_TRUE(owner_.initialised.empty());
  EXPECT_TRUE(owner_.selected.empty());
}

TEST_F(MenuTrack, AControlNoticeWithCodeFFFFIsNoUpdateRequest) {
  // The notification code shared with update requests, from a "control".
  owner_.SendMessage(WM_COMMAND, MAKEWPARAM(kCopy, 0xFFFF), reinterpret_cast<LPARAM>(owner_.m_hWnd));
  // The window handle in lParam marks the message as a control's notice. Judged by the code alone,
  // it would have run OnUpdateCopy and made this 1.
  EXPECT_EQ(owner_.updateCalls, 0);
}

TEST(MenuModel, ItemsByCommandAndPositionSubMenusAndOwnerDraw) {
  HMENU m = CreatePopupMenu();
  HMENU sub = CreatePopupMenu();
  ASSERT_TRUE(AppendMenu(m, MF_STRING, 1, "One"));
  ASSERT_TRUE(AppendMenu(m, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "Sub"));
  ASSERT_TRUE(AppendMenu(sub, MF_STRING | MF_CHECKED, 7, "Seven"));
  // Going in at position 0 moves the others down. After the next append the order is id 2, id 1,
  // the sub-menu, id 3, which the positions below rely on.
  ASSERT_TRUE(InsertMenu(m, 0, MF_BYPOSITION | MF_STRING, 2, "Two"));
  // For an owner-drawn item the last argument is not text but a value handed back as item data, so
  // it is never read as a string.
  ASSERT_TRUE(AppendMenu(m, MF_OWNERDRAW | MF_MENUBREAK, 3, reinterpret_cast<const char*>(uintptr_t{0xABC})));
  // The value is no menu handle, so the append must fail and add nothing; the count stays 4.
  EXPECT_FALSE(AppendMenu(m, MF_POPUP, 0x12345, "dangling sub-menu"));
  EXPECT_EQ(GetMenuItemCount(m), 4);
  EXPECT_EQ(GetMenuItemID(m, 0), 2u);
  EXPECT_EQ(GetMenuItemID(m, 2), static_cast<UINT>(-1));
  EXPECT_EQ(GetSubMenu(m, 2), sub);
  // By command the search goes into sub-menus.
  EXPECT_TRUE(GetMenuState(m, 7, MF_BYCOMMAND) & MF_CHECKED);
  // The result is the state before the call, which is why clearing the mark gives MF_CHECKED. An
  // unknown id gives -1.
  EXPECT_EQ(CheckMenuItem(m, 7, MF_BYCOMMAND | MF_UNCHECKED), MF_CHECKED);
  EXPECT_EQ(CheckMenuItem(m, 99, MF_BYCOMMAND), static_cast<DWORD>(-1));
  EXPECT_EQ(GetMenuState(m, 2, MF_BYPOSITION) >> 8, 1u);  // a sub-menu's item count
  EXPECT_TRUE(GetMenuState(m, 3, MF_BYCOMMAND) & MF_MENUBREAK);
  MENUITEMINFO info;
  info.fMask = MIIM_DATA | MIIM_FTYPE;
  ASSERT_TRUE(GetMenuItemInfo(m, 3, FALSE, &info));
  EXPECT_EQ(info.dwItemData, 0xABCu);
  EXPECT_TRUE(info.fType & MFT_OWNERDRAW);
  char text[16] = {};
  EXPECT_EQ(GetMenuString(m, 1, text, sizeof text, MF_BYCOMMAND), 3);
  EXPECT_STREQ(text, "One");
  ASSERT_TRUE(ModifyMenu(m, 1, MF_BYCOMMAND | MF_STRING | MF_GRAYED, 11, "Eleven"));
  EXPECT_TRUE(GetMenuState(m, 11, MF_BYCOMMAND) & MF_GRAYED);
  // The range covers positions 0 and 1 and picks position 1, now id 11; id 2 at position 0 must
  // lose any mark.
  ASSERT_TRUE(CheckMenuRadioItem(m, 0, 1, 1, MF_BYPOSITION));
  EXPECT_TRUE(GetMenuState(m, 11, MF_BYCOMMAND) & MF_CHECKED);
  EXPECT_FALSE(GetMenuState(m, 2, MF_BYCOMMAND) & MF_CHECKED);
  // DeleteMenu destroys a sub-menu, RemoveMenu does not.
  HMENU kept = CreatePopupMenu();
  AppendMenu(m, MF_POPUP, reinterpret_cast<UINT_PTR>(kept), "Kept");
  // The four earlier items hold positions 0 to 3, so the new sub-menu sits at 4.
  ASSERT_TRUE(RemoveMenu(m, 4, MF_BYPOSITION));
  EXPECT_TRUE(IsMenu(kept));
  ASSERT_TRUE(DeleteMenu(m, 2, MF_BYPOSITION));
  EXPECT_FALSE(IsMenu(sub));
  EXPECT_TRUE(DestroyMenu(m));
  EXPECT_FALSE(IsMenu(m));
  EXPECT_FALSE(DestroyMenu(m));
  // A dead handle gives -1, which tells it from an empty menu's 0.
  EXPECT_EQ(GetMenuItemCount(m), -1);
  // RemoveMenu detached it, so destroying m did not reach it and the test still owns it.
  DestroyMenu(kept);
}

TEST_F(MenuTrack, OwnerDrawnItemsAreMeasuredAndDrawnByTheOwner) {
  struct Log {
    std::vector<UINT> measured, drawn;
  };
  // A window procedure has to be a lambda without captures, and such a lambda can still reach a
  // static. It is cleared at the end because it points at a local.
  static Log* log = nullptr;
  Log local;
  log = &local;
  WNDCLASS wc;
  wc.lpfnWndProc = [](HWND h, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
    if (msg == WM_MEASUREITEM) {
      auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(l);
      if (m->CtlType == ODT_MENU) log->measured.push_back(static_cast<UINT>(m->itemData));
      m->itemWidth = 50;
      m->itemHeight = 20;
      return TRUE;
    }
    if (msg == WM_DRAWITEM) {
      auto* d = reinterpret_cast<DRAWITEMSTRUCT*>(l);
      if (d->CtlType == ODT_MENU) log->drawn.push_back(static_cast<UINT>(d->itemData));
      return TRUE;
    }
    return DefWindowProc(h, msg, w, l);
  };
  wc.lpszClassName = "MenuDrawOwner";
  RegisterClass(&wc);
  HWND owner = CreateWindowEx(0, "MenuDrawOwner", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr,
                              nullptr, nullptr, nullptr);
  HMENU m = CreatePopupMenu();
  AppendMenu(m, MF_OWNERDRAW, 1, reinterpret_cast<const char*>(uintptr_t{41}));
  AppendMenu(m, MF_OWNERDRAW | MF_MENUBREAK, 2, reinterpret_cast<const char*>(uintptr_t{42}));
  RECT size{};
  OnModalLoop([&](HWND) {
    // Lets the popup paint before Escape closes it; without painting there would be no draw
    // requests to record.
    Pump();
    GetClientRect(GetTrackingMenuWindow(), &size);
    Key(VK_ESCAPE);
  });
  TrackPopupMenu(m, TPM_RETURNCMD, 10, 10, 0, owner, nullptr);
  EXPECT_EQ(local.measured, (std::vector<UINT>{41, 42}));
  EXPECT_EQ(local.drawn, (std::vector<UINT>{41, 42}));
  EXPECT_GE(size.right, 2 * 50);  // the break puts the second item in a new column
  EXPECT_LT(size.bottom, 2 * 20 + 2 * 4);
  DestroyMenu(m);
  DestroyWindow(owner);
  log = nullptr;
}

TEST_F(MenuTrack, AcceleratorsTurnMatchingKeysIntoCommands) {
  // Entries with FVIRTKEY match key presses by key code; the one without it matches the character
  // of a WM_CHAR.
  const ACCEL table[] = {{FVIRTKEY | FCONTROL, 'S', kSave}, {FVIRTKEY, VK_F5, kCut}, {0, 'x', kCopy}};
  HACCEL accel = CreateAcceleratorTable(table, 3);
  ASSERT_NE(accel, nullptr);
  // A null buffer asks for the number of entries and copies nothing.
  EXPECT_EQ(CopyAcceleratorTable(accel, nullptr, 0), 3);
  MSG ctrlS{owner_.m_hWnd, WM_KEYDOWN, 'S', 0, 0, {}};
  // The message does not say whether Ctrl is down, so the key state has to be set around the call.
  rx::ui::win::SetKeyDown(VK_CONTROL, true);
  EXPECT_TRUE(TranslateAccelerator(owner_.m_hWnd, accel, &ctrlS));
  rx::ui::win::SetKeyDown(VK_CONTROL, false);
  EXPECT_FALSE(TranslateAccelerator(owner_.m_hWnd, accel, &ctrlS));  // plain S is no shortcut
  MSG f5{owner_.m_hWnd, WM_KEYDOWN, VK_F5, 0, 0, {}};
  EXPECT_TRUE(TranslateAccelerator(owner_.m_hWnd, accel, &f5));
  MSG ch{owner_.m_hWnd, WM_CHAR, 'x', 0, 0, {}};
  EXPECT_TRUE(TranslateAccelerator(owner_.m_hWnd, accel, &ch));
  // Read without pumping, so the commands must have been delivered within the calls. The refused
  // plain S leaves no entry.
  EXPECT_EQ(owner_.commands, (std::vector<UINT>{kSave, kCut, kCopy}));
  EXPECT_TRUE(DestroyAcceleratorTable(accel));
  EXPECT_FALSE(TranslateAccelerator(owner_.m_hWnd, accel, &f5));
}

// A menu taller than the screen goes on in further columns: its window
// stays on the screen, and its last item is there to be chosen.
TEST_F(MenuTrack, AMenuTallerThanTheScreenGoesOnInColumns) {
  CMenu tall;
  ASSERT_TRUE(tall.CreatePopupMenu());
  constexpr UINT kFirst = 1000, kCount = 300;
  for (UINT i = 0; i < kCount; ++i) tall.AppendMenu(MF_STRING, kFirst + i, ("Item " + std::to_string(i)).c_str());
  RECT work{};
  SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  RECT shown{};
  // Track is tied to menu_, so the driver is registered by hand for this menu.
  OnModalLoop([&](HWND) {
    HWND popup = GetTrackingMenuWindow();
    ASSERT_NE(popup, nullptr);
    GetWindowRect(popup, &shown);
    Key(VK_UP);  // from no row up to the last
    Key(VK_RETURN);
  });
  const UINT chosen = static_cast<UINT>(tall.TrackPopupMenu(TPM_RETURNCMD | TPM_LEFTALIGN, 60, 60, &owner_));
  EXPECT_EQ(chosen, kFirst + kCount - 1);
  EXPECT_GE(shown.top, work.top);
  EXPECT_LE(shown.bottom, work.bottom);
  EXPECT_LE(shown.right, work.right);
  EXPECT_GT(shown.right - shown.left, 2 * 60) << "one column only";
}

}  // namespace
