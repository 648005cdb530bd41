// The menu bar from the keyboard: F10 and a bare Alt highlight its first
// item, Alt and a letter opens an item, the arrows walk along the bar (also
// from inside an open popup), Esc steps back and then leaves.
#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/ctl/controls.h"
#include "platform/ui/menu/menu.h"
#include "platform/ui/testing/fixture.h"
#include "platform/ui/win/app.h"
#include "platform/ui/win/frame.h"

namespace {

using namespace rx::ui::testing;

enum : UINT { kNew = 201, kOpen = 202, kCut = 301, kAbout = 401 };

class BarFrame : public CFrameWnd {
 public:
  BarFrame() { m_bAutoMenuEnable = FALSE; }
  std::vector<UINT> commands;
  std::vector<HMENU> opened;
  int entered = 0, exited = 0;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    if (!lParam) commands.push_back(LOWORD(wParam));  // menu commands, not the edit box's notices
    return TRUE;
  }
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_INITMENUPOPUP) opened.push_back(reinterpret_cast<HMENU>(wParam));
    if (msg == WM_ENTERMENULOOP && !wParam) ++entered;
    if (msg == WM_EXITMENULOOP && !wParam) ++exited;
    return CFrameWnd::WindowProc(msg, wParam, lParam);
  }
};

class MenuBarKeys : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    file_ = CreatePopupMenu();
    AppendMenu(file_, MF_STRING, kNew, "&New");
    AppendMenu(file_, MF_STRING, kOpen, "&Open");
    edit_ = CreatePopupMenu();
    AppendMenu(edit_, MF_STRING, kCut, "Cu&t");
    help_ = CreatePopupMenu();
    AppendMenu(help_, MF_STRING, kAbout, "&About");
    HMENU bar = CreateMenu();
    AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file_), "&File");
    AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(edit_), "&Edit");
    AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(help_), "&Help");
    frame_ = new BarFrame;  // deletes itself with its window
    ASSERT_TRUE(frame_->Create(nullptr, "keys", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 600, 300)));
    ASSERT_TRUE(SetMenu(frame_->m_hWnd, bar));
    RegisterStandardControls();
    edit_box_ = CreateWindowEx(0, "Edit", "", WS_CHILD | WS_VISIBLE, 10, 10, 100, 20, frame_->m_hWnd, nullptr,
                               nullptr, nullptr);
    SetFocus(edit_box_);
    Pump();
  }
  // Keys pressed in each popup as it opens, one list per popup.
  void InPopups(std::vector<std::vector<int>> script) {
    OnModalLoop([this, script](HWND) {
      const size_t n = popups_++;
      if (n >= script.size()) return (void)EndMenu();
      for (int vk : script[n]) Key(vk);
    });
  }

  BarFrame* frame_ = nullptr;
  HWND edit_box_ = nullptr;
  HMENU file_ = nullptr, edit_ = nullptr, help_ = nullptr;
  size_t popups_ = 0;
};

TEST_F(MenuBarKeys, F10HighlightsTheBarAndArrowsWalkItBeforeOpening) {
  InPopups({{VK_DOWN, VK_RETURN}});
  Key(VK_F10);
  EXPECT_EQ(frame_->entered, 1);
  EXPECT_NE(GetFocus(), edit_box_);  // the bar has the keys now
  Key(VK_RIGHT);
  Key(VK_RIGHT);
  Key(VK_RIGHT);  // wraps from Help to File
  Key(VK_RIGHT);
  Key(VK_DOWN);
  Pump();
  EXPECT_EQ(frame_->opened, (std::vector<HMENU>{edit_}));
  EXPECT_EQ(frame_->commands, (std::vector<UINT>{kCut}));
  EXPECT_EQ(frame_->exited, 1);
  EXPECT_EQ(GetFocus(), edit_box_);
}

TEST_F(MenuBarKeys, BareAltEntersButAltWithAnotherKeyDoesNot) {
  Key(VK_MENU);
  EXPECT_EQ(frame_->entered, 1);
  Key(VK_ESCAPE);
  EXPECT_EQ(frame_->exited, 1);
  EXPECT_EQ(GetFocus(), edit_box_);

  // Alt held over Shift, or over a click, is not a bare Alt.
  KeyDown(VK_MENU, kAlt);
  Key(VK_SHIFT, kAlt | kShift);
  KeyUp(VK_MENU);
  Click(frame_->m_hWnd, POINT{300, 200});
  KeyDown(VK_MENU, kAlt);
  Click(frame_->m_hWnd, POINT{300, 200}, kLeft, kAlt);
  KeyUp(VK_MENU);
  EXPECT_EQ(frame_->entered, 1);
  EXPECT_TRUE(frame_->opened.empty());
}

TEST_F(MenuBarKeys, AltLetterOpensAndArrowsWalkFromInsideThePopups) {
  // File opens; Right goes on to Edit, Left back to File; there Down, Down
  // and Enter choose Open.
  InPopups({{VK_RIGHT}, {VK_LEFT}, {VK_DOWN, VK_DOWN, VK_RETURN}});
  Key('F', kAlt);
  Pump();
  EXPECT_EQ(frame_->opened, (std::vector<HMENU>{file_, edit_, file_}));
  EXPECT_EQ(frame_->commands, (std::vector<UINT>{kOpen}));
  EXPECT_EQ(frame_->exited, 1);
  EXPECT_EQ(GetFocus(), edit_box_);
}

TEST_F(MenuBarKeys, EscInAPopupReturnsToTheBarAndASecondEscLeaves) {
  InPopups({{VK_ESCAPE}, {VK_ESCAPE}});
  Key(VK_F10);
  Key('H');  // the letter alone while the bar is highlighted
  EXPECT_EQ(frame_->opened, (std::vector<HMENU>{help_}));
  EXPECT_EQ(frame_->exited, 0);  // still on the bar
  Key(VK_LEFT);
  Key(VK_RETURN);  // Edit's popup, closed again by Esc
  EXPECT_EQ(frame_->opened, (std::vector<HMENU>{help_, edit_}));
  Key(VK_ESCAPE);
  EXPECT_EQ(frame_->exited, 1);
  EXPECT_TRUE(frame_->commands.empty());
  EXPECT_EQ(GetFocus(), edit_box_);
  Key(VK_DOWN);  // the edit box has the keys again
  EXPECT_EQ(frame_->opened.size(), 2u);
}

TEST_F(MenuBarKeys, AnUnmarkedLetterBeepsAndOpensNothing) {
  int beeps = 0;
  rx::ui::win::SetMessageBeepHook([&](UINT) { ++beeps; });
  Key('Q', kAlt);
  EXPECT_EQ(beeps, 1);
  EXPECT_TRUE(frame_->opened.empty());
  rx::ui::win::SetMessageBeepHook({});
}

// A popup's keys are the menu's even when the program's main window binds
// the same keys as shortcuts (a plain letter, the arrows, Return): the
// menu's loop never hands them to the program's pre-translation.
TEST_F(MenuBarKeys, TheMainWindowsShortcutsLeaveAnOpenMenusKeysAlone) {
  enum : UINT { kDownCommand = 900, kRightCommand, kLetterCommand, kReturnCommand };
  const ACCEL table[] = {{FVIRTKEY, VK_DOWN, kDownCommand},
                         {FVIRTKEY, VK_RIGHT, kRightCommand},
                         {FVIRTKEY, 'O', kLetterCommand},
                         {FVIRTKEY, VK_RETURN, kReturnCommand}};
  frame_->SetAcceleratorTable(CreateAcceleratorTable(table, 4));
  CWinApp app;  // the program's loop with its pre-translation
  app.m_pMainWnd = frame_;
  struct Case {
    const char* what;
    std::vector<std::vector<int>> keys;
    std::vector<HMENU> opened;
    UINT chosen;
  } cases[] = {
      {"Down, Down, Return", {{VK_DOWN, VK_DOWN, VK_RETURN}}, {file_}, kOpen},
      {"the item's letter", {{'O'}}, {file_}, kOpen},
      {"Right to the next menu", {{VK_RIGHT}, {VK_DOWN, VK_RETURN}}, {file_, edit_}, kCut},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    frame_->opened.clear();
    frame_->commands.clear();
    popups_ = 0;
    InPopups(c.keys);
    Key('F', kAlt);
    Pump();
    EXPECT_EQ(frame_->opened, c.opened);
    EXPECT_EQ(frame_->commands, (std::vector<UINT>{c.chosen}));
  }
  // Outside a menu the shortcuts work as before.
  frame_->commands.clear();
  Key(VK_DOWN);
  Key('O');
  Pump();
  EXPECT_EQ(frame_->commands, (std::vector<UINT>{kDownCommand, kLetterCommand}));
  app.m_pMainWnd = nullptr;
}

}  // namespace
