// Menus and accelerator tables from resources, the language module first;
// a dialog template's menu becomes the dialog's menu bar, whose popups open
// from the bar and send their commands to the dialog.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/ctl/controls.h"
#include "platform/ui/dlg/dialog.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/menu/cmdui.h"
#include "platform/ui/testing/fixture.h"

namespace {

using namespace rx::ui::testing;
using rx::ui::dlg::MenuCommand;
using rx::ui::dlg::MenuPopup;
using rx::ui::dlg::MenuSeparator;

// Stores menus and accelerators in a resource module, loads them back through the Win32 calls and
// checks the handles, then attaches menus to windows and measures or drives them with simulated
// mouse and keys. The fixture registers two shared menus before each test and deselects the
// language module after it. Tests that watch a dialog point two globals at their own vectors; the
// dialog procedure fills them, and the test resets them at its end.
enum : UINT { kOpen = 101, kExit = 102, kMeters = 201, kMenuId = 300, kAccelId = 400 };

// Tests index this tree by position: File is 0 and View is 1, with Zoom at 1 inside View. Exit and
// Meters are also looked up by command id starting from the bar, so an id must stay unique across
// the whole tree.
rx::ui::dlg::MenuResource ProgramMenu() {
  return {MenuPopup("&File", {MenuCommand(kOpen, "&Open...\tCtrl+O"), MenuSeparator(),
                              MenuCommand(kExit, "E&xit", MF_GRAYED)}),
          MenuPopup("&View", {MenuCommand(kMeters, "&Meters", MF_CHECKED),
                              MenuPopup("&Zoom", {MenuCommand(202, "&In"), MenuCommand(203, "&Out")})})};
}

// The buffer starts zeroed, so a lookup that writes nothing yields an empty string. Texts longer
// than 63 characters would be cut.
std::string Text(HMENU m, UINT item, UINT flags = MF_BYPOSITION) {
  char buf[64] = {};
  GetMenuString(m, item, buf, sizeof buf, flags);
  return buf;
}

class MenuResources : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    RegisterStandardControls();
    rx::ui::dlg::ProgramModule().AddMenu(kMenuId, ProgramMenu());
    // A context menu is stored as a bar with one untitled popup; submenu 0 leads to its items.
    rx::ui::dlg::ProgramModule().AddMenu("ContextMenu", {MenuPopup("", {MenuCommand(kOpen, "&Open")})});
  }
  void TearDown() override {
    // Also runs when a test stops at a failed ASSERT before its own reset, so no language module
    // stays selected for the next test.
    rx::ui::dlg::SetResourceModule(nullptr);
    WindowTest::TearDown();
  }
};

TEST_F(MenuResources, LoadMenuBuildsTheTreeWithTextsFlagsAndIds) {
  HMENU bar = LoadMenu(nullptr, kMenuId);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(GetMenuItemCount(bar), 2);
  EXPECT_EQ(Text(bar, 0), "&File");
  HMENU file = GetSubMenu(bar, 0);
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(GetMenuItemCount(file), 3);
  EXPECT_EQ(GetMenuItemID(file, 0), kOpen);
  EXPECT_EQ(Text(file, 0), "&Open...\tCtrl+O");
  EXPECT_TRUE(GetMenuState(file, 1, MF_BYPOSITION) & MF_SEPARATOR);
  // Exit lies inside File, not on the bar itself: a lookup by command descends into the submenus.
  EXPECT_TRUE(GetMenuState(bar, kExit, MF_BYCOMMAND) & MF_GRAYED);
  EXPECT_TRUE(GetMenuState(bar, kMeters, MF_BYCOMMAND) & MF_CHECKED);
  HMENU zoom = GetSubMenu(GetSubMenu(bar, 1), 1);
  ASSERT_NE(zoom, nullptr);
  EXPECT_EQ(Text(zoom, 1), "&Out");
  DestroyMenu(bar);

  // By name, by "#number", from one module, and the misses.
  HMENU byNumber = LoadMenu(nullptr, "#300");
  EXPECT_EQ(GetMenuItemCount(byNumber), 2);
  DestroyMenu(byNumber);
  // Registered as "ContextMenu": names match without regard to case.
  HMENU context = LoadMenu(nullptr, "contextmenu");
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(GetMenuItemID(GetSubMenu(context, 0), 0), kOpen);
  DestroyMenu(context);
  EXPECT_EQ(LoadMenu(nullptr, 999u), nullptr);
  EXPECT_EQ(LoadMenu(nullptr, ""), nullptr);
  CMenu framework;
  ASSERT_TRUE(framework.LoadMenu(kMenuId));
  EXPECT_EQ(framework.GetMenuItemCount(), 2u);
}

TEST_F(MenuResources, TheLanguageModuleComesFirst) {
  rx::ui::dlg::ResourceModule german("de");
  // Only the bar has a German form. The missing "ContextMenu" is what later exercises the fallback
  // to the program's module.
  german.AddMenu(kMenuId, {MenuPopup("&Datei", {MenuCommand(kOpen, "&Öffnen...")})});
  rx::ui::dlg::SetResourceModule(german.handle());
  HMENU bar = LoadMenu(nullptr, kMenuId);
  EXPECT_EQ(Text(bar, 0), "&Datei");
  EXPECT_EQ(Text(GetSubMenu(bar, 0), 0), "&Öffnen...");
  DestroyMenu(bar);
  // The program's own module asked by its handle.
  HMENU own = LoadMenu(rx::ui::dlg::ProgramInstance(), kMenuId);
  // The German module is still selected here, so naming a module by its handle bypasses the
  // language search.
  EXPECT_EQ(Text(own, 0), "&File");
  DestroyMenu(own);
  // What the language module lacks comes from the program.
  HMENU context = LoadMenu(nullptr, "ContextMenu");
  EXPECT_NE(context, nullptr);
  DestroyMenu(context);
  // The module is a local object, so it is deselected before it goes out of scope.
  rx::ui::dlg::SetResourceModule(nullptr);
}

// The dialog procedure is a plain function without state of its own, so a test lends it vectors
// through these pointers. Null means nothing is recorded.
std::vector<UINT>* g_commands = nullptr;
std::vector<HMENU>* g_popups = nullptr;
// Recording does not consume a message: both cases still return FALSE. LOWORD keeps just the
// command id, because the high word of WM_COMMAND differs between a menu (0) and an accelerator
// (1).
INT_PTR MenuDialogProc(HWND, UINT msg, WPARAM wParam, LPARAM) {
  if (msg == WM_COMMAND && g_commands) g_commands->push_back(LOWORD(wParam));
  if (msg == WM_INITMENUPOPUP && g_popups) g_popups->push_back(reinterpret_cast<HMENU>(wParam));
  return msg == WM_INITDIALOG ? TRUE : FALSE;
}

TEST_F(MenuResources, AcceleratorTableFromResourcesTranslatesKeys) {
  rx::ui::dlg::ProgramModule().AddAccelerators(
      kAccelId, {ACCEL{FVIRTKEY | FCONTROL, 'O', static_cast<WORD>(kOpen)}, ACCEL{FVIRTKEY, VK_F5, 77}});
  HACCEL table = LoadAccelerators(nullptr, kAccelId);
  ASSERT_NE(table, nullptr);
  // With a null buffer the call copies nothing and returns the number of entries.
  EXPECT_EQ(CopyAcceleratorTable(table, nullptr, 0), 2);
  EXPECT_EQ(LoadAccelerators(nullptr, 401u), nullptr);

  std::vector<UINT> commands;
  g_commands = &commands;
  rx::ui::dlg::DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_VISIBLE;
  t.cx = 100;
  t.cy = 50;
  HWND dlg = CreateDialogIndirectParam(nullptr, &t, nullptr, &MenuDialogProc, 0);
  ASSERT_NE(dlg, nullptr);
  // The same message is tried twice. It carries no modifier, so FCONTROL can only be matched
  // against the current key state, which is what changes between the two calls.
  MSG m{dlg, WM_KEYDOWN, 'O', 0, 0, {}};
  EXPECT_FALSE(TranslateAccelerator(dlg, table, &m)) << "Ctrl is not held";
  rx::ui::win::SetKeyDown(VK_CONTROL, true);
  EXPECT_TRUE(TranslateAccelerator(dlg, table, &m));
  // Key state outlives this call, so Ctrl is released before anything else reads it.
  rx::ui::win::SetKeyDown(VK_CONTROL, false);
  // No Pump is needed first: the command has reached the dialog procedure by the time
  // TranslateAccelerator returns.
  EXPECT_EQ(commands, (std::vector<UINT>{kOpen}));
  g_commands = nullptr;
  DestroyAcceleratorTable(table);
}

TEST_F(MenuResources, DialogTemplateMenuBecomesItsMenuBarAboveTheTemplatesClientArea) {
  std::vector<UINT> commands;
  std::vector<HMENU> popups;
  g_commands = &commands;
  g_popups = &popups;
  rx::ui::dlg::DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
  t.caption = "Meters";
  t.cx = 200;
  t.cy = 100;
  t.menu = "#300";
  HWND dlg = CreateDialogIndirectParam(nullptr, &t, nullptr, &MenuDialogProc, 0);
  ASSERT_NE(dlg, nullptr);
  HMENU bar = GetMenu(dlg);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(Text(bar, 1), "&View");
  RECT client{};
  GetClientRect(dlg, &client);
  // Template sizes are dialog units: a quarter of the base width across and an eighth of the base
  // height down. A cx of 200 is thus 50 base widths, and a cy of 100 is 12.5 base heights. The
  // template sets no font, hence the empty name and size 0.
  const RECT expected = rx::ui::dlg::DialogUnitsToPixels(RECT{0, 0, 200, 100}, rx::ui::dlg::BaseUnitsFor("", 0));
  EXPECT_EQ(client.right, expected.right);
  EXPECT_EQ(client.bottom, expected.bottom) << "the bar takes no room from the template's client area";
  RECT window{};
  GetWindowRect(dlg, &window);
  POINT origin{0, 0};
  ClientToScreen(dlg, &origin);
  // The gap between the window's top and the client origin holds the caption and the bar; a border
  // may add to it, so this is a lower bound.
  EXPECT_GE(origin.y - window.top, GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYMENU));

  // A press on "File" in the bar opens its popup; a mnemonic chooses.
  HMENU file = GetSubMenu(bar, 0);
  bool popupUp = false;
  // Set before the press, because the popup runs a modal loop of its own and the key that ends it
  // has to come from inside that loop.
  OnModalLoop([&](HWND) {
    popupUp = GetTrackingMenuWindow() != nullptr;
    Key('O');
  });
  // In client coordinates the bar lies above y = 0, so half its height is negative: a 20 pixel bar
  // gives y = -10.
  const POINT onFile{8, -GetSystemMetrics(SM_CYMENU) / 2};
  MouseDown(dlg, onFile);
  MouseUp(dlg, onFile);
  Pump();
  EXPECT_TRUE(popupUp);
  EXPECT_EQ(popups, (std::vector<HMENU>{file}));
  EXPECT_EQ(commands, (std::vector<UINT>{kOpen}));

  // Alt and the bar item's letter opens it from the keyboard.
  popups.clear();
  commands.clear();
  // Meters carries a check mark, which does not keep its mnemonic from choosing it.
  OnModalLoop([&](HWND) { Key('M'); });
  Key('V', kAlt);
  Pump();
  EXPECT_EQ(popups, (std::vector<HMENU>{GetSubMenu(bar, 1)}));
  EXPECT_EQ(commands, (std::vector<UINT>{kMeters}));

  // The bar goes with the dialog.
  DestroyWindow(dlg);
  EXPECT_FALSE(IsMenu(bar));
  g_commands = nullptr;
  g_popups = nullptr;
}

// Each bar item is as wide as its label: the labels stand apart, none on
// top of another.
TEST_F(MenuResources, MenuBarLabelsStandApart) {
  RegisterStandardControls();
  HMENU bar = CreateMenu();
  const char* labels[] = {"&File", "&Edit", "&Process", "Effe&cts", "&Help"};
  // The popups stay empty because only their labels are drawn here.
  for (const char* l : labels) AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(CreatePopupMenu()), l);
  HWND w = CreateWindowEx(0, "Static", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 400, 120, nullptr,
                          bar, nullptr, nullptr);
  ASSERT_NE(w, nullptr);
  const QImage shot = Snapshot(w);
  SaveSnapshot(shot, "menu-bar");
  POINT origin{0, 0};
  ClientToScreen(w, &origin);
  RECT wr{};
  GetWindowRect(w, &wr);
  // The snapshot includes the window's frame, so the bar has to be located in it. The client
  // origin is the bar's lower edge: if that is 45 pixels down and the bar is 20 high, the row
  // covers 25 to 44.
  const int barBottom = origin.y - wr.top;
  const QRect row(0, barBottom - GetSystemMetrics(SM_CYMENU), shot.width(), GetSystemMetrics(SM_CYMENU));
  // Runs of columns with label ink, split where at least four columns are bare.
  const COLORREF text = GetSysColor(COLOR_MENUTEXT);
  // Starting bare at 100 lets the first inked column open run 1 even at x = 0. Gaps of up to three
  // columns, such as those between letters, stay within a run: ink at 10 and 13 is one run, ink at
  // 10 and 15 is two. firstRight ends as the last inked column of run 1.
  int runs = 0, bare = 100, firstRight = -1;
  for (int x = 0; x < shot.width(); ++x) {
    const bool inked = !InkBox(shot, QRect(x, row.top(), 1, row.height()), text).isEmpty();
    if (inked) {
      if (bare >= 4) ++runs;
      bare = 0;
      if (runs == 1) firstRight = x;
    } else {
      ++bare;
    }
  }
  EXPECT_EQ(runs, 5);
  HDC screen = GetDC(nullptr);
  HGDIOBJ old = SelectObject(screen, GetStockObject(DEFAULT_GUI_FONT));
  SIZE file{};
  // Measured without the ampersand, which marks the mnemonic and is not drawn as a character.
  GetTextExtentPoint32(screen, "File", 4, &file);
  SelectObject(screen, old);
  ReleaseDC(nullptr, screen);
  // firstRight counts from the image's left edge, so a margin before the label only raises it. A
  // label cut short would fall below the text width, less two pixels of slack.
  EXPECT_GE(firstRight, file.cx - 2) << "the first label is drawn whole";
  DestroyWindow(w);
}

TEST_F(MenuResources, SetMenuReplacesTheBarAndLeavesTheOldOneToTheCaller) {
  HWND w = CreateWindowEx(0, "Static", "frame", WS_POPUP | WS_CAPTION | WS_VISIBLE, 10, 10, 300, 200, nullptr,
                          nullptr, nullptr, nullptr);
  ASSERT_NE(w, nullptr);
  RECT before{};
  GetClientRect(w, &before);
  HMENU first = LoadMenu(nullptr, kMenuId);
  ASSERT_TRUE(SetMenu(w, first));
  RECT with{};
  GetClientRect(w, &with);
  // The outer window keeps its size, so the bar's height comes out of the client area, unlike a
  // template's menu.
  EXPECT_EQ(with.bottom, before.bottom - GetSystemMetrics(SM_CYMENU));
  ASSERT_TRUE(SetMenu(w, nullptr));
  // SetMenu only detaches the old bar, which the caller must then destroy. A bar still attached
  // when its window is destroyed goes with it.
  EXPECT_TRUE(IsMenu(first));
  GetClientRect(w, &with);
  EXPECT_EQ(with.bottom, before.bottom);
  DestroyMenu(first);
  HWND child = CreateWindowEx(0, "Static", "", WS_CHILD, 0, 0, 10, 10, w, nullptr, nullptr, nullptr);
  HMENU m = CreateMenu();
  EXPECT_FALSE(SetMenu(child, m)) << "children have no menu bar";
  // A refused menu was never attached, so it is still the caller's to destroy.
  DestroyMenu(m);
  DestroyWindow(w);
}

}  // namespace
