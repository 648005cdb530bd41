#pragma once
// The ring of stereo frames the tempo/pitch engine reads its input through.
// It fills on demand from the effect's input, so the engine can look back
// over recent material and ahead of its position, and hands on the beat
// markers of each stretch it reads (once, even when a stretch is read
// twice). One ring per engine, used on the engine's thread only.
#include <cstdint>

namespace rx::tempo {

// A marker of a filled stretch: its position relative to the stretch start.
struct RingMarker {
  int64_t position = 0;
  const char* name = nullptr;
};

// Where the ring's frames come from: `read` writes `frames` frames (two
// 16-bit values or two floats each, by `kind16`) taken at `sourcePos` and
// may point `markers` at the markers of that stretch. Returns the frames
// delivered (the rest is silence).
struct RingSource {
  void* user = nullptr;
  int32_t (*read)(void* user, void* destination, int32_t frames, int64_t sourcePos, bool kind16,
                  const RingMarker** markers, int32_t* markerCount) = nullptr;
};

// The beat and bar positions the ring hands to the engine.
struct RingMarkerSink {
  static constexpr int32_t kLimit = 15000;
  // Read only below their counts, and never cleared: the engine makes the
  // sink without writing them, so the pages its markers never reach stay
  // out of memory (most streams bring few markers, if any).
  int64_t beats[kLimit];
  int64_t bars[kLimit];
  int32_t beatCount = 0;
  int32_t barCount = 0;
  int32_t beatBase = 0;
  bool keepList = false;
  // Set when more markers came than the arrays hold; the engine fails the
  // block instead of overwriting the oldest positions.
  bool overflow = false;

  // The stream starts over: beats after the kept base and bars are taken
  // anew as the ring hands them on.
  void Rewind() {
    beatCount = beatBase;
    barCount = 0;
  }
};

class EngineRingBuffer {
 public:
  // kind 1 stores 16-bit frames, any other kind floats.
  EngineRingBuffer(int32_t kind, int32_t factor, int32_t baseSize, int32_t playBufferLength);
  ~EngineRingBuffer();
  EngineRingBuffer(const EngineRingBuffer&) = delete;
  EngineRingBuffer& operator=(const EngineRingBuffer&) = delete;

  // Allocates the storage when missing, then resets. False without memory.
  bool StartRing(int32_t playBufferLength);
  // Clears every position; storage too small for the new capacity is
  // reallocated. False when that allocation failed (the ring then holds
  // nothing and refuses every read).
  bool ResetRing(int32_t playBufferLength);
  void FreeRing();

  // Delivers n frames from stream position pos as float pairs (outFloat) or
  // 16-bit pairs (out16), filling from the source as needed. Returns the
  // frames delivered, or -1 when the request cannot be served (it would
  // need more than the ring holds); the output is then silence.
  int32_t ReadRing(float* outFloat, int16_t* out16, int64_t pos, int32_t n, const RingSource& source,
                   RingMarkerSink* sink, bool noFill);
  // Append n frames read from the source at sourcePos, each into the
  // storage of its kind (a fill of the other kind is refused). False when
  // the request is not positive or not below the capacity.
  bool FillRing16(int32_t n, const RingSource& source, RingMarkerSink* sink, int64_t sourcePos);
  bool FillRingFloat(int32_t n, const RingSource& source, RingMarkerSink* sink, int64_t sourcePos);

  // A cursor into the storage one frame on / one frame back, wrapped at the
  // ring's ends: forward at or beyond 2 x capacity values from the start
  // goes back to the start; back before the start goes to start + capacity
  // frames (the last frame then lies just before it).
  int16_t* WrapForward16(int16_t* p) const;
  float* WrapForwardFloat(float* p) const;
  int16_t* WrapBack16(int16_t* p) const;
  float* WrapBackFloat(float* p) const;

  // 1 stores 16-bit frames, any other value floats.
  int32_t kind() const { return kind_; }
  // Frames the storage holds (the capacity it was last allocated for).
  int32_t allocatedFrames() const { return allocatedFrames_; }
  // The storage of the ring's kind (null for the other kind).
  int16_t* storage16() const { return storage16_; }
  float* storageFloat() const { return storageFloat_; }
  bool fresh() const { return fresh_; }
  void clearFresh() { fresh_ = false; }
  int32_t capacity() const { return capacity_; }
  int32_t baseSize() const { return baseSize_; }
  int64_t oldestFrame() const { return oldestFrame_; }
  int64_t newestEnd() const { return newestEnd_; }
  int32_t writeIndex() const { return writeIndex_; }
  bool wrapped() const { return wrapped_; }
  int64_t dataEnd() const { return dataEnd_; }

 private:
  bool Allocate(int32_t frames);
  bool Fill(int32_t n, const RingSource& source, RingMarkerSink* sink, int64_t sourcePos, const char* negativeText);
  void FillPart(int32_t frames, const RingSource& source, RingMarkerSink* sink, int64_t sourcePos);
  void PickUpMarkers(const RingMarker* markers, int32_t count, RingMarkerSink* sink, int64_t streamPos,
                     int32_t n);

  int32_t kind_;
  int32_t baseSize_;
  int32_t capacity_;
  int32_t allocatedFrames_ = 0;
  int16_t* storage16_ = nullptr;
  float* storageFloat_ = nullptr;
  bool fresh_ = true;
  int64_t framesWritten_ = 0;
  int32_t writeIndex_ = 0;
  int32_t readBase_ = 0;
  int64_t oldestFrame_ = 0;
  int64_t newestEnd_ = 0;
  bool wrapped_ = false;
  int64_t lastBeat_ = -1;
  int64_t lastBar_ = -1;
  int64_t dataEnd_ = -1;
  int64_t expectedPickup_ = 0;
};

}  // namespace rx::tempo
