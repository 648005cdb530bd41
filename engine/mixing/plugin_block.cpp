/*
 * Forwards plug-in work to the functions a host has installed, and does nothing, or answers false
 * or null, where an entry is missing. Each wrapper loads its pointer once into a local and tests
 * and calls that copy, so a change in between cannot turn a checked pointer into null. Beside this
 * it manages the scratch block of each mixing unit, which is grown during preparation and only
 * looked up while mixing, and keeps the position of the current block for the host to read.
 */
#include "engine/mixing/plugin_block.h"

#include <atomic>
#include <memory>
#include <new>

#include "engine/core/lists.h"
#include "engine/core/records.h"
#include "engine/services/mix_state.h"

namespace rx {

namespace {

std::atomic<bool (*)(void*, void*, int32_t, bool)> g_processSlot{nullptr};
std::atomic<bool (*)(void*, void*, int32_t, uint32_t)> g_processSlotTable{nullptr};
std::atomic<void (*)(void*)> g_resetSlot{nullptr};
std::atomic<void (*)(void*)> g_resetSlotTable{nullptr};
std::atomic<void (*)(const void*, std::string*)> g_appendShortNames{nullptr};
std::atomic<void (*)(void*, int, uint32_t)> g_releaseSlotTable{nullptr};
std::atomic<void* (*)(const void*)> g_duplicateSlotTable{nullptr};
std::atomic<void (*)(void**)> g_ownerLetsGo{nullptr};
std::atomic<void (*)(bool)> g_playStateChanged{nullptr};
std::atomic<void (*)(void*, int)> g_destroySlot{nullptr};
std::atomic<void* (*)(const void*, const ProjektInfo*)> g_duplicateSlot{nullptr};

// Written and read on the mixing thread; atomics only so that a host on
// another thread never reads a torn word.
std::atomic<int64_t> g_position{0};
std::atomic<int32_t> g_frames{0};
std::atomic<int64_t> g_previousEnd{0};

}  // namespace

// Succeeds without allocating when the block is already large enough, which includes requests of 0
// or fewer bytes.
bool ReserveScratchBuffer(PluginScratch* scratch, int64_t bytes) {
  if (scratch == nullptr) return false;
  if (bytes <= scratch->bytes_) return true;
  // Rounds up to whole floats: 10 bytes give (10 + 3) / 4 = 3 floats, and bytes_ then records 12.
  const auto floats = static_cast<size_t>((bytes + sizeof(float) - 1) / sizeof(float));
  // The new block is zeroed and the old contents are not carried over. The nothrow form lets a
  // failed allocation return false with the old block and size intact.
  std::unique_ptr<float[]> grown(new (std::nothrow) float[floats]());
  if (grown == nullptr) return false;
  // The owner mixes no block now, and its mixing starts only after its
  // preparation has returned (the unit's start hands it over).
  scratch->block_ = std::move(grown);
  scratch->bytes_ = static_cast<int64_t>(floats * sizeof(float));
  return true;
}

void ReleaseScratchBuffer(PluginScratch* scratch) {
  if (scratch == nullptr) return;
  scratch->block_.reset();
  scratch->bytes_ = 0;
}

// Never grows the block: a request beyond the reserved size gets null, so the caller needs a path
// for that. The pointer holds only until the next growth or release of the same scratch.
void* GetScratchBuffer(const PluginScratch* scratch, int64_t bytes) {
  if (scratch == nullptr || bytes <= 0 || bytes > scratch->bytes_) return nullptr;
  return scratch->block_.get();
}

// Stores every entry, null ones too, so a default PluginBlockHost takes an installed host out
// again. The entries are stored one by one, not as a single switch.
void SetPluginBlockHost(const PluginBlockHost& host) {
  g_processSlot.store(host.processSlot);
  g_processSlotTable.store(host.processSlotTable);
  g_resetSlot.store(host.resetSlot);
  g_resetSlotTable.store(host.resetSlotTable);
  g_appendShortNames.store(host.appendShortNames);
  g_releaseSlotTable.store(host.releaseSlotTable);
  g_duplicateSlotTable.store(host.duplicateSlotTable);
  g_ownerLetsGo.store(host.ownerLetsGo);
  g_playStateChanged.store(host.playStateChanged);
  g_destroySlot.store(host.destroySlot);
  g_duplicateSlot.store(host.duplicateSlot);
}

void TellHostOwnerLetsGo(void** owner) {
  auto tell = g_ownerLetsGo.load();
  // Only the address of the field is tested; a field that holds null is still reported.
  if (tell != nullptr && owner != nullptr) tell(owner);
}

void TellHostPlayState(bool playing) {
  auto tell = g_playStateChanged.load();
  if (tell != nullptr) tell(playing);
}

void DestroyPluginSlotThroughHost(void* slot, int mode) {
  auto destroy = g_destroySlot.load();
  if (destroy != nullptr && slot != nullptr) destroy(slot, mode);
}

void* DuplicatePluginSlotThroughHost(const void* slot, const ProjektInfo* project) {
  auto duplicate = g_duplicateSlot.load();
  return duplicate != nullptr && slot != nullptr ? duplicate(slot, project) : nullptr;
}

void ReleasePluginSlotTable(void* table, int slot, uint32_t options) {
  auto release = g_releaseSlotTable.load();
  if (release != nullptr && table != nullptr) release(table, slot, options);
}

void* DuplicateSlotTableThroughHost(const void* table) {
  auto duplicate = g_duplicateSlotTable.load();
  return duplicate != nullptr && table != nullptr ? duplicate(table) : nullptr;
}

void AppendPluginShortNames(const void* table, std::string* text) {
  auto append = g_appendShortNames.load();
  if (append != nullptr && table != nullptr && text != nullptr) append(table, text);
}

// Slot objects and slot tables are reset through separate host entries, so a host that supplies
// just one of them still gets its part.
void PreparePluginsForOffline(ProjektInfo* project) {
  if (project == nullptr) return;
  auto resetSlot = g_resetSlot.load();
  auto resetTable = g_resetSlotTable.load();
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t != nullptr; t = ListNextAs(t)) {
    const TrackMixSettings& m = t->si_MixSettings;
    if (resetSlot != nullptr) {
      if (m.pluginPre != nullptr) resetSlot(m.pluginPre);
      if (m.pluginPost != nullptr) resetSlot(m.pluginPost);
    }
    if (resetTable != nullptr && m.dxChain != nullptr) resetTable(m.dxChain);
  }
  // Only a master the project already has: preparing makes none.
  const MasterMixState* master = GetMasterMixState(project, false);
  if (master == nullptr) return;
  if (resetSlot != nullptr) {
    if (master->pluginPre != nullptr) resetSlot(master->pluginPre);
    if (master->pluginPost != nullptr) resetSlot(master->pluginPost);
  }
  if (resetTable != nullptr && master->dxChain != nullptr) resetTable(master->dxChain);
}

int SetPluginBlockPosition(int64_t position, int32_t frames, int64_t previousEnd) {
  // An explicit end replaces only the stored previous end; position and frames are ignored in this
  // case.
  if (previousEnd >= 0) {
    g_previousEnd.store(previousEnd);
    return 1;
  }
  // Has to come before the two stores below, as it reads the outgoing block. After a block at 1000
  // of 512 frames, a call with position 5000 stores 1512 as the previous end; the difference from
  // 5000 shows a jump, while 1512 as the new position would mean continuous play.
  g_previousEnd.store(g_position.load() + g_frames.load());
  g_position.store(position);
  g_frames.store(frames);
  return 1;
}

// Three separate loads: each value is whole, but the three belong to one block only when no
// SetPluginBlockPosition runs in between, as on the mixing thread.
PluginBlockPosition GetPluginBlockPosition() {
  PluginBlockPosition p;
  p.position = g_position.load();
  p.frames = g_frames.load();
  p.previousEnd = g_previousEnd.load();
  return p;
}

bool ProcessPluginSlot(void* block, int32_t bytes, void* slot, bool isFloat) {
  auto run = g_processSlot.load();
  // The host's answer is passed on only if it was called; an empty block or a missing slot counts
  // as unchanged. The size here is in bytes, whereas the table call below takes frames.
  return run != nullptr && slot != nullptr && block != nullptr && bytes > 0 && run(slot, block, bytes, isFloat);
}

bool ProcessPluginSlotTable(void* table, void* block, int32_t frames, uint32_t flags) {
  auto run = g_processSlotTable.load();
  return run != nullptr && table != nullptr && block != nullptr && frames > 0 && run(table, block, frames, flags);
}

}  // namespace rx
