#include "io/mixer/master_plugin_controls.h"

#include <algorithm>
#include <string>

#include "engine/services/mix_state.h"
#include "io/mixer/master_section.h"
#include "io/mixer/mixer_frame.h"
#include "io/mixer/mixer_hooks.h"
#include "io/mixer/project_mixer.h"
#include "io/plugins/owner_plugin_slots.h"
#include "io/plugins/plugin_insert_menu.h"
#include "io/sctrl/mixer_layout.h"
#include "io/sctrl/sctrl_control.h"
#include "io/sctrl/copy_string.h"

namespace rx {

namespace {

constexpr int kSlotRowHeight = 15;

int SlotCount() { return std::clamp(GetMixerLayout().visible_master_slots, 0, 8); }

bool HasPlugins(ProjektInfo* project) { return CountMasterSlotEffects(project) > 0; }

void SetPluginsOn(ProjektInfo* project, bool on) {
  MasterMixState* m = project ? GetMasterMixState(project, false) : nullptr;
  if (!m) return;
  if (on) m->flags |= kMasterPluginsOn;
  else m->flags &= ~kMasterPluginsOn;
  (void)MarkMixModified(project);
}

void SlotPressed(SctrlControl*, ProjektInfo* project, int, int column, float) {
  PressMasterPluginSlot(project, column);
}
void SlotRightClicked(SctrlControl*, ProjektInfo* project, int, int column, float) {
  RightClickMasterPluginSlot(project, column);
}
void SlotMenuPressed(SctrlControl*, ProjektInfo* project, int, int column, float) {
  ShowMasterSlotInsertMenu(project, column);
}
void SwitchPressed(SctrlControl*, ProjektInfo* project, int, int, float value) {
  SetMasterPluginsSwitch(project, value > 0.5f);
}
void SwitchRightClicked(SctrlControl*, ProjektInfo* project, int, int, float) {
  // The master's plug-ins switched on, and the way to choose one when
  // there is none.
  SetPluginsOn(project, true);
  (void)RefreshMasterPluginControls(project);
  if (!HasPlugins(project)) ShowMasterSlotInsertMenu(project, 0);
}

SctrlControl* Make(SctrlGroup* group, int kind, int id, int column, int x, int y, int width, int height) {
  SctrlControl* c = SctrlCreateControl(group, kind, x, y, width, height);
  if (c) SctrlSetId(c, id, kSctrlNoTrack, column);
  return c;
}

}  // namespace

void BuildMasterPluginControls(ProjectMixer* m) {
  if (!m || !m->project) return;
  SctrlGroup& group = m->master;
  if (SctrlControl* b = Make(&group, SCTRL_BUTTON, kMasterPluginsButton, 0, 4, 4, 26, 14)) {
    b->sc_on_change = SwitchPressed;
    b->sc_on_context = SwitchRightClicked;
  }
  if (SctrlControl* label = Make(&group, SCTRL_STATIC, kMasterPluginsLabel, 0, 32, 4, 30, 14)) {
    label->sc_style |= SCTRL_STYLE_CENTRED;
    CopyStringN(label->sc_text, "DirX", kSctrlTextSize);
  }
  for (int column = 0; column < SlotCount(); ++column) {
    const int y = 19 + kSlotRowHeight * column;
    if (SctrlControl* slot = Make(&group, SCTRL_BUTTON, kMasterPluginSlot, column, 4, y, 56, 14)) {
      slot->sc_on_change = SlotPressed;
      slot->sc_on_context = SlotRightClicked;
    }
    if (SctrlControl* menu = Make(&group, SCTRL_BUTTON, kMasterPluginSlotMenu, column, 62, y + 1, 20, 12)) {
      menu->sc_on_change = SlotMenuPressed;
      menu->sc_on_context = SlotMenuPressed;
      if (SctrlButton* b = SctrlAsButton(menu)) b->sc_button_style |= SCTRL_BUTTON_MOMENTARY;
    }
  }
  (void)RefreshMasterPluginControls(m->project);
}

int RefreshMasterPluginControls(ProjektInfo* project) {
  ProjectMixer* m = GetProjectMixer(project);
  if (!m) return 0;
  const MasterMixState* state = GetMasterMixState(project, false);
  SctrlControl* root = &m->master;
  if (SctrlControl* b = SctrlFindControl(root, kMasterPluginsButton, kSctrlNoTrack, 0)) {
    const int lit = state && (state->flags & kMasterPluginsOn) ? 1 : 0;
    if (b->sc_variant != lit) {
      b->sc_variant = lit;
      SctrlInvalidate(b);
    }
  }
  // Names in list order up to the first empty position; the rest empty.
  for (int column = 0; column < SlotCount(); ++column) {
    SctrlControl* slot = SctrlFindControl(root, kMasterPluginSlot, kSctrlNoTrack, column);
    if (!slot) continue;
    const std::string name = GetMasterSlotEffectName(project, column);
    const int lit = !name.empty() && MasterSlotEffectOperation(project, column, kSlotOpQuery) == 0 ? 1 : 0;
    if (name != slot->sc_text || slot->sc_variant != lit) {
      CopyStringN(slot->sc_text, name.c_str(), kSctrlTextSize);
      slot->sc_variant = lit;
      if (SctrlButton* b = SctrlAsButton(slot)) b->sc_saved_variant = lit;
      SctrlInvalidate(slot);
    }
  }
  return 1;
}

void PressMasterPluginSlot(ProjektInfo* project, int slot) {
  if (!project || slot < 0) return;
  if (GetMasterSlotEffectName(project, slot).empty()) {
    ShowMasterSlotInsertMenu(project, slot);
    return;
  }
  (void)MasterSlotEffectOperation(project, slot, kSlotOpBypass);
  (void)RefreshMasterPluginControls(project);
}

void RightClickMasterPluginSlot(ProjektInfo* project, int slot) {
  if (!project || slot < 0) return;
  if (GetMasterSlotEffectName(project, slot).empty()) {
    ShowMasterSlotInsertMenu(project, slot);
    return;
  }
  (void)MasterSlotEffectOperation(project, slot, kSlotOpOpen);
  (void)RefreshMasterPluginControls(project);
}

void ShowMasterSlotInsertMenu(ProjektInfo* project, int slot) {
  ProjectMixer* m = GetProjectMixer(project);
  if (!m || slot < 0) return;
  // Below the slot's menu button, its right edge there.
  POINT at{0, 0};
  HWND owner = m->window.sw_hwnd;
  if (SctrlControl* c = SctrlFindControl(&m->master, kMasterPluginSlotMenu, kSctrlNoTrack, slot)) {
    at = POINT{c->sc_rect.right, c->sc_rect.bottom};
  } else if (SctrlControl* s = SctrlFindControl(&m->master, kMasterPluginSlot, kSctrlNoTrack, slot)) {
    at = POINT{s->sc_rect.right, s->sc_rect.bottom};
  }
  if (owner) (void)::ClientToScreen(owner, &at);
  const unsigned command =
      ShowPluginInsertMenu(owner, at.x, at.y, kMasterSlotInsertMenuType, slot, GetMasterSlotEffectName(project, slot));
  if (command != 0) (void)InsertPluginByCommand(project, nullptr, nullptr, command, slot);
  (void)RefreshMasterPluginControls(project);
}

bool MixerHasKeyboard() {
  HWND frame = GetMixerFrame();
  return frame != nullptr && ::GetActiveWindow() == frame;
}

int MixerDeleteSelection(ProjektInfo* project, unsigned command) {
  ProjectMixer* m = command == kDeleteCommand ? GetProjectMixer(project) : nullptr;
  const SctrlControl* focus = m != nullptr ? m->window.sw_focus : nullptr;
  if (focus == nullptr || (focus->sc_id != kMasterPluginSlot && focus->sc_id != kMasterPluginSlotMenu)) return 0;
  const int slot = focus->sc_column;
  if (GetMasterSlotEffectName(project, slot).empty()) return 0;
  const int removed = MasterSlotEffectOperation(project, slot, kSlotOpRemove);
  (void)RefreshMasterPluginControls(project);
  return removed;
}

void SetMasterPluginsSwitch(ProjektInfo* project, bool on) {
  if (!project) return;
  if (!HasPlugins(project)) {
    // Nothing to switch: the switch comes on and offers the plug-ins.
    SetPluginsOn(project, true);
    (void)RefreshMasterPluginControls(project);
    ShowMasterSlotInsertMenu(project, 0);
    return;
  }
  SetPluginsOn(project, on);
  (void)RefreshMasterPluginControls(project);
}

}  // namespace rx
