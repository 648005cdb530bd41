#include "io/services/surround_transition_menu.h"

#include <string>

#include "engine/services/edit_presetmenu.h"
#include "platform/base/files.h"
#include "platform/ui/menu/menu.h"

namespace rx {

int FillCrossfadeCurveMenu(HMENU submenu, const PlayListEntry* object) {
  (void)object;
  if (submenu == nullptr) return 0;
  int n = 0;
  // Item ids stop where the popup-list range ends.
  constexpr int kMostItems = 36399 - static_cast<int>(kTransitionItemFirst) + 1;
  for (const std::string& file : platform::FindFiles(GetPresetFolder(""), "*.sut")) {
    if (n >= kMostItems) break;
    const std::string name = file.substr(0, file.rfind('.')).substr(0, 30);
    (void)::AppendMenu(submenu, MF_STRING, kTransitionItemFirst + static_cast<UINT>(n), name.c_str());
    ++n;
  }
  return n;
}

}  // namespace rx
