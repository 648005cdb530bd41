#include "effects/framework/fill_context.h"

#include <atomic>
#include <cmath>
#include <algorithm>
#include <cstring>
#include <new>

#include "effects/framework/effect_memory.h"
#include "effects/framework/marker_kinds.h"
#include "effects/tempo/fill_engine.h"
#include "engine/core/locks.h"
#include "engine/core/pools.h"
#include "engine/core/records.h"

namespace {
constexpr int32_t kDefaultPlayBufferSize = 16384;
std::atomic<int32_t> g_playBufferSize{kDefaultPlayBufferSize};
std::atomic<bool> g_floatProcessing{false};
}  // namespace

int32_t GetPlayBufferSize() { return g_playBufferSize.load(std::memory_order_relaxed); }

void SetPlayBufferSize(int32_t samples) {
  g_playBufferSize.store(samples > 0 ? samples : kDefaultPlayBufferSize, std::memory_order_relaxed);
}

bool ProgramProcessesInFloat() { return g_floatProcessing.load(std::memory_order_relaxed); }
void SetProgramProcessesInFloat(bool on) { g_floatProcessing.store(on, std::memory_order_relaxed); }

FillSourceRoom::FillSourceRoom() {
  rx::ListInit(&spareLanes.list, &spareLanes.count);
  rx::ListInit(&markerRecords.spare.list, &markerRecords.spare.count);
  rx::ListInit(&setAside.markers.list, &setAside.markers.count);
  rx::ListInit(&setAside.lanes.list, &setAside.lanes.count);
}

FillSourceRoom::~FillSourceRoom() {
  {
    rx::ListLockScope lists(rx::kListIndexLists);
    ReleaseFillMarkerRecords(this);
    FreeSetAsideFillLists(&setAside, nullptr);
  }
  FreeSpareAutomationLanes(&spareLanes);
}

TAFXSourceDesc* CopyFillSourceDesc(const TAFXSourceDesc* desc) {
  if (!desc || desc->dataLength <= 0 || !desc->data) return nullptr;
  auto* copy = new (std::nothrow) TAFXSourceDesc{};
  if (!copy) return nullptr;
  void* data = AllocEffectMemory(desc->dataLength);
  if (!data) {
    delete copy;
    return nullptr;
  }
  std::memcpy(data, desc->data, static_cast<size_t>(desc->dataLength));
  copy->kind = desc->kind;
  copy->data = data;
  copy->dataLength = desc->dataLength;
  copy->owned = 1;
  copy->release = desc->release;
  return copy;
}

bool FreeFillSourceDesc(TAFXFillContext* context) {
  if (!context || !context->source || !context->source->owned) return false;
  TAFXSourceDesc* d = context->source;
  if (d->release) d->release(d->data);
  FreeEffectMemory(d->data, d->dataLength);
  delete d;
  context->source = nullptr;
  return false;
}

void PrepareFillMarkerList(TAFXFillContext* context) {
  if (!context || context->markerListReady) return;
  rx::ListInit(&context->markers.list, &context->markers.count);
  context->markerListReady = 1;
}

namespace {
// Moves every record of `from` to `to` without the list lock: both lists
// belong to the context's owner, and nothing is freed.
void MoveUnlocked(rx::ListHeader* from, int32_t* fromCount, rx::CountedList* to) {
  while (rx::ListNode* n = rx::ListRemHead(from, fromCount)) rx::ListAddTail(&to->list, n, &to->count, -1);
}

// Marker records go back to the pool under the list lock. Where a room
// can hold them (`aside`), a thread that finds the lock taken does not wait
// for it: the records wait in the room for the next reset that gets it.
void GiveBackMarkerRecords(rx::ListHeader* records, int32_t* count, FillSetAside* aside) {
  if (rx::ListIsEmpty(records)) return;
  rx::ListAccess lists(1, rx::kListIndexLists, aside ? rx::LockWait::kNever : rx::LockWait::kRetry);
  if (aside && !lists.Held()) {
    MoveUnlocked(records, count, &aside->markers);
    return;
  }
  while (rx::ListNode* n = rx::ListRemHead(records, count))
    rx::FreeMarkerListEntry(reinterpret_cast<rx::MarkerListEntry*>(n));
}

// A record the room's marker records keep: one with its long-name block
// (so that no name takes memory) and nothing else of its own.
bool KeepsRecord(const FillMarkerRecords* records, const rx::MarkerListEntry* m) {
  return records->spare.count < FillMarkerRecords::kRecords && m->ml_Name != m->ml_NameBuf &&
         m->ml_CdExt == nullptr;
}

// Names a kept record in its own block (never freed here), with the first
// characters inline as every marker has them.
void NameKeptRecord(rx::MarkerListEntry* m, const char* text) {
  const size_t n = strnlen(text, rx::kLongNameSize - 1);
  std::memcpy(m->ml_Name, text, n);
  m->ml_Name[n] = '\0';
  const size_t inlined = std::min<size_t>(n, rx::kInlineNameSize - 1);
  std::memcpy(m->ml_NameBuf, text, inlined);
  m->ml_NameBuf[inlined] = '\0';
}

// Any name of 29 characters or more: the pool's naming gives it a block.
constexpr char kLongPlaceholder[] = "record kept for markers in play";
static_assert(sizeof kLongPlaceholder > rx::kInlineNameSize);
}  // namespace

bool ReserveFillMarkerRecords(FillSourceRoom* room) {
  // Without the record pools there are no markers to carry.
  if (!room || !rx::ActivePools()) return false;
  FillMarkerRecords& r = room->markerRecords;
  if (r.spare.count >= FillMarkerRecords::kRecords) return true;
  rx::ListLockScope lists(rx::kListIndexLists);
  while (r.spare.count < FillMarkerRecords::kRecords) {
    rx::MarkerListEntry* m = rx::CreateMarkerListEntry();
    if (!m) return false;
    rx::SetMarkerName(m, kLongPlaceholder);
    if (m->ml_Name == m->ml_NameBuf) {
      rx::FreeMarkerListEntry(m);
      return false;
    }
    rx::ListAddTail(&r.spare.list, reinterpret_cast<rx::ListNode*>(m), &r.spare.count, -1);
  }
  return true;
}

void ReleaseFillMarkerRecords(FillSourceRoom* room) {
  if (room) GiveBackMarkerRecords(&room->markerRecords.spare.list, &room->markerRecords.spare.count, &room->setAside);
}

namespace {
// Makes a kept record new, its name block kept.
rx::MarkerListEntry* RenewKeptRecord(rx::MarkerListEntry* m, const char* name) {
  char* block = m->ml_Name;
  std::memset(static_cast<void*>(m), 0, sizeof *m);
  m->ml_Name = block;
  m->ml_Kind = rx::kEntryMarker;
  m->ml_OriginalTime = -1;
  NameKeptRecord(m, name);
  return m;
}

// The latest marker of the list that is not a beat, loop end or data end
// and holds a kept record, taken out of the list; null without one.
rx::MarkerListEntry* TakeLatestOtherMarker(TAFXFillContext* context) {
  for (auto* m = rx::ListLastAs<rx::MarkerListEntry>(&context->markers.list); m; m = rx::ListPrevAs(m)) {
    if (IsOrderedMarkerKind(ClassifyEffectMarker(m)) || m->ml_Name == m->ml_NameBuf || m->ml_CdExt) continue;
    rx::ListRemove(&m->node, &context->markers.count, -1);
    return m;
  }
  return nullptr;
}
}  // namespace

rx::MarkerListEntry* NewFillMarkerRecord(TAFXFillContext* context, const char* name, uint32_t flags) {
  FillMarkerRecords* records = context ? context->markerRecords : nullptr;
  if (!records) {
    rx::MarkerListEntry* m = rx::CreateMarkerListEntry();
    if (m) rx::SetMarkerName(m, name);
    return m;
  }
  // Nothing here depends on whether another thread holds the list lock, so
  // what passes is the same with an edit going on as without.
  const bool kept = IsOrderedMarkerKind(ClassifyEffectMarkerName(name, flags));
  if (records->spare.count > (kept ? 0 : FillMarkerRecords::kOrderedRecords))
    return RenewKeptRecord(
        reinterpret_cast<rx::MarkerListEntry*>(rx::ListRemHead(&records->spare.list, &records->spare.count)), name);
  if (!kept) return nullptr;
  // The records are used up: the latest other marker gives its record up.
  // The FIFO keeps the earliest of the others when it cannot take them all,
  // so what reaches it is what it would have kept of the whole list.
  if (rx::MarkerListEntry* m = TakeLatestOtherMarker(context)) return RenewKeptRecord(m, name);
  return nullptr;
}

void FreeFillMarkers(TAFXFillContext* context) {
  // An empty list has nothing to free: the lock every list shares is not taken for it.
  if (!context || !context->markerListReady || rx::ListIsEmpty(&context->markers.list)) return;
  if (!context->markerRecords && !context->setAside) {
    while (rx::ListNode* n = rx::ListRemHeadLocked(&context->markers.list, &context->markers.count, rx::kListIndexLists))
      rx::FreeMarkerListEntry(reinterpret_cast<rx::MarkerListEntry*>(n));
    return;
  }
  rx::CountedList back{};
  rx::ListInit(&back.list, &back.count);
  while (rx::ListNode* n = rx::ListRemHead(&context->markers.list, &context->markers.count)) {
    auto* m = reinterpret_cast<rx::MarkerListEntry*>(n);
    FillMarkerRecords* records = context->markerRecords;
    if (records && KeepsRecord(records, m))
      rx::ListAddTail(&records->spare.list, n, &records->spare.count, -1);
    else
      rx::ListAddTail(&back.list, n, &back.count, -1);
  }
  GiveBackMarkerRecords(&back.list, &back.count, context->setAside);
}

void MoveFillMarkers(TAFXFillContext* from, TAFXFillContext* to) {
  if (!from || !to || from == to || !from->markerListReady) return;
  PrepareFillMarkerList(to);
  // A chain hands its members' markers on in every block on the playing
  // thread; both lists belong to the chain's effects, as in a reset that
  // sets them aside, so the list lock is not waited for here.
  MoveUnlocked(&from->markers.list, &from->markers.count, &to->markers);
}

static void FreeOwnBuffer(TAFXFillContext* context) {
  if (context->ownBuffer) {
    FreeEffectMemory(context->ownBuffer, context->ownBufferLength, kFillContextMemType);
    context->ownBuffer = nullptr;
    context->ownBufferLength = 0;
  }
}

int InitFillContext(TAFXFillContext* context, bool allocate) {
  if (!context) return 0;
  PrepareFillMarkerList(context);
  FreeFillMarkers(context);
  context->markerLaneId = -1;
  context->markerCursor = nullptr;
  context->flags &= ~0x4u;
  if (context->algorithmCode == 1 && allocate) {
    const int64_t bytes = static_cast<int64_t>(GetPlayBufferSize()) * (ProgramProcessesInFloat() ? 8 : 4);
    FreeOwnBuffer(context);
    auto* buffer = static_cast<uint8_t*>(AllocEffectMemory(bytes, kFillContextMemType));
    if (!buffer) {
      ResetFillContext(context);
      context->destination = nullptr;
      return 0;
    }
    context->ownBuffer = buffer;
    context->ownBufferLength = static_cast<int32_t>(bytes);
    context->destination = buffer;
    context->destinationLength = static_cast<int32_t>(bytes);
    context->secondHalf = buffer + bytes / 2;
  }
  context->flags &= ~0x3u;
  context->readState[0] = context->readState[1] = context->readState[2] = 0;
  if (!context->isFloat) context->is16Bit = 1;
  return 1;
}

namespace {
void SetAsideFillLists(TAFXFillContext* context, FillSetAside* aside) {
  // The room's own records go back to it; only the others wait for the lock.
  FreeFillMarkers(context);
  if (context->automationListsReady) {
    MoveUnlocked(&context->clickMarkers, &context->clickMarkerCount, &aside->markers);
    MoveUnlocked(&context->lanes, &context->laneCount, &aside->lanes);
  }
  context->markerCursor = nullptr;
}
}  // namespace

void ResetFillContext(TAFXFillContext* context) {
  if (!context) return;
  // The list lock is held by editors on the user-interface thread for as
  // long as their edit takes; a looped object's chain is reset at each
  // pass's end on the playing thread, which must not wait for it there.
  if (context->setAside) {
    rx::ListAccess lists(1, rx::kListIndexLists, rx::LockWait::kNever);
    if (lists.Held()) {
      FreeFillMarkers(context);
      FreeFillAutomation(context);
      FreeSetAsideFillLists(context->setAside, context->spareLanes);
    } else {
      SetAsideFillLists(context, context->setAside);
    }
  } else {
    FreeFillMarkers(context);
    FreeFillAutomation(context);
  }
  context->markerLaneId = -1;
  context->markerCursor = nullptr;
  FreeOwnBuffer(context);
  context->destination = nullptr;
  context->destinationLength = 0;
  context->secondHalf = nullptr;
  context->flags &= ~0x3u;
  FreeFillContextEngine(context);
  if (std::fabs(context->pitch) < 1e-6f && std::fabs(context->tempo - 1.0f) < 1e-6f) {
    const bool keepFormant =
        context->algorithmCode == 16 && (context->formant < -0.001f || context->formant > 0.001f);
    if (!keepFormant) context->algorithmCode = 0;
  }
  FreeFillSourceDesc(context);
}

int ReinitFillContext(TAFXFillContext* context) {
  ResetFillContext(context);
  return InitFillContext(context, false);
}

int RefreshFillContextEngine(TAFXFillContext* context) {
  if (context && context->algorithmCode != 0 && context->algorithmCode != 1)
    ResizeEngineRingBuffer(context);
  return 1;
}
