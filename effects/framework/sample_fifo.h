#pragma once
// The byte ring buffer of an effect (pending and processed audio with the
// markers that travel with it) and the multi-channel work-buffer set.
#include <cstdint>

#include "effects/framework/fifo_markers.h"

// A marker passed along with audio. Inside a FIFO `offset` holds the stream
// byte position; outside it is the byte offset in the block.
struct TAEMarker {
  uint32_t kind = 0;  // 0x1/0x2/0x4 ordered class (0x2 data end), 0x8, 0x10, 0x20 named
  int64_t offset = 0;
  int32_t samplePosition = 0;
  int32_t value = 0;
  char name[128] = {};
};

constexpr uint32_t kMarkerDataEnd = 0x2;

// What an advance needs to know of a tempo change.
struct TAFXTempoRecord {
  float ratio = 1.0f;
  uint8_t flag = 0;
};

class TAFXSampleFifo {
 public:
  explicit TAFXSampleFifo(int32_t minimumSize = 0);
  ~TAFXSampleFifo();
  TAFXSampleFifo(const TAFXSampleFifo&) = delete;
  TAFXSampleFifo& operator=(const TAFXSampleFifo&) = delete;

  bool Allocate(int32_t size);
  void Attach(uint8_t* block, int32_t size);
  void Free();
  void Reset();
  // Empties it as Reset does but keeps the storage and the marker list, so
  // that the next run (a restart in play, the next pass of a looped object)
  // fills it without taking memory on the audio thread.
  void Clear();

  uint8_t* ReserveWrite(int32_t length, int32_t minimum);
  int32_t CommitWrite(const uint8_t* at, int32_t length);
  int Write(const void* data, int32_t length);
  uint8_t* ReadBlock(int32_t length);
  int GiveBack(const uint8_t* at, int32_t length);
  int32_t Rewind();
  int64_t Advance(int64_t length, const TAFXTempoRecord* tempo, int32_t frameBytes);
  int Reorganise(int64_t wantedSize);
  uint8_t* OldestHistoryBlock(int32_t length);

  int32_t Unread() const;
  int32_t History() const;
  int32_t Held() const { return Unread() + History(); }
  int32_t SpaceBehindEnd() const { return storage_ ? capacity_ - end_ : 0; }
  // Whether a write of `length` bytes fits the storage as it stands, so
  // that it neither grows nor moves to new storage (a wrapped layout is
  // brought into one run in place).
  bool HasRoomFor(int32_t length) const {
    return storage_ && length >= 0 && minimumSize_ <= capacity_ && int64_t{Held()} + length <= capacity_;
  }

  // Counting mode (latency measurement).
  void StartCounting();
  void StopCounting();
  int64_t GetCounter() const { return storage_ ? counter_ : -1; }
  void ClearModeFlags(uint32_t mask) { modeFlags_ &= ~mask; }

  int AddMarkers(const uint8_t* block, const TAEMarker* records, int count);
  int GetMarkers(int64_t from, int64_t to, TAEMarker* out, int capacity, uint32_t options);
  int GetLastBlockMarkers(const uint8_t* block, TAEMarker* out, int capacity);
  // The data-end marker held outside the list (copied; null clears it).
  void SetPendingMarker(const TAEMarker* marker);
  int MarkerCount() const { return markers_.Count(); }
  // Not on the audio thread: makes the marker records, which the storage's
  // allocation does too, so that markers passing in play take no memory.
  bool ReserveMarkers() { return markers_.Reserve(); }
  bool MarkersReserved() const { return markers_.Reserved(); }
  // A block's markers in passing (see FifoMarkerList::Transfer); null
  // before the records are made, else `*capacity` records.
  TAEMarker* MarkerTransfer(int* capacity) {
    TAEMarker* t = markers_.Transfer();
    *capacity = t ? FifoMarkerList::kTransferRecords : 0;
    return t;
  }

  uint8_t* Storage() const { return storage_; }
  int32_t Capacity() const { return capacity_; }
  int32_t MinimumSize() const { return minimumSize_; }
  uint8_t* WritePosition() const { return storage_ ? storage_ + w_ : nullptr; }
  uint8_t* ReadPosition() const { return storage_ ? storage_ + r_ : nullptr; }
  int64_t TotalWritten() const { return totalWritten_; }
  int64_t TotalRead() const { return totalRead_; }
  int64_t FirstHeldPosition() const { return firstHeld_; }
  uint32_t StateFlags() const { return stateFlags_; }
  uint32_t ModeFlags() const { return modeFlags_; }
  double TempoRemainder() const { return tempoRemainder_; }

 private:
  enum class Layout { kFlat, kWrappedUnread, kWrappedHistory };
  Layout GetLayout() const;
  int32_t Oldest() const;
  void ClearMarkers();

  uint8_t* storage_ = nullptr;
  int32_t capacity_ = 0;
  int32_t minimumSize_ = 0;
  int32_t gap_ = 0;
  int32_t w_ = 0;
  int32_t r_ = 0;
  int32_t end_ = 0;
  int32_t lastBlock_ = -1;
  int32_t lastBlockLength_ = 0;
  int64_t totalWritten_ = 0;
  int64_t totalRead_ = 0;
  TAEMarker pending_{};
  bool hasPending_ = false;
  FifoMarkerList markers_;
  int64_t firstHeld_ = 0;
  int64_t secondHeld_ = 0;
  uint32_t modeFlags_ = 0;
  int64_t counter_ = -1;
  uint32_t stateFlags_ = 1;
  double tempoRemainder_ = 0.0;
};

class EffectWorkBufferSet {
 public:
  static constexpr int kMaxChannels = 32;
  explicit EffectWorkBufferSet(uint32_t userWord = 0);
  ~EffectWorkBufferSet();
  EffectWorkBufferSet(const EffectWorkBufferSet&) = delete;
  EffectWorkBufferSet& operator=(const EffectWorkBufferSet&) = delete;

  bool AttachBuffer(int channel, uint8_t* buffer, int32_t length);
  uint8_t* Detach(int channel);
  uint8_t* Get(int channel, int32_t minimumBytes = 0) const;
  int ChannelCount() const { return count_; }
  int32_t Length() const { return length_; }
  void Zero(int32_t bytes);
  void SetUserWord(uint32_t word) { user_ = word; }
  uint32_t GetUserWord(bool clear = false) {
    const uint32_t w = user_;
    if (clear) user_ = 0;
    return w;
  }
  double GetPeakDb(bool floatChannels, int channel = -1) const;

 private:
  uint8_t* channels_[kMaxChannels] = {};
  int count_ = 0;
  int32_t length_ = 0;
  uint32_t cleared1_ = 0;
  struct Owned {
    uint8_t* block = nullptr;
    int32_t size = 0;
  } owned_[kMaxChannels];
  uint32_t user_ = 0;
  uint32_t cleared2_ = 0;
};
