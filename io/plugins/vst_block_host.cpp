/*
 * Connects the slot tables and filter graphs to the hooks of the mix and the project model, and
 * gives plug-ins a view of the mixer project. InstallVstPluginHost registers everything; after
 * that the hooks turn the untyped table and plug-in pointers back into their types and pass the
 * work to the slot-table functions.
 */
#include "io/plugins/vst_block_host.h"

#include "effects/framework/fill_context.h"
#include "engine/core/records.h"
#include "engine/mixing/object_placement.h"
#include "engine/mixing/plugin_block.h"
#include "engine/project/project_io.h"
#include "engine/services/project_engine.h"
#include "io/plugins/filter_graph_slots.h"
#include "io/plugins/master_plugin_store.h"
#include "io/plugins/plugin_chain_editor.h"
#include "io/plugins/plugin_slot_processing.h"
#include "io/plugins/plugin_slot_table.h"
#include "io/plugins/scratch_channel_buffers.h"
#include "io/vst/vst_host_environment.h"
#include "io/vst/vst_plugin.h"
#include "io/vst/vst_plugin_list.h"
#include "io/vst/vst_time_info.h"

namespace rx {

namespace {

// Without a mixer project the result is 0, as for the tempo and both parts of the time signature,
// so those who ask must expect it.
int32_t MixerRate() {
  const ProjektInfo* p = GetMixerProjekt();
  return p ? p->pi_Rate : 0;
}

double MixerTempo() {
  const ProjektInfo* p = GetMixerProjekt();
  return p ? p->pi_Tempo : 0.0;
}

void MixerTimeSignature(int32_t* numerator, int32_t* denominator) {
  const ProjektInfo* p = GetMixerProjekt();
  *numerator = p ? p->pi_TimeSigNum : 0;
  *denominator = p ? p->pi_TimeSigDen : 0;
}

bool TransportRunning() { return IsPlaybackRunning(); }

}  // namespace

bool RunVstSlotTableHook(void* table, void* block, int32_t frames, uint32_t flags) {
  const PluginBlockPosition position = GetPluginBlockPosition();
  // Set before the chain runs, so a plug-in that asks for the time while processing gets the
  // position of this block.
  SetVstTimeInfoPosition(position.position, position.frames, -1);
  auto* slots = static_cast<PluginSlotTable*>(table);
  return ProcessPluginSlotTable(&slots, block, frames, flags);
}

void ResetVstSlotTableHook(void* table) {
  // Switched off now, each plug-in is switched on again by its first block,
  // which starts it afresh and silences its latency again.
  SuspendSlotTable(static_cast<PluginSlotTable*>(table), true, false);
}

void AppendVstSlotLabelHook(const void* table, std::string* text) {
  GetVstSlotLabel(static_cast<const PluginSlotTable*>(table), text);
}

void ReleaseVstSlotTableHook(void* table, int slot, uint32_t options) {
  auto* slots = static_cast<PluginSlotTable*>(table);
  (void)RemovePluginFromSlotTable(&slots, slot, options);
}

void* DuplicateVstSlotTableHook(const void* table) {
  PluginSlotTable* copy = nullptr;
  // Without kCloneSpecialToo the special plug-ins are skipped. A successful clone that placed
  // nothing leaves copy null, so null reaches the caller in that case too. Otherwise the new table
  // belongs to the caller.
  if (CloneSlotTable(&copy, static_cast<const PluginSlotTable*>(table), kCloneLoaded, GetVstPluginList()) == 0)
    return nullptr;
  return copy;
}

// With options 0 a plug-in that others still hold is also switched off and its editor closed, not
// just counted down.
void ReleaseVstPluginHook(void* plugin) { ReleaseVstPlugin(static_cast<VSTPlugin*>(plugin), 0); }

void InstallVstPluginHost() {
  PluginBlockHost host;
  host.processSlotTable = &RunVstSlotTableHook;
  host.resetSlotTable = &ResetVstSlotTableHook;
  host.appendShortNames = &AppendVstSlotLabelHook;
  host.releaseSlotTable = &ReleaseVstSlotTableHook;
  host.duplicateSlotTable = &DuplicateVstSlotTableHook;
  host.ownerLetsGo = &ClosePluginChainEditorOf;
  host.playStateChanged = [](bool playing) { playing ? StartLiveGraphsForPlay() : StopLiveGraphs(); };
  host.processSlot = &RunSlotFilterGraph;
  host.destroySlot = &DestroyReleasedFilterGraph;
  host.duplicateSlot = &DuplicateSlotFilterGraph;
  host.resetSlot = &ResetSlotFilterGraph;
  SetPluginBlockHost(host);
  ObjectPluginHost objects;
  objects.runDirectX = &RunObjectFilterGraph;
  SetObjectPluginHost(objects);
  SetPluginInstanceReleaser(&ReleaseVstPluginHook);
  InstallMasterPluginStore();
  VstHostEnvironment environment;
  // These are functions rather than values: each call looks up the mixer project again, so a
  // change of project or tempo shows at the next query.
  environment.sampleRate = &MixerRate;
  environment.tempo = &MixerTempo;
  environment.timeSignature = &MixerTimeSignature;
  environment.transportRunning = &TransportRunning;
  SetVstHostEnvironment(environment);
  (void)ReserveScratchChannelBuffers(GetPlayBufferSize(), 2);
}

}  // namespace rx
