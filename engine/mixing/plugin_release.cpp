#include "engine/mixing/plugin_release.h"

#include <utility>

#include <cstdint>
#include <vector>

#include "engine/core/locks.h"
#include "engine/core/play_lock_within.h"
#include "engine/mixing/plugin_block.h"
#include "engine/services/mix_records.h"

namespace rx {

namespace {

struct ParkedTable {
  void* table;
  uint32_t options;
};

// Tables taken from their owners while a plug-in hung in its processing
// kept the play lock: the hung block may still be running one of them, so
// they are released only once the lock is had again.
std::vector<ParkedTable>& Parked() {
  static auto* parked = new std::vector<ParkedTable>;
  return *parked;
}

// Under the play lock.
void ReleaseParkedTables() {
  std::vector<ParkedTable> gone;
  gone.swap(Parked());
  for (const ParkedTable& p : gone) ReleasePluginSlotTable(p.table, -1, p.options);
}

}  // namespace

// The slot tables are the plug-in host's: it releases their plug-ins.
// No filter graph is ever made here (there is no filter-graph host).
void ReleaseOwnedSlotTable(void** owner, uint32_t options) {
  if (owner == nullptr) return;
  TellHostOwnerLetsGo(owner);
  if (*owner == nullptr) return;
  if (!LockOrderAllows(ProgramLock::kPlayLock)) {
    ReleasePluginSlotTable(std::exchange(*owner, nullptr), -1, options);
    return;
  }
  const PlayLockWithin betweenBlocks(kPlugInWaitMs);
  if (!betweenBlocks.Held()) {
    // A plug-in hung in its processing keeps the lock: the owner lets go of
    // its table all the same (a project closes, the program ends), and the
    // table waits, unreleased, for the lock. The field is only ever read
    // under the lock, so the hung block finds either table whole.
    Parked().push_back({std::exchange(*owner, nullptr), options});
    return;
  }
  ReleaseParkedTables();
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
