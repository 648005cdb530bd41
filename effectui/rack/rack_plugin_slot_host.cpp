/*
 * Fills the rack's table of plug-in callbacks, so that the strips reach the plug-ins through
 * function pointers alone. The callbacks capture nothing: project, object and slot come in with
 * each call, and a null object means the master. Results the table has no place for are dropped on
 * purpose with a void cast.
 */
#include "effectui/rack/rack_plugin_slot_host.h"

#include <string>

#include "effectui/rack/audio_fx_page.h"
#include "effectui/rack/insert_slot_strips.h"
#include "engine/core/records.h"
#include "engine/playback/transport.h"
#include "engine/project/project_shell.h"
#include "io/plugins/owner_plugin_slots.h"
#include "io/plugins/plugin_host_start.h"
#include "io/plugins/plugin_insert_menu.h"
#include "io/vst/vst_plugin.h"
#include "io/vst/vst_plugin_list.h"

namespace rx {

namespace {

// The playback stop a change of the plug-ins in the mix asks for.
constexpr uint32_t kStopForPluginChange = 17;

// With an object its own slots are asked and the project is not used; without one the project
// leads to the master's slots.
VSTPlugin* SlotPlugin(ProjektInfo* project, PlayListEntry* object, int slot) {
  return object != nullptr ? ObjectSlotPlugin(object, slot) : MasterSlotPlugin(project, slot);
}

int Operation(ProjektInfo* project, PlayListEntry* object, int slot, int op) {
  return object != nullptr ? ObjectSlotEffectOperation(project, object, slot, op)
                           : MasterSlotEffectOperation(project, slot, op);
}

}  // namespace

void InstallRackPluginSlotHost() {
  PluginSlotHost& h = GetPluginSlotHost();
  h.ensurePluginList = [] {
    VstPluginList& list = GetVstPluginList();
    // The list is built on first demand only, since later calls find it built.
    if (!list.IsBuilt()) (void)list.Build(ProgramVstPluginFolders());
  };
  h.scopeHasPlugins = [](ProjektInfo* project, PlayListEntry* object) {
    // Slot 0 answers for the whole scope, which relies on slots being filled from the front.
    return SlotPlugin(project, object, 0) != nullptr;
  };
  h.slotState = [](ProjektInfo* project, PlayListEntry* object, int slot) {
    PluginSlotState st;
    // An empty slot leaves the state as constructed, so exists must be read before the name or
    // bypass.
    if (const VSTPlugin* p = SlotPlugin(project, object, slot)) {
      st.exists = true;
      st.bypassed = (p->Flags() & kVstPluginBypassed) != 0;
      st.name = p->GetName();
    }
    return st;
  };
  h.toggleSlot = [](ProjektInfo* project, PlayListEntry* object, int slot) {
    (void)Operation(project, object, slot, kSlotOpBypass);
  };
  h.openEditor = [](ProjektInfo* project, PlayListEntry* object, int slot) {
    (void)Operation(project, object, slot, kSlotOpOpen);
  };
  h.chooseFromInsertMenu = [](ProjektInfo*, PlayListEntry*, POINT at, int style, int slot, const std::string& name) {
    return static_cast<UINT>(ShowPluginInsertMenu(::GetActiveWindow(), at.x, at.y, style, slot, name));
  };
  // The track counts only together with an object; for the master it is passed as null.
  h.insertFromMenu = [](ProjektInfo* project, SampleInfo* track, PlayListEntry* object, UINT command, int slot) {
    (void)InsertPluginByCommand(project, object != nullptr ? track : nullptr, object, command, slot);
  };
  h.stopPlayback = [] { (void)StopPlayback(kStopForPluginChange); };
  h.objectHasActiveEffects = [](ProjektInfo* project, PlayListEntry* object) {
    return ObjectHasActiveEffects(project, object);
  };
  h.refreshProjectWindow = [](ProjektInfo* project, int mode) { (void)RefreshProjectWindowOf(project, mode); };
}

}  // namespace rx
