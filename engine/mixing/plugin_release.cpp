#include "engine/mixing/plugin_release.h"

#include <utility>

#include <cstdint>
#include <vector>

#include "effects/framework/fill_context.h"
#include "engine/core/locks.h"
#include "engine/core/play_lock_within.h"
#include "engine/mixing/object_placement.h"
#include "engine/mixing/plugin_block.h"
#include "engine/services/mix_records.h"

namespace rx {

namespace {

// What an owner let go of while a plug-in hung in its processing kept the
// play lock: the hung block may still be running it, so it is released
// only once the lock is had again. A slot table (with its release options)
// or a filter graph (with its mode).
struct Parked {
  void* item;
  uint32_t options;
  bool graph;
};

std::vector<Parked>& ParkedItems() {
  static auto* parked = new std::vector<Parked>;
  return *parked;
}

// Under the play lock.
void ReleaseParked() {
  std::vector<Parked> gone;
  gone.swap(ParkedItems());
  for (const Parked& p : gone) {
    if (p.graph) DestroyFilterGraph(p.item, static_cast<int>(p.options));
    else ReleasePluginSlotTable(p.item, -1, p.options);
  }
}

// Empties the owner's field between blocks and releases what it held. The
// field is only ever read under the lock, so a block finds either the item
// whole or none; a plug-in hung in its processing keeps the lock, and the
// owner lets go all the same (a project closes, the program ends) while the
// item waits, unreleased, for the lock.
void ReleaseBetweenBlocks(void** owner, uint32_t options, bool graph) {
  auto release = [graph, options](void* item) {
    if (graph) DestroyFilterGraph(item, static_cast<int>(options));
    else ReleasePluginSlotTable(item, -1, options);
  };
  if (!LockOrderAllows(ProgramLock::kPlayLock)) {
    release(std::exchange(*owner, nullptr));
    return;
  }
  const PlayLockWithin betweenBlocks(kPlugInWaitMs);
  if (!betweenBlocks.Held()) {
    ParkedItems().push_back({std::exchange(*owner, nullptr), options, graph});
    return;
  }
  ReleaseParked();
  release(std::exchange(*owner, nullptr));
}

}  // namespace

// The slot tables and filter graphs are the plug-in host's: it releases
// their plug-ins.
void ReleaseOwnedSlotTable(void** owner, uint32_t options) {
  if (owner == nullptr) return;
  TellHostOwnerLetsGo(owner);
  if (*owner == nullptr) return;
  ReleaseBetweenBlocks(owner, options, false);
}

void DestroyFilterGraph(void* filterGraph, int mode) { DestroyPluginSlotThroughHost(filterGraph, mode); }

void ReleaseOwnedFilterGraph(void** owner, int mode) {
  if (owner == nullptr || *owner == nullptr) return;
  ReleaseBetweenBlocks(owner, static_cast<uint32_t>(mode), true);
}

int ProcessObjectFilterGraph(PlayListEntry* object, uint8_t* block, int32_t bytes, void* filterGraph) {
  if (object == nullptr || block == nullptr || filterGraph == nullptr || bytes < 0) return -1;
  if (bytes == 0) return 0;
  // Against a chain edit, which changes the graph under the lock; an
  // offline render past the lock in the lock order goes on without it.
  const PlayLock lock(LockOrderAllows(ProgramLock::kPlayLock) ? 1 : 0);
  if (!lock.Enabled() || lock.Held()) (void)RunObjectDirectX(object, block, bytes, ProgramProcessesInFloat());
  return bytes;
}

void ReleaseTrackPluginSlots(TrackMixSettings* tms, uint32_t flags) {
  if (tms == nullptr) return;
  const int mode = (flags & 0x1000) != 0 ? 2 : 1;
  ReleaseOwnedFilterGraph(&tms->pluginPre, mode);
  ReleaseOwnedFilterGraph(&tms->pluginPost, mode);
}

// A track's slot objects are the host's filter chains: it makes the copies.
void* DuplicateTrackPluginSlot(const void* slot, const ProjektInfo* project) {
  return DuplicatePluginSlotThroughHost(slot, project);
}

// The plug-ins are the host's: it makes the copies.
void* DuplicatePluginSlotTable(const void* slotTable) { return DuplicateSlotTableThroughHost(slotTable); }

}  // namespace rx
