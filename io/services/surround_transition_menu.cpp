#include "io/services/surround_transition_menu.h"

#include <string>

#include "engine/services/edit_presetmenu.h"
#include "io/services/surround_transitions.h"
#include "platform/ui/menu/menu.h"

namespace rx {

int FillCrossfadeCurveMenu(HMENU submenu, const PlayListEntry* object) {
  if (submenu == nullptr) return 0;
  auto* o = const_cast<PlayListEntry*>(object);
  // "None" stands for the object fading in without a path of its own.
  (void)::CheckMenuItem(submenu, kTransitionNoneItem,
                        MF_BYCOMMAND | (o != nullptr && HasActiveSurroundTransition(o) ? MF_UNCHECKED : MF_CHECKED));
  std::string current = CurrentSurroundTransitionName(o);
  // The lane keeps 29 characters of a longer name: then its start must do.
  const uint32_t flags = current.size() > 28 ? static_cast<uint32_t>(kPresetMenuPrefixCheck) : 0u;
  const int before = ::GetMenuItemCount(submenu);
  (void)BuildPresetMenu(submenu, "*.sut", current.data(), 0, static_cast<int>(kTransitionItemFirst - kPresetMenuFirstId),
                        flags, "", nullptr);
  return ::GetMenuItemCount(submenu) - before;
}

int BuildTransitionMenu(HMENU menu, const PlayListEntry* object) { return FillCrossfadeCurveMenu(menu, object); }

}  // namespace rx
