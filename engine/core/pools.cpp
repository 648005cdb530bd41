/*
 * Hands out fixed-size records from free lists and takes them back, growing a pool by one chunk
 * when its list runs empty. A creator takes the head entry, resets it (a BlockEntry is passed on
 * as it is) and returns it; a free function releases what hangs on the record before the entry
 * goes back on the list. Chunk memory, once listed, is given up only in ReleaseRecordPools. All of
 * this reaches the lists through one atomic pointer, so InitRecordPools must have run before
 * SetActivePools publishes them.
 */
#include "engine/core/pools.h"

#include <atomic>
#include <cstring>

#include "engine/core/failure.h"
#include "engine/core/locks.h"
#include "engine/core/memory.h"
#include "effects/services/object_fx.h"
#include "effects/framework/automation_strips.h"
#include "effects/framework/rack_page.h"
#include "engine/services/mix_state.h"
#include "engine/services/object_mix.h"
#include "engine/mixing/plugin_release.h"
#include "engine/mixing/surround_setup.h"

namespace rx {

namespace {

std::atomic<RecordPools*> activePools{nullptr};
// Half-open address range, begin included and end excluded. A null begin means that no entry is
// exempt.
std::atomic<const uint8_t*> exemptBegin{nullptr};
std::atomic<const uint8_t*> exemptEnd{nullptr};
std::atomic<bool> growthRefused{false};

// Sizes and memory types of one pool, kept together because Grow and FreeChunks must pass the same
// pair for the same block.
struct PoolSpec {
  size_t entrySize;
  MemType infoType;
  MemType chunkType;
  const char* noInfo;     // report when the PoolInfo cannot be had
  const char* noMemory;   // report when the chunk cannot be had (null: position alone)
};

const PoolSpec kBE{sizeof(BlockEntry), mem::kBlockPoolInfo, mem::kBlockPoolMemory,
                   "No memory for poolinfo", "No memory for poolmemory"};
const PoolSpec kPL{sizeof(PlayListEntry), mem::kPoolInfo, mem::kPoolMemory,
                   "No memory for PLPoolInfo ", "No memory for PLPoolMemory "};
const PoolSpec kUPL{sizeof(UndoPlayListEntry), mem::kPoolInfo, mem::kPoolMemory,
                    "No memory for UPLPoolInfo ", "No memory for UPLPoolMemory "};
const PoolSpec kML{sizeof(MarkerListEntry), mem::kPoolInfo, mem::kPoolMemory,
                   "No memory for MLPoolInfo ", "No memory for MLPoolMemory "};
const PoolSpec kRL{sizeof(RubberListEntry), mem::kRubberPoolInfo, mem::kRubberPoolMemory,
                   "No memory for RLPoolInfo ", "No memory for RLPoolMemory "};
const PoolSpec kPP{sizeof(PeakPositionListEntry), mem::kPeakPoolInfo, mem::kPeakPoolMemory,
                   "No memory for PPPoolInfo ", nullptr};

void InitPoolLists(PoolLists* p) {
  ListInitLocked(&p->chunks, &p->chunkCount, kListIndexLists);
  ListInitLocked(&p->free, &p->freeCount, kListIndexLists);
}

// Appends one chunk of 50 entries to the pool's free list, in address order.
// The chunk list takes `chunkIndex`; the free list always takes the lock its
// takers use, so that growth and taking never change it under two locks.
PoolInfo* Grow(PoolLists* pool, const PoolSpec& spec, int chunkIndex, int freeIndex) {
  // Reported with the text of a failed PoolInfo allocation, so callers go through the same path as
  // when memory has run out.
  if (growthRefused.load()) {
    InternalFailure(spec.noInfo, __FILE__, __LINE__, 0);
    return nullptr;
  }
  auto* info = static_cast<PoolInfo*>(
      MyGlobalAllocMemPtr(static_cast<int64_t>(sizeof(PoolInfo)), spec.infoType));
  if (info == nullptr) {
    InternalFailure(spec.noInfo, __FILE__, __LINE__, 0);
    return nullptr;
  }
  const int64_t chunkBytes = static_cast<int64_t>(spec.entrySize) * kPoolChunkEntries;
  auto* memory = static_cast<uint8_t*>(MyGlobalAllocMemPtr(chunkBytes, spec.chunkType));
  if (memory == nullptr) {
    InternalFailure(spec.noMemory ? spec.noMemory : "", __FILE__, __LINE__, 0);
    MyGlobalFreeMemPtr(info, static_cast<int64_t>(sizeof(PoolInfo)), spec.infoType);
    return nullptr;
  }
  info->memory = memory;
  info->end = memory + chunkBytes;
  // The chunk is listed before its entries are offered, so an entry in use belongs to a chunk that
  // FreeChunks can find.
  ListAddTail(&pool->chunks, &info->node, &pool->chunkCount, chunkIndex);
  // One lock spans all 50 additions, and the calls inside pass -1 because it is already held.
  // Takers see the whole chunk or none of it.
  ListLockScope lock(freeIndex);
  for (int i = 0; i < kPoolChunkEntries; ++i) {
    // Entry i starts at memory + i * entrySize, so entry 49 ends exactly at info->end. The cast
    // needs each pooled record to begin with its ListNode.
    ListAddTail(&pool->free, reinterpret_cast<ListNode*>(memory + i * spec.entrySize),
                &pool->freeCount, -1);
  }
  return info;
}

// Walks the chunks without a lock and frees entries still in use along with the free ones. No
// thread may hold or request a record of this pool any more.
void FreeChunks(PoolLists* pool, const PoolSpec& spec) {
  const int64_t chunkBytes = static_cast<int64_t>(spec.entrySize) * kPoolChunkEntries;
  while (ListNode* n = ListRemHead(&pool->chunks, &pool->chunkCount)) {
    auto* info = reinterpret_cast<PoolInfo*>(n);
    MyGlobalFreeMemPtr(info->memory, chunkBytes, spec.chunkType);
    MyGlobalFreeMemPtr(info, static_cast<int64_t>(sizeof(PoolInfo)), spec.infoType);
  }
  // The free list's links ran through the chunks just freed, so it is reset rather than emptied
  // node by node.
  ListInit(&pool->free, &pool->freeCount);
}

// Takes an entry from the head of the free list, growing the pool whenever
// the list is found empty. Other threads may take the entries a growth adds
// before this one gets to them, so the take is retried until it succeeds or a
// growth fails: a bounded number of rounds would fail a caller on a busy
// machine while memory is still to be had.
ListNode* Take(PoolLists* pool, PoolInfo* (*grow)(), int takeIndex, bool& growthFailed) {
  growthFailed = false;
  for (;;) {
    if (ListNode* n = ListRemHeadLocked(&pool->free, &pool->freeCount, takeIndex)) return n;
    // The returned chunk serves only as a success sign: its entries are on the shared list by now,
    // and the next round competes for them like any other thread.
    if (grow() == nullptr) {
      growthFailed = true;
      return nullptr;
    }
  }
}

bool IsExempt(const void* entry) {
  const auto* p = static_cast<const uint8_t*>(entry);
  const uint8_t* b = exemptBegin.load();
  const uint8_t* e = exemptEnd.load();
  return b != nullptr && p >= b && p < e;
}

// Gives a recycled or new entry its starting state: zero everywhere, then the fields whose neutral
// value is not zero. The caller becomes the holder of the first reference.
void PrepareObject(PlayListEntry* object) {
  std::memset(static_cast<void*>(object), 0, sizeof *object);
  object->ple_Kind = kEntryObject;
  object->ple_RefCount = 1;
  object->ple_Colour = 0xFFFFFF;
  object->ple_Gain = 0xFFFF;
  object->ple_RangeLow = -30000;
  object->ple_RangeHigh = 30000;
  object->ple_Tag = -1;
  object->ple_Stretch = 1.0f;
  object->ple_State = 8;
  ListInit(&object->ple_Envelopes, &object->ple_EnvelopeCount);
  // Points into the record itself, so a bytewise copy of an object would still refer to the name
  // buffer of its source.
  object->ple_Name = object->ple_NameBuf;
  // A reused entry gets a fresh id here; ClearPlayListEntry leaves the old one in place until
  // then.
  object->ple_Id = NewObjectId();
  object->ple_OriginalTime = -1;
  object->ple_RecordTrack = -1;
}

}  // namespace

void InitRecordPools(RecordPools* pools) {
  if (pools == nullptr) return;
  InitPoolLists(&pools->be);
  InitPoolLists(&pools->pl);
  InitPoolLists(&pools->upl);
  InitPoolLists(&pools->ml);
  InitPoolLists(&pools->rl);
  // The three peak pools get separate lists, although their free lists later share one lock.
  for (PoolLists& p : pools->pp) InitPoolLists(&p);
}

void ReleaseRecordPools(RecordPools* pools) {
  if (pools == nullptr) return;
  // Unregistered before the chunks go, so later calls find no pools instead of freed memory. Pools
  // that are not the active ones leave the registration alone.
  if (activePools.load() == pools) activePools.store(nullptr);
  FreeChunks(&pools->be, kBE);
  FreeChunks(&pools->pl, kPL);
  FreeChunks(&pools->upl, kUPL);
  FreeChunks(&pools->ml, kML);
  FreeChunks(&pools->rl, kRL);
  for (PoolLists& p : pools->pp) FreeChunks(&p, kPP);
}

void SetActivePools(RecordPools* pools) { activePools.store(pools); }
void SetPoolGrowthRefused(bool refused) { growthRefused.store(refused); }
RecordPools* ActivePools() { return activePools.load(); }

void SetPoolExemptRange(const void* begin, const void* end) {
  exemptBegin.store(static_cast<const uint8_t*>(begin));
  exemptEnd.store(static_cast<const uint8_t*>(end));
}

// The growth functions take no argument so that Take can call them through a plain pointer; each
// looks up the active pools again and gives null without a report when there are none.
PoolInfo* CreateBEPool() {
  RecordPools* p = ActivePools();
  return p ? Grow(&p->be, kBE, kListIndexLists, kListIndexLists) : nullptr;
}
PoolInfo* CreatePLPool() {
  RecordPools* p = ActivePools();
  return p ? Grow(&p->pl, kPL, kListIndexLists, kListIndexLists) : nullptr;
}
PoolInfo* CreateUPLPool() {
  RecordPools* p = ActivePools();
  return p ? Grow(&p->upl, kUPL, kListIndexLists, kListIndexLists) : nullptr;
}
PoolInfo* CreateMLPool() {
  RecordPools* p = ActivePools();
  return p ? Grow(&p->ml, kML, kListIndexLists, kListIndexLists) : nullptr;
}
PoolInfo* CreateRLPool() {
  RecordPools* p = ActivePools();
  return p ? Grow(&p->rl, kRL, kListIndexLists, kListIndexLists) : nullptr;
}
PoolInfo* CreatePPPool(int pool) {
  RecordPools* p = ActivePools();
  if (p == nullptr || pool < 0 || pool > 2) return nullptr;
  // Each chunk list has a lock index of its own, for instance kListIndexPeakPools + 2 for pool 2,
  // while the free lists of all three pools use kListIndexPeakPools, the index under which peak
  // entries are taken and returned.
  return Grow(&p->pp[pool], kPP, kListIndexPeakPools + pool, kListIndexPeakPools);
}

// --- BlockEntry ------------------------------------------------------------

BlockEntry* CreateBlockEntry() {
  RecordPools* p = ActivePools();
  if (p == nullptr) {
    InternalFailure("List error CreateBlockEntry", nullptr, 0, 1);
    return nullptr;
  }
  bool growthFailed;
  ListNode* n = Take(&p->be, &CreateBEPool, kListIndexLists, growthFailed);
  if (n == nullptr) {
    if (!growthFailed) InternalFailure("List error CreateBlockEntry", nullptr, 0, 1);
    return nullptr;
  }
  // No field is reset, unlike in the other creators: the caller must fill in the record before
  // reading it.
  return reinterpret_cast<BlockEntry*>(n);
}

void FreeBlockEntry(BlockEntry* entry) {
  if (entry == nullptr) {
    InternalFailure("No BlockEntry in FreeBlockEntry", __FILE__, __LINE__, 0);
    return;
  }
  RecordPools* p = ActivePools();
  if (p == nullptr) return;
  ListAddHead(&p->be.free, &entry->node, &p->be.freeCount, kListIndexLists);
}

void FreeBlockList(ListHeader* list, int32_t* counter) {
  // A null `first` marks a list header that was never initialised; an initialised list has a
  // non-null one even when empty. The counter is left untouched in this case.
  if (list == nullptr || list->first == nullptr) return;
  // Each entry leaves the sample's list under the lock and is returned to the pool in a second
  // step, so the lock is not held across the whole run.
  while (ListNode* n = ListRemHeadLocked(list, counter, kListIndexLists))
    FreeBlockEntry(reinterpret_cast<BlockEntry*>(n));
}

// --- Objects, undo copies and markers ---------------------------------------

namespace {
// Object entries the pool gives before one request fails as if the pool
// could not grow; -1 without a failure planned.
int gObjectsLeft = -1;
}  // namespace

void LimitObjectPool(int entries) { gObjectsLeft = entries; }

PlayListEntry* CreatePlayListEntry(const char* file, int line, int kind) {
  if (kind == kEntryMarker || kind == kEntryRange) {
    MarkerListEntry* marker = CreateMarkerListEntry();
    if (marker == nullptr) return nullptr;
    // CreateMarkerListEntry sets the plain marker kind; this turns the record into a range when
    // one was asked for.
    marker->ml_Kind = static_cast<uint8_t>(kind);
    return reinterpret_cast<PlayListEntry*>(marker);
  }
  if (kind != kEntryObject) return nullptr;
  RecordPools* p = ActivePools();
  if (p == nullptr) {
    InternalFailure("List error in CreatePlayListEntry", file, line, 1);
    return nullptr;
  }
  // Starts as true so that a request skipped by the planned failure below is reported as a failed
  // growth.
  bool growthFailed = true;
  ListNode* n = nullptr;
  if (gObjectsLeft != 0) n = Take(&p->pl, &CreatePLPool, kListIndexLists, growthFailed);
  // With a limit of 2, two requests are served while the count goes 2, 1, 0; the third finds 0,
  // skips the take and leaves -1, after which objects are given without limit again.
  if (gObjectsLeft >= 0) --gObjectsLeft;
  if (n == nullptr) {
    InternalFailure(growthFailed ? "Error in CreatePLPool" : "List error in CreatePlayListEntry",
                    file, line, growthFailed ? 0 : 1);
    return nullptr;
  }
  auto* object = reinterpret_cast<PlayListEntry*>(n);
  PrepareObject(object);
  return object;
}

// Releases what the object owns without touching its reference count or returning it to the pool.
// kClearKeepFields also spares the envelopes, extension, EQ, dynamics, video, name and plain
// fields, while the plug-in table, audio effects, filter graph, surround setup, fade and aux data
// go in either case.
void ClearPlayListEntry(PlayListEntry* object, uint32_t flags) {
  if (object == nullptr) return;
  // The host frees the table with its plug-ins, and the field is emptied
  // with it: an object that keeps its fields must not keep the pointer, or
  // its next clear frees it again.
  ReleaseOwnedSlotTable(&object->ple_PluginSlots, (flags & kClearPluginOption) ? 0x4000E : 14);
  DeleteObjectAudioFX(object);
  TellRackPageObjectGoes(object);
  // The filter graph likewise, out of the field between blocks.
  ReleaseOwnedFilterGraph(&object->ple_FilterGraph, (flags & kClearPluginOption) ? 2 : 1);
  if ((flags & kClearKeepFields) == 0) {
    FreeObjectEnvelopes(object);
    FreeObjectExtension(object);
    FreeObjectEq(object);
    FreeObjectDynamics(object);
  }
  FreeObjectSurroundSetup(object);
  if ((flags & kClearKeepFields) == 0) {
    delete object->ple_Video;
    object->ple_Video = nullptr;
  }
  FreeObjectFade(object);
  FreeObjectAux(object);
  if (flags & kClearKeepFields) return;

  // Must come before the memset, which would wipe the name pointer that it works on.
  ResetObjectName(object);
  const int32_t id = object->ple_Id;
  // The links are saved because the memset covers them too: with kClearKeepNode an object can be
  // cleared while it stays in its list. Without the flag it must already have been taken out.
  const ListNode node = object->node;
  std::memset(static_cast<void*>(object), 0, sizeof *object);
  object->ple_Id = id;
  if (flags & kClearKeepNode) object->node = node;
  object->ple_Name = object->ple_NameBuf;
}

void FreePlayListEntry(void* entry, uint32_t flags) {
  if (entry == nullptr) {
    InternalFailure("No PlayListEntry in FreePlayListEntry", __FILE__, __LINE__, 0);
    return;
  }
  auto* object = static_cast<PlayListEntry*>(entry);
  // The kind is read through PlayListEntry before the real type is known, which relies on every
  // record type keeping its kind byte at the same place.
  switch (object->ple_Kind) {
    case kEntryMarker:
    case kEntryRange:
      FreeMarkerListEntry(static_cast<MarkerListEntry*>(entry));
      return;
    case kEntryUndoObject: {
      auto* copy = static_cast<UndoPlayListEntry*>(entry);
      // Read before the copy goes back to its pool, where another thread may take and zero it at
      // once. The copy then drops its reference to the object like any other holder.
      object = copy->ple_Object;
      FreeUndoPlayListEntry(copy);
      if (object == nullptr) return;
      break;
    }
    default:
      break;
  }
  object->ple_RefCount -= 1;
  // With two references the first call stops here at 1; the second reaches 0, clears the object
  // and returns it to the pool.
  if (object->ple_RefCount > 0) return;
  ClearPlayListEntry(object, flags);
  RecordPools* p = ActivePools();
  if (p == nullptr) return;  // the system base is gone: nothing to return it to
  // Added at the head, so the entry released last is the next one handed out.
  ListAddHead(&p->pl.free, &object->node, &p->pl.freeCount, kListIndexLists);
}

void FreePlayList(ListHeader* list, int32_t* counter, uint32_t flags) {
  if (list == nullptr) return;
  if (list->first != nullptr) {
    while (ListNode* n = ListRemHeadLocked(list, counter, kListIndexLists)) {
      auto* object = reinterpret_cast<PlayListEntry*>(n);
      // The sample lock is given back while ple_SI is still readable, since freeing the entry may
      // zero it. A sample that no longer belongs to a project is skipped, and so are markers and
      // ranges.
      if (object->ple_Kind == kEntryObject && object->ple_SI != nullptr &&
          FindProjektOfSample(object->ple_SI) != nullptr) {
        UnLockSample(object->ple_SI);
      }
      FreePlayListEntry(object, flags);
    }
  }
  // Also done for a list that was never initialised, so its counter cannot keep a stale value. The
  // store is atomic because other threads may read the counter.
  if (counter != nullptr) std::atomic_ref<int32_t>(*counter).store(0);
}

UndoPlayListEntry* CreateUndoPlayListEntry() {
  RecordPools* p = ActivePools();
  if (p == nullptr) {
    InternalFailure("List error in CreatePlayListEntry", nullptr, 0, 1);
    return nullptr;
  }
  bool growthFailed;
  ListNode* n = Take(&p->upl, &CreateUPLPool, kListIndexLists, growthFailed);
  if (n == nullptr) {
    InternalFailure(growthFailed ? "Error in CreatePLPool" : "List error in CreatePlayListEntry",
                    nullptr, 0, growthFailed ? 0 : 1);
    return nullptr;
  }
  auto* entry = reinterpret_cast<UndoPlayListEntry*>(n);
  std::memset(static_cast<void*>(entry), 0, sizeof *entry);
  entry->ple_Kind = kEntryUndoObject;
  return entry;
}

// Returns only the copy itself. The reference to ple_Object is dropped by FreePlayListEntry, so a
// direct call here leaves the object's count as it was.
void FreeUndoPlayListEntry(UndoPlayListEntry* entry) {
  RecordPools* p = ActivePools();
  if (entry == nullptr || p == nullptr) {
    InternalFailure("No UndoPlayListEntry in FreeUndoPlayListEntry", __FILE__, __LINE__, 0);
    return;
  }
  ListAddHead(&p->upl.free, &entry->node, &p->upl.freeCount, kListIndexLists);
}

MarkerListEntry* CreateMarkerListEntry() {
  RecordPools* p = ActivePools();
  if (p == nullptr) {
    InternalFailure("List error in CreateMarkerListEntry", nullptr, 0, 1);
    return nullptr;
  }
  bool growthFailed;
  ListNode* n = Take(&p->ml, &CreateMLPool, kListIndexLists, growthFailed);
  if (n == nullptr) {
    InternalFailure(growthFailed ? "Error in CreateMLPool" : "List error in CreateMarkerListEntry",
                    nullptr, 0, growthFailed ? 0 : 1);
    return nullptr;
  }
  auto* entry = reinterpret_cast<MarkerListEntry*>(n);
  std::memset(static_cast<void*>(entry), 0, sizeof *entry);
  // The name starts out in the record's own buffer; ResetMarkerName is run before the entry is
  // recycled.
  entry->ml_Name = entry->ml_NameBuf;
  entry->ml_Kind = kEntryMarker;
  entry->ml_OriginalTime = -1;
  entry->ml_RecordTrack = -1;
  return entry;
}

void FreeMarkerListEntry(MarkerListEntry* entry) {
  if (entry == nullptr) {
    InternalFailure("No MarkerListEntry in FreeMarkerListEntry", __FILE__, __LINE__, 0);
    return;
  }
  RecordPools* p = ActivePools();
  if (p == nullptr) return;
  // The extension and the name go first: once the entry is on the free list, another thread can
  // take it and zero the pointers to them.
  FreeMarkerCdExtension(entry);
  ResetMarkerName(entry);
  ListAddHead(&p->ml.free, &entry->node, &p->ml.freeCount, kListIndexLists);
}

void FreeMarkerListEntryWrap(void* entry) {
  FreeMarkerListEntry(static_cast<MarkerListEntry*>(entry));
}

// --- Envelope points ---------------------------------------------------------

RubberListEntry* CreateRubberListEntry(const char* file, int line) {
  RecordPools* p = ActivePools();
  if (p == nullptr) {
    InternalFailure("List error in CreateRubberListEntry", file, line, 1);
    return nullptr;
  }
  bool growthFailed;
  ListNode* n = Take(&p->rl, &CreateRLPool, kListIndexLists, growthFailed);
  if (n == nullptr) {
    InternalFailure(growthFailed ? "Error in CreateRLPool" : "List error in CreateRubberListEntry",
                    file, line, growthFailed ? 0 : 1);
    return nullptr;
  }
  // A recycled point still holds its last owner's fields: one left over
  // (a NaN in its relative value, say) would make the curve differ from
  // its own copy in an undo snapshot.
  auto* point = reinterpret_cast<RubberListEntry*>(n);
  std::memset(static_cast<void*>(point), 0, sizeof *point);
  // The starting value of a new point is 30000, not the zero left by the memset.
  point->value = 30000.0f;
  return point;
}

void FreeRubberListEntry(RubberListEntry* entry) {
  if (entry == nullptr) {
    InternalFailure("No RubberListEntry in FreeRubberListEntry", __FILE__, __LINE__, 0);
    return;
  }
  RecordPools* p = ActivePools();
  if (p == nullptr) return;
  ListAddHead(&p->rl.free, &entry->node, &p->rl.freeCount, kListIndexLists);
}

void FreeEnvelopePoints(RubberBand* envelope) {
  if (envelope == nullptr) return;
  // The envelope itself stays with the caller. It ends up with a valid empty list in both
  // branches, ready for new points.
  if (envelope->points.first == nullptr) {
    // Never initialised: there is nothing to free.
    ListInit(&envelope->points, &envelope->count);
  } else {
    while (ListNode* n = ListRemHeadLocked(&envelope->points, &envelope->count, kListIndexLists))
      FreeRubberListEntry(reinterpret_cast<RubberListEntry*>(n));
  }
  // Both may point at entries that are back in the pool by now and could soon belong to another
  // envelope.
  envelope->cursor = nullptr;
  envelope->marked = nullptr;
}

// --- Peak positions ------------------------------------------------------------

PeakPositionListEntry* CreatePeakPositionListEntry(const char* file, int line, int pool) {
  RecordPools* p = ActivePools();
  if (p == nullptr || pool < 0 || pool > 2) {
    InternalFailure("List error in PeakPositionListEntry", file, line, 1);
    return nullptr;
  }
  PoolLists* lists = &p->pp[pool];
  auto grow = [](int which) { return CreatePPPool(which); };
  ListNode* n = nullptr;
  // Two rounds, because another thread can take the last entry between the count check and the
  // removal. The second round grows the pool again if the count is back at 0.
  for (int round = 0; round < 2 && n == nullptr; ++round) {
    if (CounterRead(&lists->freeCount) == 0 && grow(pool) == nullptr) {
      InternalFailure("Error in CreatePPPool", file, line, 0);
      return nullptr;
    }
    n = ListRemHeadLocked(&lists->free, &lists->freeCount, kListIndexPeakPools);
  }
  if (n == nullptr) {
    InternalFailure("List error in PeakPositionListEntry", file, line, 1);
    ListInitLocked(&lists->free, &lists->freeCount, kListIndexPeakPools);
    return nullptr;
  }
  auto* entry = reinterpret_cast<PeakPositionListEntry*>(n);
  for (int64_t& w : entry->words) w = 0;
  // -1 in both marks, since the zero given to the words would count as a value here.
  entry->marks[0] = entry->marks[1] = -1;
  return entry;
}

// `pool` must be the one the entry was created from: the record does not say, and the entry would
// otherwise change pools.
void FreePeakPositionListEntry(PeakPositionListEntry* entry, int pool) {
  if (entry == nullptr) {
    InternalFailure("", __FILE__, __LINE__, 0);
    return;
  }
  // Checked before anything is linked, so a fixed entry can be passed in like a pooled one and
  // simply stays where it is.
  if (IsExempt(entry)) return;
  RecordPools* p = ActivePools();
  if (p == nullptr || pool < 0 || pool > 2) return;
  PoolLists* lists = &p->pp[pool];
  // Entries are taken from the head, so pool 0 reuses the latest freed entry first, while pools 1
  // and 2 queue it behind all other free ones and leave its contents alone for longest.
  if (pool == 0)
    ListAddHead(&lists->free, &entry->node, &lists->freeCount, kListIndexPeakPools);
  else
    ListAddTail(&lists->free, &entry->node, &lists->freeCount, kListIndexPeakPools);
}

}  // namespace rx
