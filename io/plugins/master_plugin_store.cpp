#include "io/plugins/master_plugin_store.h"

#include <utility>

#include "engine/core/locks.h"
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
  std::vector<std::string> vst, kept;
  for (std::string& chunk : state->pluginChunks) (IsVstChunk(chunk) ? vst : kept).push_back(std::move(chunk));
  state->pluginChunks = std::move(kept);
  void* gone = nullptr;
  {
    PlayLock lock;
    gone = std::exchange(state->dxChain, nullptr);
  }
  ReleaseOwnedSlotTable(&gone, 14);
  state->missingVstChunks.clear();
  if (LoadVstChunksIntoSlots(path.c_str(), vst, &state->dxChain, &state->missingVstChunks) > 0)
    (void)EnsureMasterPluginWrapper(project);
}

std::vector<std::string> MasterPluginChunksToWrite(const MasterMixState& state) {
  return PluginChunksToWrite(&state.pluginChunks, state.dxChain, &state.missingVstChunks);
}

void InstallMasterPluginStore() {
  MasterPluginHooks& hooks = GetMasterPluginHooks();
  hooks.takeStored = &TakeStoredMasterPlugins;
  hooks.chunksToWrite = &MasterPluginChunksToWrite;
}

}  // namespace rx
