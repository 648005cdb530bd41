/*
 * Keeps an effect's audio bytes in a ring inside one block of memory, where bytes already read
 * stay available as history until Advance releases them. Data enters through ReserveWrite and
 * CommitWrite and leaves through ReadBlock, while GiveBack and Rewind turn read bytes into unread
 * ones again. The layout is worked out from w_, r_, end_ and gap_ on demand, and Reorganise joins
 * the data into one run when a contiguous piece is needed. Markers are stored by stream byte
 * position, so moving the data leaves them valid. A separate set holds the work buffers of up to
 * 32 channels under one common length.
 */
#include "effects/framework/sample_fifo.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "effects/framework/effect_memory.h"

// Layouts of the held data (history = bytes already read, kept until Advance):
//   flat:            [gap | history | unread | free]        w == end
//   wrapped unread:  [newer unread | gap | history | older unread]   w < r
//   wrapped history: [newer history | unread | gap | older history] w >= r, w != end
// In the wrapped layouts the oldest held byte sits at w + gap.

TAFXSampleFifo::TAFXSampleFifo(int32_t minimumSize) {
  minimumSize_ = std::max<int32_t>(0, minimumSize);
  if (minimumSize > 0) Allocate(minimumSize);
}

TAFXSampleFifo::~TAFXSampleFifo() {
  Free();
  ClearMarkers();
}

void TAFXSampleFifo::ClearMarkers() { markers_.Release(); }

// Works only while there is no storage. The size is raised to minimumSize_ and remembered there;
// Free leaves that value alone, so storage made later by Reorganise is at least as large again.
bool TAFXSampleFifo::Allocate(int32_t size) {
  if (storage_ || size <= 0) return false;
  size = std::max(size, minimumSize_);
  minimumSize_ = size;
  auto* block = static_cast<uint8_t*>(AllocEffectMemory(size));
  if (!block) return false;
  Attach(block, size);
  // Markers of no effect are lost for want of these: a FIFO keeps working
  // without them, as it would without the memory for one marker.
  (void)markers_.Reserve();
  return true;
}

// Takes the block over: Free later hands it to FreeEffectMemory with capacity_, so block and size
// have to match an effect memory allocation. Storage already held is not released here and has to
// be freed first. With a null block only the offsets return to zero and the storage stays, which
// is what Clear relies on.
void TAFXSampleFifo::Attach(uint8_t* block, int32_t size) {
  if (block) {
    storage_ = block;
    capacity_ = size;
  }
  w_ = r_ = end_ = 0;
  gap_ = 0;
  stateFlags_ = (stateFlags_ & ~0xEu) | 0x1u;
}

void TAFXSampleFifo::Free() {
  lastBlock_ = -1;
  lastBlockLength_ = 0;
  FreeEffectMemory(storage_, capacity_);
  storage_ = nullptr;
  capacity_ = 0;
  gap_ = w_ = r_ = end_ = 0;
}

void TAFXSampleFifo::Reset() {
  Free();
  totalWritten_ = totalRead_ = 0;
  hasPending_ = false;
  modeFlags_ &= ~0x8u;
  firstHeld_ = secondHeld_ = 0;
  ClearMarkers();
}

void TAFXSampleFifo::Clear() {
  lastBlock_ = -1;
  lastBlockLength_ = 0;
  totalWritten_ = totalRead_ = 0;
  hasPending_ = false;
  modeFlags_ &= ~0x8u;
  firstHeld_ = secondHeld_ = 0;
  // The records stay for the markers of the next run, which would
  // otherwise be made again inside a block.
  markers_.Clear();
  if (storage_) Attach(nullptr, 0);
}

// While the data is flat, CommitWrite keeps end_ equal to w_. Wrapping starts when ReserveWrite
// sets w_ to 0 and leaves end_ where it was; from then on end_ marks the end of the older run, and
// w_ against r_ tells which kind of data is split.
TAFXSampleFifo::Layout TAFXSampleFifo::GetLayout() const {
  if (w_ == end_) return Layout::kFlat;
  return w_ < r_ ? Layout::kWrappedUnread : Layout::kWrappedHistory;
}

int32_t TAFXSampleFifo::Oldest() const { return GetLayout() == Layout::kFlat ? gap_ : w_ + gap_; }

int32_t TAFXSampleFifo::Unread() const {
  if (!storage_) return 0;
  switch (GetLayout()) {
    case Layout::kFlat:
    case Layout::kWrappedHistory:
      return w_ - r_;
    case Layout::kWrappedUnread:
      return w_ + (end_ - r_);
  }
  return 0;
}

int32_t TAFXSampleFifo::History() const {
  if (!storage_) return 0;
  switch (GetLayout()) {
    case Layout::kFlat:
      return r_ - gap_;
    case Layout::kWrappedUnread:
      return r_ - (w_ + gap_);
    case Layout::kWrappedHistory:
      return r_ + (end_ - (w_ + gap_));
  }
  return 0;
}

// Brings everything held into one run at the start of the storage, history first, and enlarges the
// storage if wantedSize, minimumSize_ or the held data exceeds it. Stream positions do not change,
// but pointers handed out earlier no longer match the data.
int TAFXSampleFifo::Reorganise(int64_t wantedSize) {
  const int32_t held = Held();
  int64_t size = std::max<int64_t>({wantedSize, minimumSize_, capacity_, held});
  if (size > std::numeric_limits<int32_t>::max()) return -2;
  if (size > capacity_) {
    // Growth doubles from the old minimum, so repeated small writes do not reallocate each time:
    // with a minimum of 1000 and 2500 wanted the unit goes 1000, 2000, 4000, and 4000 becomes the
    // new minimum. If doubling passes the int32 range, the exact size is used.
    int64_t unit = minimumSize_ > 0 ? minimumSize_ : size / 2;
    if (unit <= 0) unit = 1;
    while (unit < size) unit *= 2;
    if (unit > std::numeric_limits<int32_t>::max()) unit = size;
    size = unit;
    minimumSize_ = static_cast<int32_t>(size);
  }
  const int32_t history = History();
  const Layout layout = GetLayout();
  const int32_t oldest = Oldest();
  if (size > capacity_ || !storage_) {
    auto* block = static_cast<uint8_t*>(AllocEffectMemory(size));
    if (!block) {
      // A failed enlargement gives up the old storage as well, so the held audio is gone when -2
      // comes back.
      Free();
      return -2;
    }
    if (storage_) {
      if (layout == Layout::kFlat) {
        std::memcpy(block, storage_ + gap_, static_cast<size_t>(held));
      } else {
        const int32_t older = end_ - oldest;
        std::memcpy(block, storage_ + oldest, static_cast<size_t>(older));
        std::memcpy(block + older, storage_, static_cast<size_t>(w_));
      }
    }
    FreeEffectMemory(storage_, capacity_);
    storage_ = block;
    capacity_ = static_cast<int32_t>(size);
    (void)markers_.Reserve();  // where the storage is first made, if not before
  } else if (layout == Layout::kFlat) {
    std::memmove(storage_, storage_ + gap_, static_cast<size_t>(held));
  } else {
    // Bring the older run to the front in place: [newer | gap | older] ->
    // [older | newer | gap].
    std::rotate(storage_, storage_ + oldest, storage_ + end_);
  }
  gap_ = 0;
  r_ = history;
  w_ = end_ = held;
  // The last block is remembered as an offset into the old arrangement, so it must be forgotten
  // once the bytes have moved.
  if (lastBlock_ >= 0) {
    lastBlock_ = -1;
    lastBlockLength_ = 0;
  }
  return 0;
}

// Returns a place for `length` contiguous bytes, or null. Nothing counts as held until CommitWrite
// is called with this same pointer, and that has to happen before another call moves the write
// position or the data. `minimum` only raises the growth if the data must be reorganised; it is
// ignored while counting once bytes have been counted.
uint8_t* TAFXSampleFifo::ReserveWrite(int32_t length, int32_t minimum) {
  if (length <= 0) return nullptr;
  int32_t growth = std::max(length, minimum);
  if ((modeFlags_ & 0x4) && counter_ != 0) growth = length;
  const int32_t held = Held();
  if (storage_ && held == 0 && length <= capacity_) {
    w_ = r_ = end_ = 0;
    gap_ = 0;
    return storage_;
  }
  const Layout layout = GetLayout();
  if (storage_ && layout == Layout::kFlat && capacity_ - end_ >= length) return storage_ + w_;
  // The gap in front is reused, but must stay larger than the write: filling it completely would
  // let w_ meet the oldest byte, and with no history that is r_, where GetLayout could not see
  // unread data. Example: capacity 1000, gap_ 600, r_ 800, w_ and end_ 950. A write of 100 does
  // not fit behind 950, so w_ becomes 0; after the commit w_ is 100 and gap_ 500, the oldest byte
  // is still at 600, and 250 bytes are unread.
  if (storage_ && length < gap_) {
    if (layout == Layout::kFlat) w_ = 0;  // the data now wraps
    return storage_ + w_;
  }
  if (Reorganise(static_cast<int64_t>(held) + growth) < 0) return nullptr;
  return storage_ + w_;
}

// Accepts only the current write position, so a stale pointer commits nothing. When wrapped, gap_
// shrinks by what w_ grows, which keeps the oldest byte at w_ + gap_ in place.
int32_t TAFXSampleFifo::CommitWrite(const uint8_t* at, int32_t length) {
  if (!storage_ || at != storage_ + w_ || length <= 0) return 0;
  const bool flat = GetLayout() == Layout::kFlat;
  const int32_t room = flat ? capacity_ - w_ : gap_;
  const int32_t n = std::min(length, room);
  w_ += n;
  if (flat)
    end_ = w_;
  else
    gap_ -= n;
  totalWritten_ += n;
  if (modeFlags_ & 0x4) counter_ = (counter_ < 0 ? 0 : counter_) + n;
  return n;
}

int TAFXSampleFifo::Write(const void* data, int32_t length) {
  if (!data || length < 1) return -3;
  uint8_t* at = ReserveWrite(length, 0);
  if (!at) return -2;
  std::memcpy(at, data, static_cast<size_t>(length));
  return CommitWrite(at, length) == length ? 0 : -2;
}

// Hands out a contiguous block or nothing; too little unread data sets state flag 0x8 instead of
// giving a shorter block. The bytes become history but stay in the storage, so the pointer holds
// until the data is moved, overwritten after Advance, or freed.
uint8_t* TAFXSampleFifo::ReadBlock(int32_t length) {
  if (!storage_ || length <= 0) {
    lastBlock_ = -1;
    lastBlockLength_ = 0;
    return nullptr;
  }
  if (Unread() < length) {
    stateFlags_ |= 0x8;
    lastBlock_ = -1;
    lastBlockLength_ = 0;
    return nullptr;
  }
  if (GetLayout() == Layout::kWrappedUnread) {
    if (r_ == end_) {
      // The older unread run is used up: the history now wraps instead.
      r_ = 0;
    } else if (end_ - r_ < length) {
      // The block would run across the wrap: with 100 bytes left before end_ and 256 asked for,
      // the rest lies at the start of the storage. Held() asks for no growth, so the bytes are
      // rotated in place as long as minimumSize_ does not exceed capacity_.
      if (Reorganise(Held()) < 0) return nullptr;
    }
  }
  uint8_t* block = storage_ + r_;
  lastBlock_ = r_;
  lastBlockLength_ = length;
  r_ += length;
  totalRead_ += length;
  return block;
}

// Makes the bytes from `at` onward unread again. `at` has to lie inside the block ReadBlock gave
// last; a failed read, Reorganise, Rewind, Advance or Clear forgets that block, and the call then
// returns -1.
int TAFXSampleFifo::GiveBack(const uint8_t* at, int32_t length) {
  if (!at || length < 1) return -8;
  if (!storage_) return -4;
  if (lastBlock_ < 0 || lastBlock_ + lastBlockLength_ > capacity_) return -1;
  const int64_t offset = at - storage_;
  if (offset < lastBlock_ || offset >= lastBlock_ + lastBlockLength_) return -3;
  r_ = static_cast<int32_t>(offset);
  lastBlockLength_ = static_cast<int32_t>(offset - lastBlock_);
  lastBlock_ = static_cast<int32_t>(offset);
  totalRead_ = std::max<int64_t>(0, totalRead_ - length);
  return 0;
}

int32_t TAFXSampleFifo::Rewind() {
  const int32_t history = History();
  if (storage_) {
    // Back over the history to the oldest held byte; in the wrapped-history
    // layout this turns every held byte into unread data of the other
    // wrapped layout.
    r_ = Oldest();
    totalRead_ = std::max<int64_t>(0, totalRead_ - history);
  }
  lastBlock_ = -1;
  lastBlockLength_ = 0;
  stateFlags_ = (stateFlags_ & ~0x8u) | 0x4u;
  return history;
}

// Gives the oldest history as one run without moving the read position. Only the wrapped-history
// layout can split it, and then Reorganise puts the oldest byte at the start of the storage.
uint8_t* TAFXSampleFifo::OldestHistoryBlock(int32_t length) {
  if (!storage_ || length <= 0 || History() < length) return nullptr;
  const Layout layout = GetLayout();
  const int32_t oldest = Oldest();
  const int32_t olderRun = layout == Layout::kWrappedHistory ? end_ - oldest : r_ - oldest;
  if (olderRun >= length) return storage_ + oldest;
  if (Reorganise(Held()) < 0) return nullptr;
  return storage_;
}

// Releases the oldest held bytes so their space can be written again. A negative length releases
// the whole history; a positive one may reach past it into unread data, which is then skipped, but
// never past what is held.
int64_t TAFXSampleFifo::Advance(int64_t length, const TAFXTempoRecord* tempo, int32_t frameBytes) {
  if (!storage_) return 0;
  const int32_t heldBefore = Held();
  firstHeld_ = totalWritten_ - heldBefore;
  const double ratio = tempo ? tempo->ratio : 1.0;
  const bool flag = tempo && tempo->flag;
  const bool scaled = std::fabs(ratio - 1.0) >= 1e-6;
  const int32_t frame = frameBytes > 0 ? frameBytes : 1;
  if (scaled && length > 0) {
    // The scaled length is cut to whole frames and the remainder carried to the next call, so
    // rounding does not add up. With 1000 bytes, ratio 0.75 and 4-byte frames, 750 gives 748 with
    // 2 left over; the next call reaches 752 and leaves nothing.
    const double x = static_cast<double>(length) * ratio + tempoRemainder_;
    length = static_cast<int64_t>(std::trunc(x / frame)) * frame;
    tempoRemainder_ = x - static_cast<double>(length);
  }
  const int32_t history = History();
  int64_t n = length < 0 ? history : std::min<int64_t>(length, heldBefore);
  int64_t excess = n - history;
  // With a tempo record in effect, a length that passes the history by no more than one frame
  // releases one frame less, so that frame stays held.
  if (excess > 0 && length > 0 && (scaled || flag) && excess <= frame && n > frame) n -= frame;

  int64_t result = n;
  const Layout layout = GetLayout();
  if (layout == Layout::kFlat) {
    gap_ += static_cast<int32_t>(n);
  } else {
    const int32_t oldest = w_ + gap_;
    const int32_t olderRun = end_ - oldest;
    const bool usedUp = layout == Layout::kWrappedUnread ? n > olderRun : n >= olderRun;
    // With the older run gone only the front run is left, and the layout is flat again. Example:
    // w_ 50, oldest byte at 200, end_ 300 and n 120: 100 bytes come from the older run, the other
    // 20 from the front, so end_ becomes 50 and gap_ 20.
    if (usedUp) {
      const int32_t rest = static_cast<int32_t>(n - olderRun);
      end_ = w_;
      gap_ = rest;
      result = n - olderRun;
      if (layout == Layout::kWrappedUnread && excess > 0) {
        r_ = rest;
        excess = 0;
      }
    } else {
      gap_ += static_cast<int32_t>(n);
    }
  }
  if (excess > 0) {
    const int64_t target = r_ + excess;
    if (target <= capacity_ && target <= end_) r_ = static_cast<int32_t>(target);
  }
  // Nothing may lie before the oldest byte or behind the read position.
  if (GetLayout() == Layout::kFlat && r_ < gap_) r_ = gap_;
  lastBlock_ = -1;
  lastBlockLength_ = 0;
  const int32_t heldNow = Held();
  int64_t dropBefore = firstHeld_;
  if (heldNow == 0) {
    // Everything held is gone and the stream positions restart: no marker
    // of the dropped data may survive with a position of the old count.
    dropBefore = totalWritten_;
    totalWritten_ = totalRead_ = 0;
    w_ = r_ = end_ = gap_ = 0;
  }
  secondHeld_ = totalWritten_ - heldNow;
  // The limit is the oldest position held before this call, so markers of bytes released just now
  // survive until the next Advance. With 1000 written and 400 held it is 600: after releasing 100,
  // a marker at 650 stays, and the next call, with limit 700, removes it.
  for (int i = markers_.First(); i >= 0;) i = markers_.At(i).offset < dropBefore ? markers_.Remove(i) : markers_.Next(i);
  return result;
}

void TAFXSampleFifo::StartCounting() {
  firstHeld_ = totalWritten_ - Held();
  modeFlags_ |= 0x4;
  counter_ = 0;
}

// Also clears state flag 0x4, which Rewind sets. The counter goes to -1, the value GetCounter
// gives when there is no storage.
void TAFXSampleFifo::StopCounting() {
  stateFlags_ &= ~0x4u;
  modeFlags_ &= ~0x4u;
  counter_ = -1;
}

void TAFXSampleFifo::SetPendingMarker(const TAEMarker* marker) {
  hasPending_ = marker != nullptr;
  if (marker) pending_ = *marker;
}

// Has to be called between ReserveWrite and CommitWrite: `block` must be the write position, and
// totalWritten_ must still be the stream position of the block's first byte, because record
// offsets are added to it. Returns how many markers were taken.
int TAFXSampleFifo::AddMarkers(const uint8_t* block, const TAEMarker* records, int count) {
  if (!records || count <= 0 || !storage_ || block != storage_ + w_) return 0;
  // Storage attached from outside comes without marker records; here they
  // are made on first use, as the list once was.
  if (!markers_.Reserve()) return 0;
  const TAEMarker* lastOrdered = nullptr;
  const TAEMarker* beforeOrdered = nullptr;
  const TAEMarker* last8 = nullptr;
  const TAEMarker* last10 = nullptr;
  // Walk from the head keeping the last of each class (the tail search).
  const TAEMarker* previous = nullptr;
  for (int i = markers_.First(); i >= 0; i = markers_.Next(i)) {
    const TAEMarker* m = &markers_.At(i);
    if (m->kind & 0x7) {
      lastOrdered = m;
      beforeOrdered = previous;
    }
    if (m->kind & 0x8) last8 = m;
    if (m->kind & 0x10) last10 = m;
    previous = m;
  }
  int added = 0;
  // A data end closes the list: while it is the last ordered marker, or stands directly before
  // that one, no further records of any class are accepted.
  const bool closed = (lastOrdered && lastOrdered->kind == kMarkerDataEnd) ||
                      (beforeOrdered && beforeOrdered->kind == kMarkerDataEnd);
  if (!closed) {
    TAEMarker ordered = lastOrdered ? *lastOrdered : TAEMarker{};
    bool haveOrdered = lastOrdered != nullptr;
    int64_t pos8 = last8 ? last8->offset : 0, pos10 = last10 ? last10->offset : 0;
    bool have8 = last8 != nullptr, have10 = last10 != nullptr;
    for (int i = 0; i < count; ++i) {
      const TAEMarker& rec = records[i];
      const int64_t pos = totalWritten_ + rec.offset;
      bool take = false;
      if (rec.kind & 0x7) {
        // Ordered markers must move forward in the stream. With the last one at 500 and 480 bytes
        // written, a record at offset 24 lands on 504 and is taken, while offset 20 lands on 500
        // and passes only through the two equal-position cases, which let kind 0x1 and another
        // kind share a place.
        take = !haveOrdered || pos > ordered.offset ||
               (pos == ordered.offset && rec.kind == 0x1 && ordered.kind != 0x1) ||
               (pos == ordered.offset && added >= 2 && ordered.kind == 0x1 && rec.kind != 0x1);
      } else if (rec.kind & 0x8) {
        take = !have8 || pos > pos8;
      } else if (rec.kind & 0x10) {
        take = !have10 || pos > pos10;
      } else if (rec.kind & 0x20) {
        take = true;
      }
      if (!take) continue;
      // The pending marker stands in for the data end, so a second one is not put into the list.
      if ((rec.kind & kMarkerDataEnd) && (rec.kind & 0x7) == kMarkerDataEnd && hasPending_) continue;
      TAEMarker copy = rec;
      copy.offset = pos;
      // Records used up: the marker is dropped, as one without memory was.
      if (!markers_.AddTail(copy, (rec.kind & 0x7) != 0)) continue;
      ++added;
      if (rec.kind & 0x7) {
        ordered = copy;
        haveOrdered = true;
      } else if (rec.kind & 0x8) {
        pos8 = pos;
        have8 = true;
      } else if (rec.kind & 0x10) {
        pos10 = pos;
        have10 = true;
      }
    }
  }
  return added;
}

// Returns the number of markers found, even beyond `capacity`, so a call with a null `out` just
// counts. Both bounds are inclusive and a negative `to` leaves the range open. Option 0x1 leaves
// out the pending marker; 0x2 gives offsets relative to `from`.
int TAFXSampleFifo::GetMarkers(int64_t from, int64_t to, TAEMarker* out, int capacity,
                               uint32_t options) {
  if (out && capacity > 0) std::fill(out, out + capacity, TAEMarker{});
  int found = 0;
  auto emit = [&](const TAEMarker& m, int64_t position) {
    if (out && found < capacity) {
      out[found] = m;
      out[found].offset = position;
    }
    ++found;
  };
  const bool relative = options & 0x2;
  bool pendingGiven = !hasPending_ || (options & 0x1);
  if (!pendingGiven && pending_.offset < from) {
    emit(pending_, 0);
    pendingGiven = true;
  }
  bool dataEndSeen = false;
  for (int i = markers_.First(); i >= 0; i = markers_.Next(i)) {
    const TAEMarker& m = markers_.At(i);
    if (m.offset < from || (to >= 0 && m.offset > to)) continue;
    // The pending marker is slotted in before the first listed marker at or beyond its position,
    // which keeps the output in stream order, but not after a data end.
    if (!pendingGiven && !dataEndSeen && m.offset >= pending_.offset) {
      emit(pending_, relative ? pending_.offset - from : pending_.offset);
      pendingGiven = true;
    }
    emit(m, relative ? m.offset - from : m.offset);
    if (m.kind == kMarkerDataEnd) dataEndSeen = true;
  }
  return found;
}

int TAFXSampleFifo::GetLastBlockMarkers(const uint8_t* block, TAEMarker* out, int capacity) {
  if (!storage_ || lastBlock_ < 0 || block != storage_ + lastBlock_) return 0;
  // ReadBlock has already counted the block, so its first byte lies lastBlockLength_ before
  // totalRead_. The range is open at the end, so markers beyond the block are reported too.
  return GetMarkers(totalRead_ - lastBlockLength_, -1, out, capacity, 0x2);
}

// ---------------------------------------------------------------------------

EffectWorkBufferSet::EffectWorkBufferSet(uint32_t userWord) : user_(userWord) {}

EffectWorkBufferSet::~EffectWorkBufferSet() {
  for (auto& o : owned_) FreeEffectMemory(o.block, o.size);
}

// With a null buffer the set supplies zeroed memory of its own; a caller's buffer is used as it is
// and never freed here. Fails for a channel that is already attached, so Detach comes first.
bool EffectWorkBufferSet::AttachBuffer(int channel, uint8_t* buffer, int32_t length) {
  if (channel < 0 || channel >= kMaxChannels || channels_[channel]) return false;
  if (!buffer) {
    // An own block outlives Detach and is taken again if it is large enough, so repeated use at
    // the same length allocates once.
    Owned& o = owned_[channel];
    if (!o.block || o.size < length) {
      FreeEffectMemory(o.block, o.size);
      o.block = static_cast<uint8_t*>(AllocEffectMemory(length));
      o.size = o.block ? length : 0;
    }
    if (!o.block) return false;
    std::memset(o.block, 0, static_cast<size_t>(o.size));
    if (channel == 0) length_ = length;
    buffer = o.block;
  }
  if (length_ != 0 && length_ != length) return false;
  if (length_ == 0) length_ = length;
  channels_[channel] = buffer;
  ++count_;
  return true;
}

uint8_t* EffectWorkBufferSet::Detach(int channel) {
  if (channel < 0 || channel >= kMaxChannels || !channels_[channel]) return nullptr;
  uint8_t* b = channels_[channel];
  channels_[channel] = nullptr;
  // With the last channel gone the common length is open again, and the next attach may choose
  // another.
  if (--count_ == 0) length_ = 0;
  return b;
}

uint8_t* EffectWorkBufferSet::Get(int channel, int32_t minimumBytes) const {
  if (channel < 0 || channel >= kMaxChannels || !channels_[channel]) return nullptr;
  if (minimumBytes > 0) {
    // An own block may be longer than length_ because it was kept from a longer use; of a caller's
    // buffer only length_ bytes are known to exist.
    const int32_t have = owned_[channel].block == channels_[channel] ? owned_[channel].size : length_;
    if (have < minimumBytes) return nullptr;
  }
  return channels_[channel];
}

void EffectWorkBufferSet::Zero(int32_t bytes) {
  const int32_t n = std::min(bytes, length_);
  if (n <= 0) return;
  for (auto* c : channels_)
    if (c) std::memset(c, 0, static_cast<size_t>(n));
}

// Lengths are in bytes, hence the division by 4 or 2. A negative channel takes the loudest of
// those attached. The result is -100 with no matching channel and -140 for silence, so the two can
// be told apart.
double EffectWorkBufferSet::GetPeakDb(bool floatChannels, int channel) const {
  bool any = false;
  double peak = 0.0;
  for (int c = 0; c < kMaxChannels; ++c) {
    if (!channels_[c] || (channel >= 0 && c != channel)) continue;
    any = true;
    double p = 0.0;
    if (floatChannels) {
      const auto* s = reinterpret_cast<const float*>(channels_[c]);
      for (int32_t i = 0; i < length_ / 4; ++i) p = std::max(p, static_cast<double>(std::fabs(s[i])));
    } else {
      const auto* s = reinterpret_cast<const int16_t*>(channels_[c]);
      int m = 0;
      for (int32_t i = 0; i < length_ / 2; ++i) {
        // The lowest 16-bit value has no positive counterpart, so it counts as 32767 and reads as
        // 0 dB.
        const int v = s[i] == -32768 ? 32767 : std::abs(static_cast<int>(s[i]));
        m = std::max(m, v);
      }
      p = m / 32767.0;
    }
    peak = std::max(peak, p);
  }
  if (!any) return -100.0;
  if (peak <= 0.0) return -140.0;
  return std::clamp(20.0 * std::log10(peak), -140.0, 20.0);
}
