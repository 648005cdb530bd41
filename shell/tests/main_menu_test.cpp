// The menu bar reaches the program: every command a project window's
// route answers (the document, the view, the main frame and the
// application) stands in the project windows' menu, and every item of
// either menu - with a project window open, and the main window's own
// without one - has a handler behind it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "effectui/visual/visu_context_menu.h"
#include "engine/tests/project_test_util.h"
#include "platform/ui/dlg/resources.h"
#include "platform/ui/menu/cmdui.h"
#include "platform/ui/menu/menu.h"
#include "platform/ui/testing/harness.h"
#include "platform/ui/win/app.h"
#include "shell/app/vel4_app.h"
#include "shell/document/doc_command_table.h"
#include "shell/document/doc_commands.h"
#include "guikit/skin/main_window_skin.h"
#include "shell/frame/caption_bar.h"
#include "shell/menus/main_menu.h"
#include "shell/menus/menu_commands.h"
#include "shell/objecteditor/default_arrangement.h"
#include "shell/services/main_frame.h"
#include "shell/tests/project_frame_fixture.h"
#include "shell/view/vel4_view.h"

namespace rx {
namespace {

// Commands a project window answers that have no place on the menu bar:
// items the program makes while a menu opens, and those of one window's
// own buttons.
bool ReachedElsewhere(unsigned id) {
  const struct {
    unsigned first, last;
  } kRanges[] = {
      {34000, 34127},  // output devices, listed by the track's output menu
      {34130, 34257},  // input devices, listed by the track's record menu
      {34300, 34399},  // the project's markers, listed by the ruler's menu
      {34600, 36399},  // items of the popup lists
      {36400, 36527},  // bus tracks, listed by the output menu
      {36761, 36799},  // plug-in slots, listed by the plug-in menus
      {39710, 39712},  // the snapshot buttons' own menu: load, save, delete
      {39733, 39740},  // and the parts a snapshot restores
      {57617, 57631},  // recent files after the first, which the File menu lists
      {65280, 65535},  // the window list, which the Window menu lists
  };
  for (const auto& r : kRanges)
    if (id >= r.first && id <= r.last) return true;
  switch (id) {
    case 42328:  // the last part a snapshot restores
    case 33280:  // an effect kind that processes nothing
    case 33287:  // the track command among Insert and Cut Track(s) that does nothing
    case 42302:  // a mode the document leaves to the main frame, which has none
    case 57602:  // the class library's close, which the program does not use
    case 57614:  // the class library's send mail; the project's own is in File > Export
      return true;
    default:
      return false;
  }
}

using Items = std::set<unsigned>;

void Collect(const ui::dlg::MenuResource& menu, Items* ids) {
  for (const ui::dlg::MenuResourceItem& i : menu) {
    if (i.popup) Collect(i.entries, ids);
    else if (i.id != 0) ids->insert(i.id);
  }
}

Items MenuItems(unsigned resource) {
  Items ids;
  const ui::dlg::MenuResource* menu = ui::dlg::FindMenuResource(ui::dlg::ResourceNumberName(resource));
  if (menu != nullptr) Collect(*menu, &ids);
  return ids;
}

class MainMenuTest : public ProjectFrameTest {
 protected:
  MainMenuTest() : ProjectFrameTest(RUNTIME_CLASS(CVel4View)) {}
  bool Handled(unsigned id) { return ui::win::HasCommandHandler(frame_, id) != FALSE; }
  // The commands that do something, as the route answers them now.
  Items Answered() {
    Items ids;
    for (unsigned id = 1; id < 0x10000; ++id) {
      if (!Handled(id) || IsCommandRemoved(id) || IsDocCommandWithoutAction(id) || IsDocCommandPending(id) ||
          ReachedElsewhere(id))
        continue;
      // Items the program always shows greyed need no place.
      if (const DocCommandRow* row = FindDocCommand(id); row != nullptr && row->rule == DocRule::kDisabled) continue;
      ids.insert(id);
    }
    return ids;
  }
  static std::string List(const Items& ids) {
    std::ostringstream out;
    for (unsigned id : ids) out << " " << id;
    return out.str();
  }
};

TEST_F(MainMenuTest, EveryCommandAProjectWindowAnswersStandsInItsMenu) {
  const Items menu = MenuItems(kMainMenuResource);
  struct Case {
    const char* what;
    std::function<ProjektInfo*()> make;
  } cases[] = {
      {"a wave project", [this] { return Wave("menu", 44100, 44100, 16, kSiRam, 2); }},
      {"an arrangement", [] { return NewVirtualProject(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProjektInfo* p = c.make();
    ASSERT_NE(p, nullptr);
    ASSERT_NE(ShowProjectInWindow(p), nullptr);
    ui::testing::Pump();
    Items missing;
    for (unsigned id : Answered())
      if (menu.count(id) == 0) missing.insert(id);
    EXPECT_TRUE(missing.empty()) << "not in the menu:" << List(missing);
    CloseAllProjekte(0);
    ui::testing::Pump();
  }
}

TEST_F(MainMenuTest, EveryItemOfTheMenusHasAHandler) {
  // The main window's own menu, with no project open. File > Open has its
  // place in both menus; what it opens comes with the file dialog.
  Items dead;
  for (unsigned id : MenuItems(kMainFrameResource))
    if (!Handled(id) && id != ID_FILE_OPEN) dead.insert(id);
  EXPECT_TRUE(dead.empty()) << "items of the main window's menu that nothing answers:" << List(dead);

  ProjektInfo* p = Wave("menu", 44100, 44100, 16, kSiRam, 2);
  ASSERT_NE(p, nullptr);
  ASSERT_NE(ShowProjectInWindow(p), nullptr);
  ui::testing::Pump();
  dead.clear();
  for (unsigned id : MenuItems(kMainMenuResource))
    if (!Handled(id)) dead.insert(id);
  EXPECT_TRUE(dead.empty()) << "items of the project windows' menu that nothing answers:" << List(dead);
}

// With a menu open, the mouse moved onto another entry of the bar opens
// that entry's menu below it; moved onto the title, nothing changes.
TEST_F(MainMenuTest, TheMouseMovedOntoAnotherEntryOpensItsMenu) {
  CSkinCaptionBar& bar = frame_->CaptionBar();
  const RECT file = bar.MenuEntryRect(0), edit = bar.MenuEntryRect(1);
  std::vector<LONG> opened;  // the left edge of each popup, on the screen
  ui::testing::ModalGuard user([&](HWND) {
    HWND popup = GetTrackingMenuWindow();
    RECT r{};
    ::GetWindowRect(popup, &r);
    opened.push_back(r.left);
    if (opened.size() == 1) {
      ui::testing::MouseMove(bar.m_hWnd, POINT{40, 5});  // the caption's title
      ui::testing::MouseMove(bar.m_hWnd, POINT{(edit.left + edit.right) / 2, (edit.top + edit.bottom) / 2});
    } else {
      ui::testing::Key(VK_ESCAPE);
    }
  });
  bar.OpenMenuBarPopup(0);
  ui::testing::Pump();
  EXPECT_EQ(user.watchdogFired(), 0);
  POINT fileAt{file.left, 0}, editAt{edit.left, 0};
  ::ClientToScreen(bar.m_hWnd, &fileAt);
  ::ClientToScreen(bar.m_hWnd, &editAt);
  EXPECT_EQ(opened, (std::vector<LONG>{fileAt.x, editAt.x}));
}

// The bar's entries are written in the menu bar's text colour, the first,
// the last and those after the one whose menu is open as well; the open
// one stands on the menu's face.
TEST_F(MainMenuTest, TheEntriesAreWrittenInTheBarsTextColour) {
  frame_->MoveWindow(0, 0, 1000, 600);  // room for every entry
  ui::testing::Pump();
  CSkinCaptionBar& bar = frame_->CaptionBar();
  const int last = static_cast<int>(bar.Mnemonics().size()) - 1;
  ASSERT_GT(last, 1);
  RECT client{};
  bar.GetClientRect(&client);
  ASSERT_LE(bar.MenuEntryRect(last).right, client.right);
  const auto check = [&](const QImage& shot, int open) {
    for (int entry : {0, 1, last}) {
      SCOPED_TRACE(entry);
      const RECT r = bar.MenuEntryRect(entry);
      const QRect inside(r.left + 2, r.top + 2, r.right - r.left - 4, r.bottom - r.top - 4);
      if (entry == open) {
        EXPECT_EQ(ui::testing::PixelAt(shot, r.left + 2, r.top + 2), ::GetSysColor(COLOR_MENU));
        EXPECT_FALSE(ui::testing::InkBox(shot, inside, ::GetSysColor(COLOR_MENUTEXT)).isEmpty());
        continue;
      }
      EXPECT_FALSE(ui::testing::InkBox(shot, inside, kSkinMenuBarText).isEmpty()) << "written in the bar's colour";
      EXPECT_TRUE(ui::testing::InkBox(shot, inside, kSkinCaptionText).isEmpty()) << "not in the caption's";
    }
  };
  ::InvalidateRect(bar.m_hWnd, nullptr, TRUE);
  ::UpdateWindow(bar.m_hWnd);
  ui::testing::Pump();
  check(ui::testing::Snapshot(bar.m_hWnd), -1);
  bool looked = false;
  ui::testing::ModalGuard user([&](HWND) {
    ::InvalidateRect(bar.m_hWnd, nullptr, TRUE);
    ::UpdateWindow(bar.m_hWnd);
    check(ui::testing::Snapshot(bar.m_hWnd), 1);
    looked = true;
    ui::testing::Key(VK_ESCAPE);
  });
  bar.OpenMenuBarPopup(1);
  ui::testing::Pump();
  EXPECT_EQ(user.watchdogFired(), 0);
  EXPECT_TRUE(looked);
}

// Right and Left in an open menu of the bar open the neighbouring entries'
// menus, wrapping at the ends; Esc closes.
TEST_F(MainMenuTest, RightAndLeftWalkAlongTheBar) {
  CSkinCaptionBar& bar = frame_->CaptionBar();
  const int last = static_cast<int>(bar.Mnemonics().size()) - 1;
  ASSERT_GT(last, 1);
  const auto screenLeft = [&](int entry) {
    POINT at{bar.MenuEntryRect(entry).left, 0};
    ::ClientToScreen(bar.m_hWnd, &at);
    return at.x;
  };
  const int keys[] = {VK_RIGHT, VK_LEFT, VK_LEFT, VK_RIGHT, VK_ESCAPE};
  std::vector<LONG> opened;
  ui::testing::ModalGuard user([&](HWND) {
    RECT r{};
    ::GetWindowRect(GetTrackingMenuWindow(), &r);
    opened.push_back(r.left);
    ui::testing::Key(keys[std::min<size_t>(opened.size() - 1, std::size(keys) - 1)]);
  });
  bar.OpenMenuBarPopup(0);
  ui::testing::Pump();
  EXPECT_EQ(user.watchdogFired(), 0);
  EXPECT_EQ(opened, (std::vector<LONG>{screenLeft(0), screenLeft(1), screenLeft(0), screenLeft(last), screenLeft(0)}));
}

// Every item of the project windows' menu lies within the depth the
// shortcut editor lists and the tips name (bar, menu, two submenus), and
// within each menu no two items answer to the same letter.
TEST(MainMenu, EveryItemHasAPathAndEachLetterOneItem) {
  AddMainMenuResources();
  const ui::dlg::MenuResource* menu = ui::dlg::FindMenuResource(ui::dlg::ResourceNumberName(kMainMenuResource));
  ASSERT_NE(menu, nullptr);
  std::string unreached, doubled;
  std::function<void(const ui::dlg::MenuResource&, const std::string&)> walk =
      [&](const ui::dlg::MenuResource& items, const std::string& where) {
        std::set<char> letters;
        for (const ui::dlg::MenuResourceItem& i : items) {
          const size_t amp = i.text.find('&');
          if (amp != std::string::npos && amp + 1 < i.text.size()) {
            const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(i.text[amp + 1])));
            if (!letters.insert(letter).second) doubled += " [" + where + " > " + i.text + "]";
          }
          if (i.popup) {
            walk(i.entries, where + " > " + i.text);
            continue;
          }
          std::string path;
          if (i.id != 0 && !GetMenuPathOfCommand(&path, i.id, false)) unreached += " " + std::to_string(i.id);
        }
      };
  walk(*menu, "bar");
  EXPECT_EQ(unreached, "") << "items too deep for the editor and the tips";
  EXPECT_EQ(doubled, "") << "letters that choose another item first";
}

// The analyser's range items name the value their command sets: the menu
// bar must call each by the same name as the analyser's own menu.
TEST(MainMenu, TheAnalyserRangeItemsNameTheValueTheySet) {
  AddMainMenuResources();
  const ui::dlg::MenuResource* menu = ui::dlg::FindMenuResource(ui::dlg::ResourceNumberName(kMainMenuResource));
  ASSERT_NE(menu, nullptr);
  std::function<const ui::dlg::MenuResourceItem*(const ui::dlg::MenuResource&, unsigned)> find =
      [&](const ui::dlg::MenuResource& items, unsigned id) -> const ui::dlg::MenuResourceItem* {
    for (const ui::dlg::MenuResourceItem& i : items) {
      if (!i.popup && i.id == id) return &i;
      if (i.popup)
        if (const ui::dlg::MenuResourceItem* found = find(i.entries, id)) return found;
    }
    return nullptr;
  };
  const struct {
    unsigned id;
    const char* text;
  } cases[] = {{33717, "-90 dB Min"}, {33716, "-60 dB Min"}, {33715, "-30 dB Min"}, {33884, "-10 dB Min "},
               {33931, "-6 dB Max"},  {33718, "0 dB Max"},   {33714, "6 dB Max"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(VisuMenuText(c.id), c.text) << "the analyser's own menu";
    const ui::dlg::MenuResourceItem* item = find(*menu, c.id);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text, c.text) << "the menu bar";
  }
}

}  // namespace
}  // namespace rx
