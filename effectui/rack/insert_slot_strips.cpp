/*
 * Runs the two plug-in strips for the scope last given to SetScope. Clicks arrive in OnCommand,
 * which turns a button id into a slot and an action, and the actions work through the hooks of the
 * shared PluginSlotHost, testing each hook before use. ShowPluginSlotMenu leaves the slot in
 * pendingSlot_, where InsertPluginFromMenu picks it up for the chosen command. UpdatePluginStrips
 * then rewrites names and checks from the host's answers, so the buttons are a view of the slots
 * and not their state.
 */
#include "effectui/rack/insert_slot_strips.h"

#include "effectui/services/rack_transport.h"
#include "engine/core/lists.h"
#include "engine/core/records.h"
#include "engine/playback/object_positions.h"
#include "engine/services/mix_state.h"
#include "guikit/legacy/skin_controls.h"
#include "platform/base/strings.h"
#include "platform/ui/win/messages.h"

namespace rx {

namespace {

// The two flags have opposite senses: the object's bit silences its plug-ins when set, the
// master's bit lets them run when set.
constexpr uint32_t kObjectPluginsMuted = 0x100;  // ple_Flags1
constexpr uint32_t kMasterPluginsOn = 0x800;     // MasterMixState::flags
constexpr int kNoEffectText = 1158;

bool Exists(const CWnd& w) { return w.GetSafeHwnd() != nullptr; }

std::string NoEffect() {
  return platform::HasStringTableText(kNoEffectText) ? platform::StringTableText(kNoEffectText) : "No effect";
}

int32_t* Preselection(MasterMixState* m, int index) {
  return index == 0 ? &m->suggestedPrePlugin : &m->suggestedPostPlugin;
}

}  // namespace

// The one instance is built on first use with empty hooks. Callers get a reference, so a hook set
// later counts from the next call on.
PluginSlotHost& GetPluginSlotHost() {
  static PluginSlotHost host;
  return host;
}

// With switched and edited both 0, preselection 0 is inserted with options 0 and preselection 1
// with 0xC0000, that is off and without editor. With -1 for both, each gets 0xC0000.
bool InsertPreselectedPlugins(ProjektInfo* project, int switched, int edited) {
  const PluginSlotHost& h = GetPluginSlotHost();
  MasterMixState* m = project ? GetMasterMixState(project, false) : nullptr;
  if (!m || !h.insertBuiltIn) return false;
  bool any = false;
  for (int i = 0; i < 2; ++i) {
    int32_t* chosen = Preselection(m, i);
    if (*chosen == 0) continue;
    uint32_t options = 0;
    if (i != switched) options |= kPreselectedInsertOff;
    if (i != edited) options |= kPreselectedInsertNoEditor;
    // Cleared only on success, so a failed insert keeps its preselection for the next use.
    if (h.insertBuiltIn(project, *chosen, options)) {
      *chosen = 0;
      any = true;
    }
  }
  return any;
}

void PluginStripControls::Create(CWnd* page, const char* section, const CDIB* off, const CDIB* on,
                                 const CDIB* highlight, const POINT* offset) {
  page_ = page;
  static const char* const kKeys[2][3] = {{"DirectXOnOffBtn", "DirectXPresetsBtn", "DirectXEditBtn"},
                                         {"DirectX2OnOffBtn", "DirectX2PresetsBtn", "DirectX2EditBtn"}};
  static const int kIds[2][3] = {{kFirstOnOff, kFirstName, kFirstEdit}, {kSecondOnOff, kSecondName, kSecondEdit}};
  for (int s = 0; s < 2; ++s) {
    JN_UniButton* buttons[3] = {&onOff[s], &name[s], &edit[s]};
    const int flags[3] = {JN_UniButton::kToggle, JN_UniButton::kWindowText | JN_UniButton::kTextRect, 0};
    for (int b = 0; b < 3; ++b) {
      // A button the skin lacks gets no window, which is why the other methods test Exists before
      // they touch one.
      if (!SkinHasControl(section, kKeys[s][b])) continue;
      (void)CreateSkinUniButtonClientRect(buttons[b], kKeys[s][b], kIds[s][b], flags[b], highlight, page, section,
                                          off, on, offset);
    }
    if (Exists(name[s])) name[s].SetFontHeight(12);
  }
}

// On means more than not bypassed: the slot must hold a plug-in and its whole scope must be
// running too.
bool PluginStripControls::SlotOn(int slot) const {
  const PluginSlotHost& h = GetPluginSlotHost();
  if (!scope_.project || !h.slotState) return false;
  const PluginSlotState st = h.slotState(scope_.project, Object(), slot);
  if (!st.exists || st.bypassed) return false;
  if (scope_.objectPage) {
    PlayListEntry* o = Object();
    const bool has = h.scopeHasPlugins && h.scopeHasPlugins(scope_.project, o);
    // On an object page without an object the slot was queried with a null object, so the test of
    // o keeps the answer false.
    return o && has && (o->ple_Flags1 & kObjectPluginsMuted) == 0;
  }
  const MasterMixState* m = GetMasterMixState(scope_.project, false);
  return m && (m->flags & kMasterPluginsOn) != 0;
}

void PluginStripControls::UpdatePluginStrips() {
  const PluginSlotHost& h = GetPluginSlotHost();
  if (!scope_.project) return;
  const MasterMixState* m = scope_.objectPage ? nullptr : GetMasterMixState(scope_.project, false);
  const bool bothPreselected = m && m->suggestedPrePlugin != 0 && m->suggestedPostPlugin != 0;
  bool previousEmpty = true;
  for (int s = 0; s < 2; ++s) {
    const PluginSlotState st = h.slotState ? h.slotState(scope_.project, Object(), s) : PluginSlotState{};
    std::string text = st.name;
    // Taken before text is replaced, so previousEmpty follows what the slots hold, not what they
    // show. With slot 0 filled, an empty slot 1 reads "No effect" even if both preselections are
    // set.
    const bool empty = text.empty();
    // The master's empty slots show the built-in plug-in that the first
    // use will put there.
    if (empty && bothPreselected && previousEmpty && h.builtInName)
      text = h.builtInName(s == 0 ? m->suggestedPrePlugin : m->suggestedPostPlugin);
    if (text.empty()) text = NoEffect();
    previousEmpty = previousEmpty && empty;
    if (Exists(name[s])) name[s].SetText(text.c_str());
    if (Exists(onOff[s])) onOff[s].SetCheck(SlotOn(s) ? 1 : 0);
  }
}

void PluginStripControls::Toggle(int slot, bool wanted) {
  const PluginSlotHost& h = GetPluginSlotHost();
  PlayListEntry* o = Object();
  // Must be read before the toggle, as the project window is refreshed only when this answer
  // changes.
  const bool before = h.objectHasActiveEffects && h.objectHasActiveEffects(scope_.project, o);
  // The hook flips the slot and takes no target state, so it is called only when the slot is not
  // yet as wanted.
  if (wanted != SlotOn(slot) && h.toggleSlot) {
    h.toggleSlot(scope_.project, o, slot);
    if (wanted && o) o->ple_Flags1 &= ~kObjectPluginsMuted;
  }
  UpdatePluginStrips();
  const bool after = h.objectHasActiveEffects && h.objectHasActiveEffects(scope_.project, o);
  if (before != after && h.refreshProjectWindow) h.refreshProjectWindow(scope_.project, 1);
}

void PluginStripControls::OnPluginSlotSwitch(int slot) {
  const PluginSlotHost& h = GetPluginSlotHost();
  if (!scope_.project || slot < 0 || slot > 1) return;
  if (h.ensurePluginList) h.ensurePluginList();
  // Read before UpdatePluginStrips, which sets the check back to the slot's real state, for
  // example after a menu closed without a choice.
  const bool wanted = Exists(onOff[slot]) && onOff[slot].GetCheck() != 0;
  if (h.scopeHasPlugins && h.scopeHasPlugins(scope_.project, Object())) {
    Toggle(slot, wanted);
    return;
  }
  // An object page goes straight to the menu; the master opens it only if no preselected plug-in
  // went in.
  if (wanted && (scope_.objectPage || !InsertPreselectedPlugins(scope_.project, -1, -1))) {
    ShowPluginSlotMenu(0);
  }
  UpdatePluginStrips();
}

void PluginStripControls::ShowPluginSlotMenu(int slot) {
  const PluginSlotHost& h = GetPluginSlotHost();
  if (!scope_.project || slot < 0 || slot > 1) return;
  if (h.ensurePluginList) h.ensurePluginList();
  RECT r{};
  if (Exists(name[slot])) name[slot].GetWindowRect(&r);
  if (h.setMenuKind) h.setMenuKind(scope_.objectPage ? kObjectSlotMenuKind : kMasterSlotMenuKind);
  // Stored before the menu opens, because a choice reaches InsertPluginFromMenu as a bare command
  // without its slot.
  pendingSlot_ = slot;
  const PluginSlotState st = h.slotState ? h.slotState(scope_.project, Object(), slot) : PluginSlotState{};
  const int style = scope_.objectPage ? 16389 : 16386;
  if (h.chooseFromInsertMenu) {
    const UINT command = h.chooseFromInsertMenu(scope_.project, Object(), POINT{r.right, r.bottom}, style, slot, st.name);
    if (command != 0) InsertPluginFromMenu(command);
    return;
  }
  if (h.showInsertMenu) h.showInsertMenu(scope_.project, Object(), POINT{r.right, r.bottom}, style, slot, st.name);
}

void PluginStripControls::EditPluginSlot(int slot) {
  const PluginSlotHost& h = GetPluginSlotHost();
  if (!scope_.project || slot < 0 || slot > 1) return;
  if (h.ensurePluginList) h.ensurePluginList();
  if (h.scopeHasPlugins && h.scopeHasPlugins(scope_.project, Object())) {
    Toggle(slot, true);
    if (h.openEditor) h.openEditor(scope_.project, Object(), slot);
  } else if (scope_.objectPage || !InsertPreselectedPlugins(scope_.project, slot, slot)) {
    ShowPluginSlotMenu(slot);
  }
  UpdatePluginStrips();
}

void PluginStripControls::InsertPluginFromMenu(UINT command) {
  const PluginSlotHost& h = GetPluginSlotHost();
  if (!scope_.project) return;
  if (h.ensurePluginList) h.ensurePluginList();
  if (h.stopPlayback) h.stopPlayback();
  SampleInfo* track = nullptr;
  PlayListEntry* o = Object();
  if (o) {
    int32_t index = -1;
    // For the master, or an object that is not found, track stays null and the host still gets the
    // command.
    if (LocateObjectInProject(scope_.project, o, &index) && index >= 0) {
      int32_t i = 0;
      for (SampleInfo* t = ListFirstAs<SampleInfo>(&scope_.project->pi_Samples); t; t = ListNextAs(t), ++i)
        if (i == index) track = t;
    }
  }
  if (h.insertFromMenu) h.insertFromMenu(scope_.project, track, o, command, pendingSlot_);
  UpdatePluginStrips();
}

bool PluginStripControls::OnCommand(int id, UINT code) {
  int slot = -1, what = -1;
  const int ids[2][3] = {{kFirstOnOff, kFirstName, kFirstEdit}, {kSecondOnOff, kSecondName, kSecondEdit}};
  for (int s = 0; s < 2; ++s)
    for (int b = 0; b < 3; ++b)
      if (ids[s][b] == id) slot = s, what = b;
  if (slot < 0) return false;
  // Other notifications of a strip button count as handled but do nothing.
  if (code != BN_CLICKED) return true;
  if (what == 0) OnPluginSlotSwitch(slot);
  else if (what == 1) ShowPluginSlotMenu(slot);
  else EditPluginSlot(slot);
  return true;
}

}  // namespace rx
