#pragma once
// Record pools: fixed-size records that the engine creates and frees in
// large numbers come from free lists that grow by chunks of 50 entries.
// Chunks stay allocated until the pools are released with the system base.
//
// The pool lists live in the system base (RecordPools below is embedded
// there); the system base registers them with SetActivePools when it is
// created and clears them when it goes. Without active pools the creators
// fail and the free functions behave as when the system base is gone.
#include <cstdint>

#include "engine/core/lists.h"
#include "engine/core/records.h"

namespace rx {

inline constexpr int kPoolChunkEntries = 50;

// One chunk of a pool.
struct PoolInfo {
  ListNode node;
  uint8_t* memory;
  uint8_t* end;
};

// Chunk list and free list of one pool, each with its counter.
struct PoolLists {
  ListHeader chunks;
  int32_t chunkCount;
  ListHeader free;
  int32_t freeCount;
};

struct RecordPools {
  PoolLists be;      // BlockEntry
  PoolLists pl;      // PlayListEntry
  PoolLists upl;     // UndoPlayListEntry
  PoolLists ml;      // MarkerListEntry
  PoolLists rl;      // RubberListEntry
  PoolLists pp[3];   // PeakPositionListEntry pools 0..2
};

// Initialises every list of the pools (empty, counters 0).
void InitRecordPools(RecordPools* pools);
// Frees every chunk of every pool (at exit, with the system base).
void ReleaseRecordPools(RecordPools* pools);
void SetActivePools(RecordPools* pools);
RecordPools* ActivePools();
// The fixed entries that the output queue keeps inside the system base are
// never put into a pool; the system base registers that address range.
void SetPoolExemptRange(const void* begin, const void* end);

// Tests: while refused, no pool grows (a growth fails as when memory ran
// out), so entries come only from what the free lists hold.
void SetPoolGrowthRefused(bool refused);

// Growth (called by the creators only).
PoolInfo* CreateBEPool();
PoolInfo* CreatePLPool();
PoolInfo* CreateUPLPool();
PoolInfo* CreateMLPool();
PoolInfo* CreateRLPool();
PoolInfo* CreatePPPool(int pool);

BlockEntry* CreateBlockEntry();
void FreeBlockEntry(BlockEntry* entry);
// Removes and frees every BlockEntry of a sample's block list.
void FreeBlockList(ListHeader* list, int32_t* counter);

// Kind 0 gives a PlayListEntry, kinds 3 and 4 a MarkerListEntry of that
// kind (returned as the common header); other kinds give null.
PlayListEntry* CreatePlayListEntry(const char* file, int line, int kind);
// For tests of the failure paths: the object pool gives `entries` more
// objects, fails the next request as when it cannot grow, and then gives
// objects again; -1 cancels a planned failure.
void LimitObjectPool(int entries);
// ClearPlayListEntry / FreePlayListEntry flags.
inline constexpr uint32_t kClearPluginOption = 0x1000;  // release option 0x4000E, graph mode 2
inline constexpr uint32_t kClearKeepNode = 0x4000;
inline constexpr uint32_t kClearKeepFields = 0x8000;
void ClearPlayListEntry(PlayListEntry* object, uint32_t flags);
// Drops one reference of any entry kind (dispatches on the kind byte).
void FreePlayListEntry(void* entry, uint32_t flags);
// Removes every entry of an object, range or marker list and frees it; the
// counter, when given, is 0 afterwards.
void FreePlayList(ListHeader* list, int32_t* counter, uint32_t flags);

UndoPlayListEntry* CreateUndoPlayListEntry();
void FreeUndoPlayListEntry(UndoPlayListEntry* entry);

MarkerListEntry* CreateMarkerListEntry();
void FreeMarkerListEntry(MarkerListEntry* entry);
void FreeMarkerListEntryWrap(void* entry);

RubberListEntry* CreateRubberListEntry(const char* file, int line);
void FreeRubberListEntry(RubberListEntry* entry);
// Frees every point of an envelope and resets its two cached point words.
void FreeEnvelopePoints(RubberBand* envelope);

PeakPositionListEntry* CreatePeakPositionListEntry(const char* file, int line, int pool);
void FreePeakPositionListEntry(PeakPositionListEntry* entry, int pool);

}  // namespace rx
