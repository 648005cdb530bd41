/*
 * Threads two chains by index through one array: the markers in list order, linked both ways, and
 * the free records, linked by next alone. AddTail takes the first free record and Remove puts its
 * record back at the front. Until Reserve succeeds, AddTail returns false.
 */
#include "effects/framework/fifo_markers.h"

#include <new>

#include "effects/framework/sample_fifo.h"

struct FifoMarkerList::Slot {
  TAEMarker marker;
  int prev = -1;
  int next = -1;
};

FifoMarkerList::~FifoMarkerList() { Release(); }

bool FifoMarkerList::Reserve() {
  if (slots_) return true;
  slots_ = new (std::nothrow) Slot[kRecords + kOrderedReserve];
  transfer_ = slots_ ? new (std::nothrow) TAEMarker[kTransferRecords] : nullptr;
  // Also reached when slots_ itself failed. Reserved() tests slots_ alone, so it must not stay set
  // without transfer_.
  if (!transfer_) {
    delete[] slots_;
    slots_ = nullptr;
    return false;
  }
  head_ = tail_ = -1;
  count_ = 0;
  for (int i = 0; i < kRecords + kOrderedReserve; ++i) slots_[i].next = i + 1 < kRecords + kOrderedReserve ? i + 1 : -1;
  free_ = 0;
  return true;
}

void FifoMarkerList::Release() {
  delete[] slots_;
  delete[] transfer_;
  slots_ = nullptr;
  transfer_ = nullptr;
  head_ = tail_ = free_ = -1;
  count_ = 0;
}

bool FifoMarkerList::AddTail(const TAEMarker& marker, bool ordered) {
  // With 128 records taken, an unordered marker is refused; ordered ones still fit up to 144.
  if (!slots_ || free_ < 0 || (!ordered && count_ >= kRecords)) return false;
  const int i = free_;
  Slot& s = slots_[i];
  free_ = s.next;
  s.marker = marker;
  s.prev = tail_;
  s.next = -1;
  if (tail_ >= 0)
    slots_[tail_].next = i;
  else
    head_ = i;
  tail_ = i;
  ++count_;
  return true;
}

void FifoMarkerList::Clear() {
  for (int i = head_; i >= 0;) i = Remove(i);
}

int FifoMarkerList::Next(int index) const { return index >= 0 && slots_ ? slots_[index].next : -1; }

int FifoMarkerList::Remove(int index) {
  if (!slots_ || index < 0 || index >= kRecords + kOrderedReserve) return -1;
  Slot& s = slots_[index];
  // Read before s.next becomes a free-chain link, so Clear can continue from it.
  const int next = s.next;
  if (s.prev >= 0)
    slots_[s.prev].next = s.next;
  else
    head_ = s.next;
  if (s.next >= 0)
    slots_[s.next].prev = s.prev;
  else
    tail_ = s.prev;
  s.prev = -1;
  s.next = free_;
  free_ = index;
  --count_;
  return next;
}

// Unchecked: index must come from First, Next or Remove and not be -1.
TAEMarker& FifoMarkerList::At(int index) { return slots_[index].marker; }
const TAEMarker& FifoMarkerList::At(int index) const { return slots_[index].marker; }
