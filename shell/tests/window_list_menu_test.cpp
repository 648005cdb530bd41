// The Window menu of the skinned menu bar as the user opens it with
// Alt+W: the open project windows numbered under the window commands, the
// active one checked, and the one chosen comes to the front.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/menu/menu.h"
#include "platform/ui/testing/harness.h"
#include "platform/ui/win/mdi.h"
#include "shell/frame/caption_bar.h"
#include "shell/menus/window_list_menu.h"
#include "shell/tests/project_frame_fixture.h"
#include "engine/project/project_io.h"
#include "shell/view/caption_status.h"
#include "shell/view/vel4_view.h"

namespace rx {
namespace {

class WindowListMenuTest : public ProjectFrameTest {
 protected:
  WindowListMenuTest() : ProjectFrameTest(RUNTIME_CLASS(CVel4View)) {}

  struct Item {
    std::string text;
    UINT id;
    bool checked;
    bool operator==(const Item&) const = default;
  };
  static std::vector<Item> Items(HMENU menu) {
    std::vector<Item> items;
    for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
      const UINT state = ::GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
      // A submenu's state holds its item count in the high byte.
      if ((state & MF_POPUP) == 0 && (state & MF_SEPARATOR) != 0) continue;
      char text[128] = {};
      (void)::GetMenuString(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
      items.push_back({text, ::GetMenuItemID(menu, i), (state & MF_CHECKED) != 0});
    }
    return items;
  }
};

TEST_F(WindowListMenuTest, TheWindowMenuListsTheProjectWindowsAndActivatesTheOneChosen) {
  ProjektInfo* first = Windowed(Wave("first", 4000));
  ProjektInfo* second = Windowed(Wave("second", 4000));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  auto* firstFrame = static_cast<CFrameWnd*>(first->pi_Window);
  auto* secondFrame = static_cast<CFrameWnd*>(second->pi_Window);
  // Listed under their projects' names.
  const std::string firstTitle = first->pi_Name, secondTitle = second->pi_Name;
  const struct {
    const char* what;
    CFrameWnd* active;
    int chosen;  // 1 or 2 of the list
    CFrameWnd* after;
  } cases[] = {
      {"the second chosen while the first is active", firstFrame, 2, secondFrame},
      {"the first chosen while the second is active", secondFrame, 1, firstFrame},
      {"the active one chosen stays", firstFrame, 1, firstFrame},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    frame_->MDIActivate(c.active);
    ui::testing::Pump();
    ASSERT_EQ(frame_->MDIGetActive(), c.active);
    ui::testing::MessageSpy spy(frame_->m_hWnd);
    std::vector<Item> shown;
    ui::testing::ModalGuard user([&](HWND) {
      if (const MSG* init = spy.Last(WM_INITMENUPOPUP)) shown = Items(reinterpret_cast<HMENU>(init->wParam));
      // Past the menu's own items to the project chosen.
      const int own = static_cast<int>(shown.size()) - 2;
      for (int k = 0; k < own + c.chosen; ++k) ui::testing::Key(VK_DOWN);
      ui::testing::Key(VK_RETURN);
    });
    EXPECT_TRUE(frame_->CaptionBar().OpenMenuBarByKey('w'));
    ui::testing::Pump();
    EXPECT_EQ(user.watchdogFired(), 0);
    // The window commands first, the numbered project windows last.
    const std::vector<Item> first = {
        {"&Cascade", ID_WINDOW_CASCADE, false},
        {"Tile &Horizontally", ID_WINDOW_TILE_HORZ, false},
        {"Tile &Vertically", ID_WINDOW_TILE_VERT, false},
    };
    const std::vector<Item> last = {
        {std::string("&1 ") + firstTitle, AFX_IDM_FIRST_MDICHILD, c.active == firstFrame},
        {std::string("&2 ") + secondTitle, AFX_IDM_FIRST_MDICHILD + 1, c.active == secondFrame},
    };
    ASSERT_GE(shown.size(), first.size() + last.size());
    EXPECT_EQ(std::vector<Item>(shown.begin(), shown.begin() + 3), first);
    EXPECT_EQ(std::vector<Item>(shown.end() - 2, shown.end()), last);
    for (size_t i = 3; i + 2 < shown.size(); ++i) {
      const bool submenu = shown[i].id == static_cast<UINT>(-1);
      EXPECT_TRUE(submenu || shown[i].id < static_cast<UINT>(AFX_IDM_FIRST_MDICHILD)) << "a project window amid the commands";
    }
    EXPECT_EQ(frame_->MDIGetActive(), c.after);
  }
  EXPECT_NE(firstTitle, secondTitle);
}

// A wave window's caption describes the arrangement the mixer shows, so
// every wave window carries that one caption; the Window menu still lists
// each window under its own project's name, as the main window's title
// names the project in front.
TEST_F(WindowListMenuTest, TheWindowMenuNamesEachWindowsOwnProject) {
  ProjektInfo* alpha = Windowed(Wave("alpha", 4000));
  ProjektInfo* beta = Windowed(Wave("beta", 4000));
  ASSERT_NE(alpha, nullptr);
  ASSERT_NE(beta, nullptr);
  ProjektInfo* shown = Arrangement("lock", 2);
  ASSERT_NE(shown, nullptr);
  auto* alphaFrame = static_cast<CFrameWnd*>(alpha->pi_Window);
  auto* betaFrame = static_cast<CFrameWnd*>(beta->pi_Window);
  auto caption = [](CFrameWnd* f) {
    char text[257] = {};
    ::GetWindowText(f->m_hWnd, text, 256);
    return std::string(text);
  };
  const HWND client = frame_->m_hWndMDIClient;
  const HMENU window = ::CreatePopupMenu();
  (void)::AppendMenu(window, MF_STRING, ID_WINDOW_CASCADE, "&Cascade");
  for (ProjektInfo* mixer : {static_cast<ProjektInfo*>(nullptr), shown}) {
    SCOPED_TRACE(mixer != nullptr ? "the mixer shows an arrangement" : "the mixer shows none");
    SelectProjectMixState(mixer);
    UpdateProjectCaption(alpha);
    UpdateProjectCaption(beta);
    if (mixer != nullptr) {
      EXPECT_EQ(caption(alphaFrame), caption(betaFrame));
    }
    const WindowListInMenu listed(client, window);
    const std::vector<Item> items = Items(window);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[1].text, std::string("&1 ") + alpha->pi_Name);
    EXPECT_EQ(items[2].text, std::string("&2 ") + beta->pi_Name);
  }
  SelectProjectMixState(nullptr);
  ::DestroyMenu(window);
}

// Only the Window menu takes the list, and it leaves the menu again when
// the menu closes; without a client nothing is listed.
TEST_F(WindowListMenuTest, OnlyTheWindowMenuTakesTheListAndGivesItBack) {
  (void)Windowed(Wave("only", 4000));
  const HWND client = frame_->m_hWndMDIClient;
  const HMENU window = ::CreatePopupMenu();
  (void)::AppendMenu(window, MF_STRING, ID_WINDOW_CASCADE, "&Cascade");
  const HMENU other = ::CreatePopupMenu();
  (void)::AppendMenu(other, MF_STRING, 32907, "&New project");
  const struct {
    const char* what;
    HWND client;
    HMENU menu;
    int whileOpen;
  } cases[] = {
      {"the Window menu", client, window, 3},  // with a separator and the project
      {"another menu", client, other, 1},
      {"no client", nullptr, window, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    {
      const WindowListInMenu listed(c.client, c.menu);
      EXPECT_EQ(::GetMenuItemCount(c.menu), c.whileOpen);
    }
    EXPECT_EQ(::GetMenuItemCount(c.menu), 1);
  }
  EXPECT_TRUE(IsWindowMenuPopup(window));
  EXPECT_FALSE(IsWindowMenuPopup(other));
  EXPECT_FALSE(IsWindowMenuPopup(nullptr));
  ::DestroyMenu(window);
  ::DestroyMenu(other);
}

// A menu is the Window menu when any of its items is one of the window
// commands (new window 0xE130 to tile vertically 0xE134), also after other
// items; ids beside that range do not make one.
TEST_F(WindowListMenuTest, AMenuWithAWindowCommandAnywhereIsTheWindowMenu) {
  struct Case {
    const char* what;
    std::vector<UINT> ids;  // 0: a separator
    bool window;
  };
  const Case cases[] = {
      {"new window alone", {0xE130}, true},
      {"tile vertically alone", {0xE134}, true},
      {"below the range", {0xE12F}, false},
      {"above the range", {0xE135}, false},
      {"after other items", {32907, 0, 33680, 0xE132}, true},
      {"the last of several", {32907, 33680, 0xE134}, true},
      {"other items only", {32907, 0, 33680}, false},
      {"empty", {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const HMENU menu = ::CreatePopupMenu();
    for (const UINT id : c.ids) {
      if (id == 0) {
        (void)::AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
      } else {
        (void)::AppendMenu(menu, MF_STRING, id, "item");
      }
    }
    EXPECT_EQ(IsWindowMenuPopup(menu), c.window);
    ::DestroyMenu(menu);
  }
}

}  // namespace
}  // namespace rx
