// Markers that an effect's fill context carries with its input.
#include <algorithm>
#include <cstring>

#include "effects/beats/fill_markers.h"
#include "effects/framework/audio_effect.h"
#include "effects/framework/fill_context.h"
#include "effects/framework/marker_kinds.h"
#include "effects/framework/sample_fifo.h"
#include "engine/core/lists.h"
#include "engine/core/locks.h"
#include "engine/core/pools.h"
#include "engine/core/records.h"

namespace {
// Hands each marker of the context with its second value to `add` while it
// answers true.
template <class Add>
void CopyEachMarker(const TAFXFillContext* c, Add add) {
  for (auto* m = rx::ListFirstAs<rx::MarkerListEntry>(&c->markers.list); m; m = rx::ListNextAs(m)) {
    const int64_t second = (m->ml_Flags & kMarkerFlagNameTravels) ? kMarkerNameTravels : m->ml_End;
    if (!add(m, second)) break;
  }
}
}  // namespace

int CAudioEffect::CopyFillMarkers(rx::CountedList* holder) {
  TAFXFillContext* c = fillContext_;
  if (!c) return 0;
  const int count = c->markerListReady ? c->markers.count : 0;
  if (!holder || holder == &c->markers) return count;
  while (rx::ListNode* n = rx::ListRemHeadLocked(&holder->list, &holder->count, rx::kListIndexLists))
    rx::FreeMarkerListEntry(reinterpret_cast<rx::MarkerListEntry*>(n));
  if (!c->markerListReady) return count;
  CopyEachMarker(c, [holder](const rx::MarkerListEntry* m, int64_t second) {
    return AddMarkerToList(holder, m->ml_Position, m->ml_Name, second) != nullptr;
  });
  return count;
}

int CAudioEffect::CopyFillMarkersInto(TAFXFillContext* into) {
  TAFXFillContext* c = fillContext_;
  if (!c) return 0;
  const int count = c->markerListReady ? c->markers.count : 0;
  if (!into || into == c) return count;
  PrepareFillMarkerList(into);
  FreeFillMarkers(into);
  if (!c->markerListReady) return count;
  // A marker that finds no record is dropped alone: the beats after it
  // still find theirs.
  CopyEachMarker(c, [into](const rx::MarkerListEntry* m, int64_t second) {
    (void)AddFillMarker(into, m->ml_Position, m->ml_Name, second);
    return true;
  });
  return count;
}

namespace {
// Markers of one block: the usual few are kept on the stack, a dense list
// (the declicker marks every click) uses the FIFO's transfer records. The
// FIFO holds no more than those anyway, so nothing is lost by the bound.
constexpr int kMarkersOnStack = 16;

TAEMarker* MarkerRecords(int count, TAEMarker* onStack, TAFXSampleFifo* fifo, int* capacity) {
  *capacity = kMarkersOnStack;
  if (count <= kMarkersOnStack) return onStack;
  int room = 0;
  TAEMarker* transfer = fifo->MarkerTransfer(&room);
  if (!transfer) return onStack;  // without records the first ones still travel
  *capacity = room;
  return transfer;
}
}  // namespace

void CAudioEffect::PutFillMarkersIntoFifo(uint8_t* block) {
  TAFXFillContext* c = fillContext_;
  if (!c || !fifo_ || !c->markerListReady || c->markers.count <= 0) return;
  const int frame = std::max(1, AfxFrameBytes(procFormat_ ? procFormat_ : inFormat_));
  TAEMarker onStack[kMarkersOnStack];
  int capacity = 0;
  TAEMarker* records = MarkerRecords(c->markers.count, onStack, fifo_, &capacity);
  // More markers than records: the beats, bars and the data end go first,
  // the others take what room is left, all in list order; a stretch that
  // never sees its data end never finishes.
  int orderedLeft = 0;
  if (c->markers.count > capacity)
    for (auto* m = rx::ListFirstAs<rx::MarkerListEntry>(&c->markers.list); m; m = rx::ListNextAs(m))
      orderedLeft += IsOrderedMarkerKind(ClassifyEffectMarker(m)) ? 1 : 0;
  int n = 0;
  for (auto* m = rx::ListFirstAs<rx::MarkerListEntry>(&c->markers.list); m && n < capacity; m = rx::ListNextAs(m)) {
    const uint32_t kind = ClassifyEffectMarker(m);
    if (IsOrderedMarkerKind(kind)) {
      if (orderedLeft > 0) --orderedLeft;
    } else if (n + orderedLeft >= capacity) {
      continue;
    }
    TAEMarker& r = records[n++];
    r = TAEMarker{};
    r.kind = kind;
    r.offset = m->ml_Position * frame;
    r.samplePosition = static_cast<int32_t>(m->ml_Position);
    r.value = (m->ml_Flags & kMarkerFlagNameTravels) ? static_cast<int32_t>(kMarkerNameTravels)
                                                      : static_cast<int32_t>(m->ml_End);
    if (r.kind == 32 && m->ml_Name) std::strncpy(r.name, m->ml_Name, sizeof r.name - 1);
  }
  fifo_->AddMarkers(block, records, n);
}

void CAudioEffect::TakeFifoMarkersIntoFill(const uint8_t* block) {
  TAFXFillContext* c = fillContext_;
  if (!c || !fifo_ || fifo_->MarkerCount() == 0) return;
  TAEMarker onStack[kMarkersOnStack];
  int capacity = 0;
  TAEMarker* records = MarkerRecords(fifo_->MarkerCount(), onStack, fifo_, &capacity);
  const int n = std::min(fifo_->GetLastBlockMarkers(block, records, capacity), capacity);
  if (n <= 0) return;
  PrepareFillMarkerList(c);
  const int frame = std::max(1, AfxFrameBytes(procFormat_ ? procFormat_ : inFormat_));
  for (int i = 0; i < n; ++i)
    AddFillMarker(c, records[i].offset / frame, GetEffectMarkerKindName(&records[i]), records[i].value);
}
