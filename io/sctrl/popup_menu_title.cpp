/*
 * Refills an existing menu object so that it opens with a title, trying the resource first and a
 * single title line second.
 */
#include "io/sctrl/popup_menu_title.h"

#include <string>

#include "guikit/controls/menu.h"

namespace rx {

namespace {

// A title entry with a rule under it.
constexpr unsigned kTitleLineStyle = 4;

}  // namespace

void SetPopupMenuTitle(CQV_Menu* menu, const char* title, const char* resource) {
  if (!menu) return;
  std::string text = title ? title : "";
  // The first entry's text has to be copied out before Reset empties the menu.
  if (text.empty()) {
    char first[kMenuTitleChars + 1] = {};
    (void)menu->GetMenuString(0, first, sizeof first, MF_BYPOSITION);
    text = first;
  }
  // Here the resource's own first entry is the title and `text` goes unused.
  if (resource && *resource && menu->LoadFromResource(resource, kTitledMenuFlags)) {
    menu->UseSystemColors();
    (void)menu->AddItemStyle(0, kTitleLineStyle);
    return;
  }
  menu->Reset(kTitledMenuFlags);
  menu->UseSystemColors();
  (void)menu->CreateIfNeeded();
  (void)menu->Append(MF_DISABLED | MF_GRAYED, UINT(-1), text.c_str(), kTitleLineStyle);
}

}  // namespace rx
