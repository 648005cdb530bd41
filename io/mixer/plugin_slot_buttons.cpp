/*
 * Brings the slot buttons in step with a plug-in list, invalidating only those whose name or lamp
 * changed, and opens the insert menu at a slot's lower right corner.
 */
#include "io/mixer/plugin_slot_buttons.h"

#include "io/mixer/project_mixer.h"
#include "io/plugins/plugin_insert_menu.h"
#include "io/sctrl/copy_string.h"
#include "io/sctrl/sctrl_control.h"

namespace rx {

int RefreshPluginSlotButtons(SctrlControl* root, int slotId, int track, int count, const PluginSlotList& list) {
  int changed = 0;
  // Names in list order up to the first empty position; the rest empty.
  for (int column = 0; column < count; ++column) {
    SctrlControl* slot = SctrlFindControl(root, slotId, track, column);
    if (!slot) continue;
    const std::string name = list.name(column);
    // An empty position is never lit, and its bypass state is not asked for.
    const int lit = !name.empty() && !list.bypassed(column) ? 1 : 0;
    if (name == slot->sc_text && slot->sc_variant == lit) continue;
    CopyStringN(slot->sc_text, name.c_str(), kSctrlTextSize);
    slot->sc_variant = lit;
    if (SctrlButton* b = SctrlAsButton(slot)) b->sc_saved_variant = lit;
    SctrlInvalidate(slot);
    ++changed;
  }
  return changed;
}

// Returns 0 without a mixer, a root or a valid slot. If neither the menu button nor the slot
// button is found, the menu opens at the window's client origin.
unsigned ShowPluginSlotMenu(ProjectMixer* m, SctrlControl* root, int menuId, int slotId, int track, int slot,
                            int menuType, const std::string& current) {
  if (!m || !root || slot < 0) return 0;
  POINT at{0, 0};
  HWND owner = m->window.sw_hwnd;
  if (SctrlControl* c = SctrlFindControl(root, menuId, track, slot)) {
    at = POINT{c->sc_rect.right, c->sc_rect.bottom};
  } else if (SctrlControl* s = SctrlFindControl(root, slotId, track, slot)) {
    at = POINT{s->sc_rect.right, s->sc_rect.bottom};
  }
  // The control rectangles are in the window's client coordinates, while the menu is placed on the
  // screen.
  if (owner) (void)::ClientToScreen(owner, &at);
  return ShowPluginInsertMenu(owner, at.x, at.y, menuType, slot, current);
}

}  // namespace rx
