#include "effects/framework/fill_context.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <new>

#include "effects/framework/effect_memory.h"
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
  rx::ListInit(&setAside.markers.list, &setAside.markers.count);
  rx::ListInit(&setAside.lanes.list, &setAside.lanes.count);
}

FillSourceRoom::~FillSourceRoom() {
  {
    rx::ListLockScope lists(rx::kListIndexLists);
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

void FreeFillMarkers(TAFXFillContext* context) {
  // An empty list has nothing to free: the lock every list shares is not taken for it.
  if (!context || !context->markerListReady || rx::ListIsEmpty(&context->markers.list)) return;
  while (rx::ListNode* n = rx::ListRemHeadLocked(&context->markers.list, &context->markers.count, rx::kListIndexLists))
    rx::FreeMarkerListEntry(reinterpret_cast<rx::MarkerListEntry*>(n));
}

void MoveFillMarkers(TAFXFillContext* from, TAFXFillContext* to) {
  if (!from || !to || from == to || !from->markerListReady) return;
  PrepareFillMarkerList(to);
  if (rx::ListIsEmpty(&from->markers.list)) return;
  while (rx::ListNode* n = rx::ListRemHeadLocked(&from->markers.list, &from->markers.count, rx::kListIndexLists))
    rx::ListAddTail(&to->markers.list, n, &to->markers.count, rx::kListIndexLists);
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
// Moves every record of `from` to `to` without the list lock: both lists
// belong to the context's owner, and nothing is freed.
void MoveUnlocked(rx::ListHeader* from, int32_t* fromCount, rx::CountedList* to) {
  while (rx::ListNode* n = rx::ListRemHead(from, fromCount)) rx::ListAddTail(&to->list, n, &to->count, -1);
}

void SetAsideFillLists(TAFXFillContext* context, FillSetAside* aside) {
  if (context->markerListReady) MoveUnlocked(&context->markers.list, &context->markers.count, &aside->markers);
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
