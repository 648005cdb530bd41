// The program's own popup menus of the project window, item by item in
// their order: ids, texts, separators and submenus.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/dlg/resources.h"
#include "shell/view/popup_builders.h"

namespace rx {
namespace {

// "id text" per command, "-" per separator, "[title" ... "]" around a submenu.
void Flatten(const ui::dlg::MenuResource& items, std::vector<std::string>* out) {
  for (const ui::dlg::MenuResourceItem& item : items) {
    if (item.popup) {
      out->push_back("[" + item.text);
      Flatten(item.entries, out);
      out->push_back("]");
    } else if ((item.flags & MF_SEPARATOR) != 0) {
      out->push_back("-");
    } else {
      out->push_back(std::to_string(item.id) + " " + item.text);
    }
  }
}

TEST(ViewPopupMenus, TheProgramsOwnMenusHoldTheirItemsInOrder) {
  AddViewPopupMenus();
  struct Case {
    const char* menu;
    std::vector<std::string> items;  // of its first submenu
  };
  const Case cases[] = {
      {"POPUP_PROJECT", {"32968 &Undo\tCtrl+z", "32969 &Redo\tCtrl+a", "-", "33159 Set auto pause length..."}},
      {"POPUP_TRACK",
       {"32968 &Undo\tCtrl+z", "32969 &Redo\tCtrl+a", "-", "32814 I&nsert", "-",
        "39693 Set track marker automatically\tCtrl+M", "33156 Set track marker to object edges",
        "33755 Split objects at marker positions\tCtrl+T"}},
      {"POPUP_OBJECT",
       {"32968 &Undo\tCtrl+Z", "32969 &Redo\tCtrl+A", "-", "32942 Split\tT", "32811 C&ut", "32810 C&opy",
        "32814 I&nsert", "32819 &Delete\tDel", "33538 Split stereo channels", "-",
        "33266 Normalize &object volume\tN", "33197 Remove DC &offset", "-", "33277 Acoustics &simulator...",
        "33368 DirectX plug-Ins...",
        // The object's pan dialog: this program's own item.
        "34461 &Pan settings...", "32918 &Resampling/Timestretching...", "42024 Spectral Cleaning...",
        "33195 Edit in &melodrom", "-", "33172 Apply all real-time effects"}},
      {"POPUP_CROSSFADE",
       {"39778 Linear crossfade", "39779 Exp. (fade out slowly first, and then fast)",
        "39780 Log. (fade out fast first, and then slowly)", "-", "[Surround transitions", "42027 None",
        "42040 None (reset crossfade)", "42044 Apply to all other", "-", "]"}},
      {"POPUP_LOCATOR",
       {"33150 &Set track marker", "33160 Set &pause marker", "-", "39693 Set track marker automatically\tCtrl+M",
        "33156 Set track marker to object edges", "-", "33155 Remove &marker\tDel",
        "33585 &Remove all markers\tCtrl+Del", "-", "33382 CD track list...", "-", "[Units of measurement",
        "32884 &Samples", "32885 &Milliseconds", "33673 Hours/Min/Sec", "33152 &CD frames", "]"}},
      {"POPUP_HORIZONTAL_VIRTUAL",
       {"32978 Track marker left", "32979 Track marker right", "-", "32976 Object edge left",
        "32977 Object edge right", "-", "32775 Zoom whole object", "-", "33145 Zoom field 1s",
        "33146 Zoom field 10 s", "33147 Zoom field 60 s", "33948 Zoom field 4 min", "33148 Zoom field 10 min", "-",
        "33181 Zoom in wave shape", "33182 Zoom out wave shape"}},
      {"POPUPMENUV",
       {"33009 Right mouse key", "-", "33011 Object mode", "33010 Field mode", "33012 Volume mode",
        "33013 Object/Volume", "33137 Draw Volume", "33139 Draw Panorama"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.menu);
    const ui::dlg::MenuResource* menu = ui::dlg::ProgramModule().FindMenu(c.menu);
    ASSERT_NE(menu, nullptr);
    ASSERT_FALSE(menu->empty());
    ASSERT_TRUE(menu->front().popup);
    std::vector<std::string> items;
    Flatten(menu->front().entries, &items);
    EXPECT_EQ(items, c.items);
  }
}

}  // namespace
}  // namespace rx
