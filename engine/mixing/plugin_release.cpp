#include "engine/mixing/plugin_release.h"

#include "engine/services/mix_records.h"

namespace rx {

// No plug-in host exists yet, so no slot table or filter graph can hold
// anything; the host fills these in when it arrives.
void RemovePluginFromSlotTable(void* /*slotTable*/, int /*slot*/, uint32_t /*options*/) {}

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

void* DuplicatePluginSlotTable(const void* /*slotTable*/) { return nullptr; }

}  // namespace rx
