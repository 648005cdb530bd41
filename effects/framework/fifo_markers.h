#pragma once
// The markers a sample FIFO holds, in a fixed set of records taken with the
// FIFO's storage. Markers come and go with every block on the playing
// thread; taking a record and giving it back there must neither allocate
// nor free, so the records are linked by index inside one block made
// beforehand (off the audio thread, where the storage is made).
//
// No lock of its own: the FIFO's owner covers it, as it covers the FIFO.
#include <cstdint>

struct TAEMarker;

class FifoMarkerList {
 public:
  // Markers one FIFO holds at most. The FIFO keeps the markers of the bytes
  // it holds (about two seconds of a tempo member's input); beats, bars and
  // the data end of that stretch stay far below this.
  static constexpr int kRecords = 128;
  // Records beyond those that only beats, bars and the data end may take:
  // a dense run of other markers (the declicker marks every click) must not
  // crowd out the data end, without which the stretch never finishes.
  static constexpr int kOrderedReserve = 16;

  FifoMarkerList() = default;
  ~FifoMarkerList();
  FifoMarkerList(const FifoMarkerList&) = delete;
  FifoMarkerList& operator=(const FifoMarkerList&) = delete;

  // Not on the audio thread: makes the records (once). False without memory.
  bool Reserve();
  // Not on the audio thread: frees the records and every marker with them.
  void Release();
  bool Reserved() const { return slots_ != nullptr; }
  // Room for one block's markers on their way into or out of the list,
  // made with the records: a block with more markers than a stack holds
  // (the declicker marks every click) must not take memory to pass them.
  // Null until the records are made; holds kRecords + kOrderedReserve.
  TAEMarker* Transfer() { return transfer_; }
  static constexpr int kTransferRecords = kRecords + kOrderedReserve;

  // Any thread (allocates and frees nothing).
  // Appends a copy; false when the records are used up or not made. A
  // marker that is not `ordered` finds no record once kRecords are taken.
  bool AddTail(const TAEMarker& marker, bool ordered = false);
  void Clear();
  int Count() const { return count_; }

  // Walking in list order: First/Next give -1 past the end; Remove gives the
  // index that followed the removed one.
  int First() const { return head_; }
  int Next(int index) const;
  int Remove(int index);
  TAEMarker& At(int index);
  const TAEMarker& At(int index) const;

 private:
  struct Slot;
  Slot* slots_ = nullptr;
  TAEMarker* transfer_ = nullptr;
  int head_ = -1;
  int tail_ = -1;
  int free_ = -1;
  int count_ = 0;
};
