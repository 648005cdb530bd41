/*
 * Lays out the plug-in part of the mixer's master group and wires its buttons to handlers that
 * change the master's flags or run an effect operation on a slot. A control's column is its slot
 * number, so one handler serves a whole row of buttons and a refresh can find each button again by
 * id and column. The handlers don't paint the result themselves: they change the state, then
 * RefreshMasterPluginControls reads names, bypass and the switch flag back into the controls.
 * Removal by the Delete command starts from the window's focus instead, and also covers the slots
 * of the track strips.
 */
#include "io/mixer/master_plugin_controls.h"

#include <algorithm>
#include <string>

#include "engine/services/mix_state.h"
#include "engine/mixing/track_mix.h"
#include "io/mixer/channel_strip.h"
#include "io/mixer/master_section.h"
#include "io/mixer/mixer_frame.h"
#include "io/mixer/mixer_hooks.h"
#include "io/mixer/plugin_slot_buttons.h"
#include "io/mixer/project_mixer.h"
#include "io/mixer/strip_plugin_slots.h"
#include "io/plugins/owner_plugin_slots.h"
#include "io/plugins/plugin_insert_menu.h"
#include "io/sctrl/mixer_layout.h"
#include "io/sctrl/sctrl_control.h"
#include "io/sctrl/copy_string.h"

namespace rx {

namespace {

// A slot button is 14 high, which leaves one unit between rows.
constexpr int kSlotRowHeight = 15;

// Building and refreshing both take their count from here; a layout value of 12 gives 8 slots, a
// negative one gives none.
int SlotCount() { return std::clamp(GetMixerLayout().visible_master_slots, 0, 8); }

bool HasPlugins(ProjektInfo* project) { return CountMasterSlotEffects(project) > 0; }

// Both callbacks capture the bare project pointer, so a list must not outlive the project; the
// refresh makes a new one each time.
PluginSlotList MasterList(ProjektInfo* project) {
  return PluginSlotList{[project](int n) { return GetMasterSlotEffectName(project, n); },
                        [project](int n) { return MasterSlotEffectOperation(project, n, kSlotOpQuery) != 0; }};
}

// Without a master state nothing changes and the mix is not marked modified.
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
// The refresh follows because opening the editor may have changed the switch's flag.
void SwitchRightClicked(SctrlControl*, ProjektInfo* project, int, int, float) {
  // The master's plug-ins switched on, in the chain editor.
  OpenMasterPluginChainEditor(project, true);
  (void)RefreshMasterPluginControls(project);
}

SctrlControl* Make(SctrlGroup* group, int kind, int id, int column, int x, int y, int width, int height) {
  SctrlControl* c = SctrlCreateControl(group, kind, x, y, width, height);
  if (c) SctrlSetId(c, id, kSctrlNoTrack, column);
  return c;
}

}  // namespace

// Names and lamps are not set while the controls are made; the closing refresh fills them in from
// the project.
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
    // The first row starts just below the switch, which ends at 18: slot 0 lies at 19, slot 2 at
    // 19 + 15 * 2 = 49.
    const int y = 19 + kSlotRowHeight * column;
    if (SctrlControl* slot = Make(&group, SCTRL_BUTTON, kMasterPluginSlot, column, 4, y, 56, 14)) {
      slot->sc_on_change = SlotPressed;
      slot->sc_on_context = SlotRightClicked;
    }
    // One unit lower and two units shorter than its slot, so it sits centred beside it.
    if (SctrlControl* menu = Make(&group, SCTRL_BUTTON, kMasterPluginSlotMenu, column, 62, y + 1, 20, 12)) {
      menu->sc_on_change = SlotMenuPressed;
      // Either mouse button opens the same menu.
      menu->sc_on_context = SlotMenuPressed;
      if (SctrlButton* b = SctrlAsButton(menu)) b->sc_button_style |= SCTRL_BUTTON_MOMENTARY;
    }
  }
  (void)RefreshMasterPluginControls(m->project);
}

// The result tells that a mixer exists, not that a control changed.
int RefreshMasterPluginControls(ProjektInfo* project) {
  ProjectMixer* m = GetProjectMixer(project);
  if (!m) return 0;
  const MasterMixState* state = GetMasterMixState(project, false);
  SctrlControl* root = &m->master;
  if (SctrlControl* b = SctrlFindControl(root, kMasterPluginsButton, kSctrlNoTrack, 0)) {
    // Without a master state the lamp is dark.
    const int lit = state && (state->flags & kMasterPluginsOn) ? 1 : 0;
    if (b->sc_variant != lit) {
      b->sc_variant = lit;
      SctrlInvalidate(b);
    }
  }
  (void)RefreshPluginSlotButtons(root, kMasterPluginSlot, kSctrlNoTrack, SlotCount(), MasterList(project));
  return 1;
}

void PressMasterPluginSlot(ProjektInfo* project, int slot) {
  if (!project || slot < 0) return;
  // An empty name is what marks a slot as empty.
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
  const unsigned command = ShowPluginSlotMenu(m, &m->master, kMasterPluginSlotMenu, kMasterPluginSlot, kSctrlNoTrack,
                                              slot, kMasterSlotInsertMenuType, GetMasterSlotEffectName(project, slot));
  // Command 0 means nothing was chosen: the slot keeps its plug-in and only the refresh runs.
  if (command != 0) (void)InsertPluginByCommand(project, nullptr, nullptr, command, slot);
  (void)RefreshMasterPluginControls(project);
}

bool MixerHasKeyboard() {
  HWND frame = GetMixerFrame();
  // GetActiveWindow can return null, so without the null test a missing frame would count as
  // having the keyboard.
  return frame != nullptr && ::GetActiveWindow() == frame;
}

int MixerDeleteSelection(ProjektInfo* project, unsigned command) {
  // Another command leaves m and then focus null, and the call ends at the master check below with
  // 0.
  ProjectMixer* m = command == kDeleteCommand ? GetProjectMixer(project) : nullptr;
  const SctrlControl* focus = m != nullptr ? m->window.sw_focus : nullptr;
  if (focus != nullptr && (focus->sc_id == kTrackPluginSlot || focus->sc_id == kTrackPluginSlotMenu)) {
    SampleInfo* t = GetTrackByIndex(project, focus->sc_track);
    // The focus can rest on an empty slot or name a track that is not found; neither removes
    // anything.
    if (t == nullptr || GetTrackSlotEffectName(t, focus->sc_column).empty()) return 0;
    const int removed = TrackSlotEffectOperation(project, t, focus->sc_column, kSlotOpRemove);
    (void)RefreshStripControls(project);
    return removed;
  }
  if (focus == nullptr || (focus->sc_id != kMasterPluginSlot && focus->sc_id != kMasterPluginSlotMenu)) return 0;
  const int slot = focus->sc_column;
  if (GetMasterSlotEffectName(project, slot).empty()) return 0;
  const int removed = MasterSlotEffectOperation(project, slot, kSlotOpRemove);
  (void)RefreshMasterPluginControls(project);
  return removed;
}

void SetMasterPluginsSwitch(ProjektInfo* project, bool on) {
  if (!project) return;
  // With no plug-ins the requested value is ignored: even switching off sets the flag, and it
  // stays set when the menu is cancelled.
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
