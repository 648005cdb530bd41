/*
 * Gives a channel strip its column of plug-in slots, each a slot button with a menu button beside
 * it, and carries out the clicks and drags on them. The callbacks receive a track index and a slot
 * column, find the track again from the index, and go through the public press, right-click and
 * menu functions, which end by refreshing the strip. A press also notes in g_switched which filled
 * slot it switched, because a drag starts with a press and the drop has to undo that switch before
 * it copies the plug-in.
 */
#include "io/mixer/strip_plugin_slots.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/core/records.h"
#include "engine/mixing/track_mix.h"
#include "engine/services/strings.h"
#include "io/mixer/channel_strip.h"
#include "io/mixer/mixer_hooks.h"
#include "io/mixer/plugin_slot_buttons.h"
#include "io/mixer/project_mixer.h"
#include "io/plugins/owner_plugin_slots.h"
#include "io/plugins/plugin_chain_editor.h"
#include "io/sctrl/mixer_layout.h"
#include "io/sctrl/sctrl_control.h"

namespace rx {

namespace {

constexpr uint32_t kPluginsOn = 0x800;
constexpr int kPluginsButton = 303;

// Caps the slots built and also sets how many columns a refresh walks, so both have to use this
// constant.
constexpr int kMostSlots = 8;
// A layout asking for 12 slots gets 8, and a negative count gives none.
int SlotCount() { return std::clamp(GetMixerLayout().visible_track_slots, 0, kMostSlots); }


PluginSlotList TrackList(ProjektInfo* project, SampleInfo* t) {
  // Both functions hold the bare track pointer, so the list must not be kept longer than the
  // track.
  return PluginSlotList{[t](int n) { return GetTrackSlotEffectName(t, n); },
                        [project, t](int n) { return TrackSlotEffectOperation(project, t, n, kSlotOpQuery) != 0; }};
}

void Refresh(ProjektInfo* project, int track) {
  ProjectMixer* m = GetProjectMixer(project);
  SampleInfo* t = GetTrackByIndex(project, track);
  if (m && t && size_t(track) < m->strips.size())
    (void)RefreshStripPluginSlots(project, m->strips[size_t(track)].get(), track, t);
}

// The slot whose press last switched its plug-in (a drag from it takes
// that back).
struct PressedSlot {
  const SampleInfo* track = nullptr;
  // With no track and column -1 the record matches no slot, which is its state when nothing is to
  // be taken back.
  int column = -1;
};
PressedSlot g_switched;

void SlotPressed(SctrlControl*, ProjektInfo* project, int track, int column, float) {
  SampleInfo* t = MixerStripTrack(project, track);
  // Noted before the press acts on the slot. Pressing an empty slot switches nothing, so it clears
  // the record and a later drop finds nothing to undo.
  g_switched = t && !GetTrackSlotEffectName(t, column).empty() ? PressedSlot{t, column} : PressedSlot{};
  PressTrackPluginSlot(project, track, column);
}
void SlotRightClicked(SctrlControl*, ProjektInfo* project, int track, int column, float) {
  RightClickTrackPluginSlot(project, track, column);
}
void MenuPressed(SctrlControl*, ProjektInfo* project, int track, int column, float) {
  ShowTrackSlotInsertMenu(project, track, column);
}

// A filled slot dragged onto a slot or a slot's menu button of a strip
// copies its plug-in onto that track.
void SlotDropped(SctrlControl* c, ProjektInfo* project, int track, int column, float) {
  ProjectMixer* m = GetProjectMixer(project);
  SampleInfo* from = MixerStripTrack(project, track);
  SctrlControl* onto = m ? m->window.sw_hot : nullptr;
  if (!from || !c || !onto || onto == c || GetTrackSlotEffectName(from, column).empty()) return;
  // The press that began the drag bypassed or resumed the plug-in: a drag
  // is no press, so that goes back, wherever it ends.
  if (g_switched.track == from && g_switched.column == column) {
    (void)TrackSlotEffectOperation(project, from, column, kSlotOpBypass);
    Refresh(project, track);
  }
  // Forgotten once used, or a second drop from the same slot would switch the plug-in again.
  g_switched = PressedSlot{};
  if (onto->sc_id != kTrackPluginSlot && onto->sc_id != kTrackPluginSlotMenu) return;
  // Only the track is taken from the target. Its column is not passed to the copy, so the slot
  // dropped on does not decide where the plug-in lands.
  SampleInfo* to = MixerStripTrack(project, onto->sc_track);
  if (!to) return;
  if (CopyTrackSlotPlugin(project, from, column, to) != 0) UpdateTrackFxIndicator(project, to);
}

}  // namespace

void BuildStripPluginSlots(ProjektInfo*, SctrlGroup* strip, int index) {
  if (!strip) return;
  for (int column = 0; column < SlotCount(); ++column) {
    if (SctrlControl* slot = SctrlCreateControl(strip, SCTRL_BUTTON, -100, -100, 10, 10)) {
      SctrlSetId(slot, kTrackPluginSlot, index, column);
      slot->sc_group = 2;
      slot->sc_on_change = SlotPressed;
      slot->sc_on_context = SlotRightClicked;
      slot->sc_on_drop = SlotDropped;
    }
    // Created and checked apart from the slot button, so either can exist without the other. Left
    // and right click both open the insert menu.
    if (SctrlControl* menu = SctrlCreateControl(strip, SCTRL_BUTTON, -100, -100, 10, 10)) {
      SctrlSetId(menu, kTrackPluginSlotMenu, index, column);
      menu->sc_group = 2;
      menu->sc_on_change = MenuPressed;
      menu->sc_on_context = MenuPressed;
      if (SctrlButton* b = SctrlAsButton(menu)) b->sc_button_style |= SCTRL_BUTTON_MOMENTARY;
    }
  }
}

int RefreshStripPluginSlots(ProjektInfo* project, SctrlGroup* strip, int index, SampleInfo* t) {
  if (!strip || !t) return 0;
  // The slots the strip was built with, whatever the layout says now.
  int changed = RefreshPluginSlotButtons(strip, kTrackPluginSlot, index, kMostSlots, TrackList(project, t));
  if (SctrlControl* b = SctrlFindControl(strip, kPluginsButton, index, 0)) {
    // This lamp shows the track's overall plug-in flag; the state of the single slots is handled
    // by RefreshPluginSlotButtons above.
    const int lit = (t->si_MixSettings.flags & kPluginsOn) ? 1 : 0;
    if (b->sc_variant != lit) {
      b->sc_variant = lit;
      SctrlInvalidate(b);
      ++changed;
    }
  }
  return changed;
}

// On a filled slot each press sends the same bypass operation, which turns the plug-in off and on
// in turn; SlotDropped relies on this to undo a press.
void PressTrackPluginSlot(ProjektInfo* project, int track, int slot) {
  SampleInfo* t = MixerStripTrack(project, track);
  if (!t || slot < 0) return;
  if (GetTrackSlotEffectName(t, slot).empty()) {
    ShowTrackSlotInsertMenu(project, track, slot);
    return;
  }
  (void)TrackSlotEffectOperation(project, t, slot, kSlotOpBypass);
  Refresh(project, track);
}

void RightClickTrackPluginSlot(ProjektInfo* project, int track, int slot) {
  SampleInfo* t = MixerStripTrack(project, track);
  if (!t || slot < 0) return;
  if (GetTrackSlotEffectName(t, slot).empty()) {
    // An empty slot opens the track's chain editor.
    char place[400];
    // The index counts from 0 and the title from 1: index 2 with the name Bass reads Track 3
    // "Bass" when the default word is used. A long name is cut to fit the buffer.
    std::snprintf(place, sizeof place, " - %s %d  \"%s\"", ResString(1088, "Track").c_str(), track + 1,
                  t->si_TrackName);
    // The change callback below keeps this address, so the track's record has to stay in place for
    // as long as the editor can call it.
    TrackMixSettings* m = &t->si_MixSettings;
    // Beside the console: the editor closes when the track goes.
    (void)OpenPluginChainEditor(reinterpret_cast<PluginSlotTable**>(&m->dxChain), true,
                                std::string("Plug-ins") + place, place, [m, project, track] {
                                  // A changed chain is heard: the track's plug-ins come on.
                                  m->flags |= kPluginsOn;
                                  (void)MarkMixModified(project);
                                  Refresh(project, track);
                                });
    Refresh(project, track);
    return;
  }
  (void)TrackSlotEffectOperation(project, t, slot, kSlotOpOpen);
  // The open operation may leave the slot looking different, so the buttons are brought up to date
  // at once.
  Refresh(project, track);
}

void ShowTrackSlotInsertMenu(ProjektInfo* project, int track, int slot) {
  SampleInfo* t = MixerStripTrack(project, track);
  ProjectMixer* m = GetProjectMixer(project);
  // The strip is needed as well as the track, since the menu is given the strip and its two button
  // ids.
  if (!t || !m || slot < 0 || size_t(track) >= m->strips.size()) return;
  const unsigned command = ShowPluginSlotMenu(m, m->strips[size_t(track)].get(), kTrackPluginSlotMenu,
                                              kTrackPluginSlot, track, slot, kTrackSlotInsertMenuType,
                                              GetTrackSlotEffectName(t, slot));
  // Command 0 means nothing was chosen and inserts nothing; the refresh after it runs either way.
  if (command != 0) (void)InsertPluginByCommand(project, t, nullptr, command, slot);
  Refresh(project, track);
}

}  // namespace rx
