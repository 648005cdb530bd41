/*
 * Keeps the latest frames of a stereo stream in circular storage and serves reads by stream
 * position. ReadRing first works out which frames lie past newestEnd_, has Fill append them from
 * the source in at most two parts, then copies out across the wrap. Fill then moves oldestFrame_,
 * newestEnd_ and readBase_ together; the copy relies on the three agreeing. Each part also passes
 * its markers to the sink as stream positions. ResetRing starts the stream again at frame 0, so
 * the source is then asked from there.
 */
#include "effects/tempo/engine_ring.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "effects/framework/effect_memory.h"
#include "engine/core/diagnostic_trace.h"

namespace rx::tempo {

namespace {

constexpr int kRingMemType = 24;
constexpr int32_t kSlackFrames = 500;

// The size is given again when the storage is freed, so both calls must compute it here from the
// same frame count. A stereo frame takes 4 bytes as 16-bit and 8 as float: 1000 float frames need
// 8000 + 4000 = 12000 bytes with the slack.
int64_t StorageBytes(bool kind16, int32_t frames) {
  return kind16 ? static_cast<int64_t>(frames) * 4 + kSlackFrames * 4 : static_cast<int64_t>(frames) * 8 + kSlackFrames * 8;
}

bool NameIs(const char* name, const char* wanted) { return name && strcasecmp(name, wanted) == 0; }

void Trace(const char* text) { rx::EmptyHandler0(rx::kEngineTraceLevel, 0, 0, text); }

}  // namespace

EngineRingBuffer::EngineRingBuffer(int32_t kind, int32_t factor, int32_t baseSize, int32_t playBufferLength)
    : kind_(kind), baseSize_(std::max(baseSize, 1)), capacity_(baseSize_ + std::max(factor, 0) * std::max(playBufferLength, 0)) {
  // When this allocation fails both storage pointers stay null; reads then return -1 and StartRing
  // tries again.
  if (Allocate(capacity_)) ResetRing(std::max(factor, 0) * std::max(playBufferLength, 0));
}

EngineRingBuffer::~EngineRingBuffer() { FreeRing(); }

bool EngineRingBuffer::Allocate(int32_t frames) {
  const bool kind16 = kind_ == 1;
  void* storage = AllocEffectMemory(StorageBytes(kind16, frames), kRingMemType);
  if (!storage) return false;
  // The old storage goes only once the new one is there, so a failed allocation leaves it in
  // place. FreeRing needs the old allocatedFrames_ for its size, hence the new count is set after
  // it.
  FreeRing();
  if (kind16)
    storage16_ = static_cast<int16_t*>(storage);
  else
    storageFloat_ = static_cast<float*>(storage);
  allocatedFrames_ = frames;
  return true;
}

bool EngineRingBuffer::StartRing(int32_t playBufferLength) {
  if (!storage16_ && !storageFloat_ && !Allocate(capacity_)) return false;
  return ResetRing(playBufferLength);
}

// The samples themselves are not cleared: with newestEnd_ at 0 no read reaches them until they are
// filled again.
bool EngineRingBuffer::ResetRing(int32_t playBufferLength) {
  framesWritten_ = 0;
  writeIndex_ = 0;
  readBase_ = 0;
  oldestFrame_ = 0;
  newestEnd_ = 0;
  wrapped_ = false;
  // With -1, a marker at stream position 0 still counts as new.
  lastBeat_ = lastBar_ = dataEnd_ = -1;
  expectedPickup_ = 0;
  fresh_ = true;
  capacity_ = baseSize_ + std::max(playBufferLength, 0);
  // A longer play buffer than at allocation needs the larger storage, or
  // the writer would run past its end.
  if (capacity_ > allocatedFrames_ && !Allocate(capacity_)) {
    FreeRing();
    return false;
  }
  return true;
}

void EngineRingBuffer::FreeRing() {
  // The size comes from allocatedFrames_, not capacity_, which ResetRing may already have changed.
  if (storage16_) FreeEffectMemory(storage16_, StorageBytes(true, allocatedFrames_), kRingMemType);
  if (storageFloat_) FreeEffectMemory(storageFloat_, StorageBytes(false, allocatedFrames_), kRingMemType);
  storage16_ = nullptr;
  storageFloat_ = nullptr;
  allocatedFrames_ = 0;
  writeIndex_ = 0;
  readBase_ = 0;
}

// The caller makes sure the part fits between writeIndex_ and the end of the ring. Whatever the
// source does not deliver becomes silence, so writeIndex_ and the marker positions advance by the
// full part.
void EngineRingBuffer::FillPart(int32_t frames, const RingSource& source, RingMarkerSink* sink, int64_t sourcePos) {
  if (frames <= 0) return;
  const bool kind16 = kind_ == 1;
  void* destination = kind16 ? static_cast<void*>(storage16_ + 2 * static_cast<int64_t>(writeIndex_))
                             : static_cast<void*>(storageFloat_ + 2 * static_cast<int64_t>(writeIndex_));
  const RingMarker* markers = nullptr;
  int32_t markerCount = 0;
  int32_t got = source.read ? source.read(source.user, destination, frames, sourcePos, kind16, &markers, &markerCount) : 0;
  got = std::clamp(got, 0, frames);
  if (got < frames) {
    const size_t frameBytes = kind16 ? 4 : 8;
    std::memset(static_cast<uint8_t*>(destination) + got * frameBytes, 0, (frames - got) * frameBytes);
  }
  if (sink) PickUpMarkers(markers, markerCount, sink, sourcePos, frames);
  writeIndex_ += frames;
}

bool EngineRingBuffer::FillRing16(int32_t n, const RingSource& source, RingMarkerSink* sink, int64_t sourcePos) {
  return kind_ == 1 && Fill(n, source, sink, sourcePos, "RB Anforderung Länge kleiner Null");
}

bool EngineRingBuffer::FillRingFloat(int32_t n, const RingSource& source, RingMarkerSink* sink, int64_t sourcePos) {
  return kind_ != 1 && Fill(n, source, sink, sourcePos, "RB Anforderung < 0");
}

bool EngineRingBuffer::Fill(int32_t n, const RingSource& source, RingMarkerSink* sink, int64_t sourcePos,
                            const char* negativeText) {
  if (n <= 0) {
    Trace(negativeText);
    return false;
  }
  if (n >= capacity_) {
    Trace("RB Anforderung > RBSize");
    return false;
  }
  if (!storage16_ && !storageFloat_) return false;
  // A fill that ends exactly at the capacity takes the other branch, so writeIndex_ returns to 0
  // and the second part is empty. With capacity 1000, writeIndex_ 900 and n 300, 100 frames go to
  // the end and 200 to the start.
  if (writeIndex_ + n < capacity_) {
    FillPart(n, source, sink, sourcePos);
  } else {
    const int32_t first = capacity_ - writeIndex_;
    FillPart(first, source, sink, sourcePos);
    wrapped_ = true;
    writeIndex_ = 0;
    FillPart(n - first, source, sink, sourcePos + first);
  }
  framesWritten_ += n;
  newestEnd_ = framesWritten_;
  if (wrapped_) {
    // Once wrapped, the ring is full and the next slot to be written holds the oldest frame, so
    // reading starts at writeIndex_.
    oldestFrame_ = newestEnd_ - capacity_;
    readBase_ = writeIndex_ >= capacity_ ? 0 : writeIndex_;
  } else {
    oldestFrame_ = 0;
    readBase_ = 0;
  }
  return true;
}

int32_t EngineRingBuffer::ReadRing(float* outFloat, int16_t* out16, int64_t pos, int32_t n, const RingSource& source,
                                   RingMarkerSink* sink, bool noFill) {
  if (n <= 0) return 0;
  auto silence = [&] {
    if (outFloat) std::memset(outFloat, 0, static_cast<size_t>(n) * 8);
    if (out16) std::memset(out16, 0, static_cast<size_t>(n) * 4);
  };
  if (n > capacity_ || (!storage16_ && !storageFloat_)) {
    silence();
    return -1;
  }
  if (pos + n > newestEnd_) {
    // Counted from the ring's end, not from pos, so frames skipped by a jump ahead are filled too
    // and the stream stays without gaps.
    const int64_t missing = pos + n - newestEnd_;
    if (missing >= capacity_) {
      Trace("Man will mehr lesen als im Ringbuffer vorhanden ist");
      silence();
      return -1;
    }
    // The missing frames continue the stream where the ring ends.
    if (!noFill) {
      if (kind_ == 1)
        FillRing16(static_cast<int32_t>(missing), source, sink, newestEnd_);
      else
        FillRingFloat(static_cast<int32_t>(missing), source, sink, newestEnd_);
    }
    if (pos + n > newestEnd_) Trace("Ringbuffermaterial zu wenig am Ende");
  }
  // Tested after the fill, which may itself have overwritten the oldest frames. The output then
  // begins with the oldest frame still held.
  if (pos < oldestFrame_) {
    Trace("Ringbuffermaterial zu wenig am Anfang");
    pos = oldestFrame_;
  }
  int64_t available = std::max<int64_t>(0, std::min<int64_t>(n, newestEnd_ - pos));
  // With capacity 1000 and 1200 frames written, oldestFrame_ and readBase_ are both 200: position
  // 1050 gives index 1050, wrapped to 50. For a frame the ring holds, one subtraction is enough.
  int64_t index = pos + readBase_ - oldestFrame_;
  if (index >= capacity_) index -= capacity_;
  const bool kind16 = kind_ == 1;
  int16_t* at16 = kind16 ? storage16_ + 2 * index : nullptr;
  float* atFloat = kind16 ? nullptr : storageFloat_ + 2 * index;
  for (int64_t i = 0; i < n; ++i) {
    float l = 0.0f, r = 0.0f;
    int16_t l16 = 0, r16 = 0;
    if (i < available) {
      if (kind16) {
        l16 = at16[0];
        r16 = at16[1];
        // Floats keep the 16-bit scale; nothing is normalised to 1.0.
        l = l16;
        r = r16;
        at16 = WrapForward16(at16 + 2);
      } else {
        l = atFloat[0];
        r = atFloat[1];
        // The clamp must come before the cast, which is undefined for values outside the 16-bit
        // range: 40000 becomes 32767.
        l16 = static_cast<int16_t>(std::clamp(l, -32768.0f, 32767.0f));
        r16 = static_cast<int16_t>(std::clamp(r, -32768.0f, 32767.0f));
        atFloat = WrapForwardFloat(atFloat + 2);
      }
    }
    if (outFloat) outFloat[2 * i] = l, outFloat[2 * i + 1] = r;
    if (out16) out16[2 * i] = l16, out16[2 * i + 1] = r16;
  }
  return static_cast<int32_t>(available);
}

int16_t* EngineRingBuffer::WrapForward16(int16_t* p) const {
  return p && storage16_ && p >= storage16_ + 2 * static_cast<int64_t>(capacity_) ? storage16_ : p;
}

float* EngineRingBuffer::WrapForwardFloat(float* p) const {
  return p && storageFloat_ && p >= storageFloat_ + 2 * static_cast<int64_t>(capacity_) ? storageFloat_ : p;
}

int16_t* EngineRingBuffer::WrapBack16(int16_t* p) const {
  if (!p || !storage16_) return p;
  // A cursor on the very start moves too, to just past the last frame, so the caller must step
  // back before reading there.
  if (p < storage16_ + 1) p += 2 * static_cast<int64_t>(capacity_);
  if (p < storage16_) Trace("Ringbuffer Zeiger vor dem Anfang");
  return p;
}

float* EngineRingBuffer::WrapBackFloat(float* p) const {
  if (!p || !storageFloat_) return p;
  if (p < storageFloat_ + 1) p += 2 * static_cast<int64_t>(capacity_);
  if (p < storageFloat_) Trace("Ringbuffer Zeiger vor dem Anfang");
  return p;
}

// Runs once per filled part. The data end is looked for first, since finding it keeps the beats
// already listed, and it is itself entered among the beats.
void EngineRingBuffer::PickUpMarkers(const RingMarker* markers, int32_t count, RingMarkerSink* sink,
                                     int64_t streamPos, int32_t n) {
  if (streamPos != expectedPickup_) Trace("Markersaugfunktion Startpos Diskontuninität");
  expectedPickup_ = streamPos + n;
  bool foundEnd = false;
  for (int32_t i = 0; i < count && markers; ++i) {
    if (!NameIs(markers[i].name, "Data end")) continue;
    const int64_t e = markers[i].position + streamPos;
    if (e != dataEnd_) {
      dataEnd_ = e;
      if (sink->beatCount < RingMarkerSink::kLimit)
        sink->beats[sink->beatCount++] = e;
      else
        sink->overflow = true;
    }
    foundEnd = true;
    break;
  }
  // A part without markers leaves the sink alone, even when keepList is off.
  if (count <= 0 && !foundEnd) return;
  if (!sink->keepList && !foundEnd) sink->beatCount = sink->beatBase;
  for (int32_t i = 0; i < count && markers; ++i) {
    const int64_t e = markers[i].position + streamPos;
    if (NameIs(markers[i].name, "Beat")) {
      // Only positions beyond the last one taken count, which drops repeats: after 4920, a second
      // 4920 is skipped and 9600 is taken.
      if (e <= lastBeat_) continue;
      if (sink->beatCount >= RingMarkerSink::kLimit) {
        Trace("zu viele Marker ");
        sink->overflow = true;
        return;
      }
      sink->beats[sink->beatCount++] = e;
      lastBeat_ = e;
    } else if (NameIs(markers[i].name, "Quar")) {
      // Bars have their own last position, so a bar on the same frame as a beat is kept.
      if (e <= lastBar_) continue;
      if (sink->barCount >= RingMarkerSink::kLimit) {
        sink->overflow = true;
        return;
      }
      sink->bars[sink->barCount++] = e;
      lastBar_ = e;
    }
  }
}

}  // namespace rx::tempo
