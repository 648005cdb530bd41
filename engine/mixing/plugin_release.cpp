#include "engine/mixing/plugin_release.h"

#include <utility>

#include "engine/core/locks.h"
#include "engine/mixing/plugin_block.h"
#include "engine/services/mix_records.h"

namespace rx {

// The slot tables are the plug-in host's: it releases their plug-ins.
// No filter graph is ever made here (there is no filter-graph host).
void ReleaseOwnedSlotTable(void** owner, uint32_t options) {
  if (owner == nullptr || *owner == nullptr) return;
  const PlayLock betweenBlocks(LockOrderAllows(ProgramLock::kPlayLock) ? 1 : 0);
  ReleasePluginSlotTable(std::exchange(*owner, nullptr), -1, options);
}

void DestroyFilterGraph(void* /*filterGraph*/, int /*mode*/) {}

int ProcessObjectFilterGraph(PlayListEntry* object, uint8_t* block, int32_t bytes, void* filterGraph) {
  if (object == nullptr || block == nullptr || filterGraph == nullptr || bytes < 0) return -1;
  return bytes;
}

void ReleaseTrackPluginSlots(TrackMixSettings* tms, uint32_t /*flags*/) {
  if (tms == nullptr) return;
  tms->pluginPre = nullptr;
  tms->pluginPost = nullptr;
}

void* DuplicateTrackPluginSlot(const void* /*slot*/) { return nullptr; }

// The plug-ins are the host's: it makes the copies.
void* DuplicatePluginSlotTable(const void* slotTable) { return DuplicateSlotTableThroughHost(slotTable); }

}  // namespace rx
