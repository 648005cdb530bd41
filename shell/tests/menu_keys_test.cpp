// Every menu item that names a key after its tab, as the program shows the
// menu: the key pressed in a project window reaches the frame as that very
// item's command. A label naming a key that does something else sends the
// user to the wrong command.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/textcodec.h"
#include "platform/ui/dlg/resources.h"
#include "platform/ui/menu/menu.h"
#include "platform/ui/testing/harness.h"
#include "shell/app/vel4_app.h"
#include "shell/menus/main_menu.h"
#include "shell/menus/shortcut_lists.h"
#include "engine/playback/play_speed.h"
#include "shell/menus/shortcut_table.h"
#include "shell/tests/engine_run_guard.h"
#include "shell/tests/view_mouse_fixture.h"
#include "shell/view/popup_builders.h"

namespace rx {
namespace {

namespace ut = ui::testing;

struct Pressed {
  int vk = 0;
  int mods = ut::kNone;
};

// A key text as the labels write it ("Ctrl+Shift+M", "Cursor Left", "Del"),
// false for texts no key press stands for (the fixed Space texts).
bool ParseKeyText(std::string text, Pressed* out) {
  *out = {};
  const struct {
    int vk;
    int mod;
  } kMods[] = {{0x11, ut::kCtrl}, {0x12, ut::kAlt}, {0x10, ut::kShift}};
  for (bool again = true; again;) {
    again = false;
    for (const auto& m : kMods) {
      const std::string prefix = KeyName(m.vk) + "+";
      if (text.size() > prefix.size() && text.compare(0, prefix.size(), prefix) == 0) {
        out->mods |= m.mod;
        text.erase(0, prefix.size());
        again = true;
      }
    }
  }
  for (int vk = 1; vk < 0xFF; ++vk) {
    if (vk == 0x10 || vk == 0x11 || vk == 0x12) continue;
    if (KeyName(vk) == text) {
      out->vk = vk;
      return true;
    }
  }
  return false;
}

struct Labelled {
  std::string where;
  UINT command;
  std::string keys;
};

void CollectLabels(HMENU menu, const std::string& where, std::vector<Labelled>* out) {
  const int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    char text[512] = {};
    (void)GetMenuString(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
    if (HMENU sub = GetSubMenu(menu, i)) {
      CollectLabels(sub, where + " > " + text, out);
      continue;
    }
    const std::string label = text;
    const size_t tab = label.find('\t');
    const UINT id = GetMenuItemID(menu, i);
    if (tab == std::string::npos || id == 0 || id == static_cast<UINT>(-1)) continue;
    out->push_back({where + " > " + label.substr(0, tab), id, label.substr(tab + 1)});
  }
}

class MenuKeysTest : public viewtest::ViewMouseTest {
 protected:
  CWinApp* MakeApp() override { return new CVel4App; }
  void SetUp() override {
    ViewMouseTest::SetUp();
    AddMainMenuResources();
    savedKeys_ = ShortcutTable();
    ShortcutTable() = DefaultShortcutTable();
    InstallShortcutTable(frame_);
  }
  void TearDown() override {
    ShortcutTable() = savedKeys_;
    ViewMouseTest::TearDown();
    // A play or preview a key started keeps its unit in the speed control
    // past the windows' close; the play options of a later test would then
    // set a speed no unit takes.
    ResetPlaySpeedControl();
  }
  // Every key runs its command: the play options, the settings and the
  // flag words it switches go back for the tests after this one.
  EngineRunGuard settings_;
  std::vector<ACCEL> savedKeys_;
};

TEST_F(MenuKeysTest, EveryKeyAMenuNamesReachesThatItemsCommand) {
  ProjektInfo* p = WaveWindow(441000, 2);
  CVel4View* view = Show(p);
  ASSERT_NE(view, nullptr);
  std::vector<Labelled> items;
  // The menu bar's popups as the caption bar opens them.
  const ui::dlg::MenuResource shown = ShownMainMenu();
  ASSERT_FALSE(shown.empty());
  for (const ui::dlg::MenuResourceItem& bar : shown) {
    if (!bar.popup) continue;
    HMENU popup = ui::dlg::MenuFromResource(bar.entries, true);
    UpdatePopupShortcuts(popup);
    CollectLabels(popup, bar.text, &items);
    DestroyMenu(popup);
  }
  // The project window's marker popup, as its ruler shows it.
  HMENU locator = MakeLocatorPopup(p);
  ASSERT_NE(locator, nullptr);
  CollectLabels(locator, "Locator", &items);
  DestroyMenu(locator);
  ASSERT_FALSE(items.empty());

  // Dialogs a command opens are closed at once; only the command counts.
  ut::ModalGuard guard([](HWND dialog) { ::PostMessage(dialog, WM_CLOSE, 0, 0); });
  int pressed = 0;
  for (const Labelled& item : items) {
    size_t from = 0;
    while (from <= item.keys.size()) {
      const size_t comma = item.keys.find(", ", from);
      const std::string key = item.keys.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
      from = comma == std::string::npos ? item.keys.size() + 1 : comma + 2;
      SCOPED_TRACE(item.where + " [" + key + "]");
      Pressed k;
      // A character entry ("ö") is matched by the character typed.
      const bool character = !ParseKeyText(key, &k) && platform::Utf8ToCp1252(key).size() == 1;
      if (!character && k.vk == 0) {
        EXPECT_EQ(key.front(), '<') << "no key is named " << key;
        continue;
      }
      if (!IsValidPhysicalPI(p) || GetProjectView(p) == nullptr) {
        p = WaveWindow(441000, 2);
        view = Show(p);
        ASSERT_NE(view, nullptr);
      }
      ::SetFocus(GetProjectView(p)->m_hWnd);
      ut::MessageSpy frame(frame_->m_hWnd);
      if (character) {
        // The typed character as the message loop hands it to the frame.
        MSG typed{GetProjectView(p)->m_hWnd, WM_CHAR,
                  static_cast<unsigned char>(platform::Utf8ToCp1252(key)[0]), 0, 0, {}};
        (void)frame_->PreTranslateMessage(&typed);
      } else if (k.mods == ut::kNone && KeyName(k.vk) == key && key.size() == 1 && (key[0] < 'A' || key[0] > 'Z') &&
                 (key[0] < '0' || key[0] > '9')) {
        // A key named by the character it types ("-", ",") types it too.
        ut::KeyDown(k.vk, k.mods, key);
        ut::KeyUp(k.vk, k.mods);
      } else {
        ut::Key(k.vk, k.mods);
      }
      ut::Pump();
      ++pressed;
      std::vector<UINT> commands;
      for (const MSG& m : frame.messages()) {
        if (m.message == WM_COMMAND && HIWORD(m.wParam) == 1) commands.push_back(LOWORD(m.wParam));
      }
      if (commands.empty()) {
        ADD_FAILURE() << "the key sent no command";
        continue;
      }
      EXPECT_EQ(commands.front(), item.command);
    }
  }
  EXPECT_GT(pressed, 10);
  EXPECT_EQ(guard.watchdogFired(), 0);
}

}  // namespace
}  // namespace rx
