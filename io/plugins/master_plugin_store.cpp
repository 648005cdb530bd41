#include "io/plugins/master_plugin_store.h"

#include <algorithm>
#include <utility>

#include "engine/core/locks.h"
#include "engine/core/play_lock_within.h"
#include "engine/mixing/plugin_release.h"
#include "engine/projectfile/master_plugin_hooks.h"
#include "engine/services/mix_state.h"
#include "io/plugins/owner_plugin_slots.h"
#include "io/plugins/plugin_chunks.h"
#include "io/plugins/plugin_slot_table.h"

namespace rx {

namespace {

bool IsVstChunk(const std::string& chunk) { return chunk.size() >= 8 && chunk.compare(0, 4, "vstx") == 0; }

}  // namespace

void TakeStoredMasterPlugins(ProjektInfo* project, MasterMixState* state, const std::string& path) {
  if (state == nullptr) return;
  const bool stored = std::any_of(state->pluginChunks.begin(), state->pluginChunks.end(), IsVstChunk);
  if (!stored && state->dxChain == nullptr) {
    // Nothing to take and nothing to let go of: no wait for the play lock.
    state->missingVstChunks.clear();
    return;
  }
  void* gone = nullptr;
  {
    const PlayLockWithin lock(kPlugInWaitMs);
    if (!lock.Held()) {
      // A plug-in hung in its processing keeps the lock: the master plays
      // on with the table it has, and the stored states stay, so that a
      // save writes them back instead of losing them.
      TellPlugInsDoNotAnswer("the master's plug-ins were not taken from\n" + path);
      return;
    }
    gone = std::exchange(state->dxChain, nullptr);
  }
  std::vector<std::string> vst, kept;
  for (std::string& chunk : state->pluginChunks) (IsVstChunk(chunk) ? vst : kept).push_back(std::move(chunk));
  state->pluginChunks = std::move(kept);
  ReleaseOwnedSlotTable(&gone, 14);
  state->missingVstChunks.clear();
  if (LoadVstChunksIntoSlots(path.c_str(), vst, &state->dxChain, &state->missingVstChunks) > 0)
    (void)EnsureMasterPluginWrapper(project);
}

std::vector<std::string> MasterPluginChunksToWrite(const MasterMixState& state) {
  return PluginChunksToWrite(&state.pluginChunks, state.dxChain, &state.missingVstChunks);
}

std::vector<std::string> TakeStoredSlotPlugins(const std::vector<std::string>& chunks, const std::string& path,
                                               void** table) {
  std::vector<std::string> notMade;
  if (table == nullptr) return chunks;
  // A table the owner had gives way to the file's, as the master's does.
  if (*table != nullptr) ReleaseOwnedSlotTable(table, 14);
  (void)LoadVstChunksIntoSlots(path.c_str(), chunks, table, &notMade);
  return notMade;
}

std::vector<std::string> SlotPluginChunksToWrite(const void* table) {
  return VstSlotTableChunks(static_cast<const PluginSlotTable*>(table));
}

std::vector<const void*> SlotLivePlugins(const void* table) {
  std::vector<const void*> live;
  if (const auto* t = static_cast<const PluginSlotTable*>(table))
    for (const VSTPlugin* plugin : t->slots)
      if (plugin != nullptr) live.push_back(plugin);
  return live;
}

std::vector<const void*> MasterLivePlugins(const MasterMixState& state) { return SlotLivePlugins(state.dxChain); }

void InstallMasterPluginStore() {
  MasterPluginHooks& hooks = GetMasterPluginHooks();
  hooks.takeStored = &TakeStoredMasterPlugins;
  hooks.chunksToWrite = &MasterPluginChunksToWrite;
  hooks.takeSlotStored = &TakeStoredSlotPlugins;
  hooks.slotChunksToWrite = &SlotPluginChunksToWrite;
  hooks.livePlugins = &MasterLivePlugins;
  hooks.slotLivePlugins = &SlotLivePlugins;
}

}  // namespace rx
