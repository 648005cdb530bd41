#pragma once
// The process slots of the grain-based stretch modes: each carries the
// state of one segment (its source range, read and write positions, splice
// and transition lengths), and the multi-process mode runs one sub-process
// per segment in them. Also the beat-grid filter that keeps the detected
// onsets which fit the analysis tempo. Inside the engine's block; no locks,
// no allocation.
#include <array>
#include <cstddef>
#include <cstdint>

namespace rx::tempo {

inline constexpr int kProcessSlotCount = 20;
// A position not set yet.
inline constexpr int64_t kUnsetPosition = 800000000;
// AllocProcessSlot: every slot is busy.
inline constexpr int kNoFreeSlot = -999;
// Kind of a sub-process slot of the multi-process mode.
inline constexpr int32_t kSubProcessKind = 4;

struct ProcessSlot {
  int64_t segmentEnd = 0;
  int64_t limit = 0;
  int64_t segmentStart = 0;
  int64_t outputEnd = kUnsetPosition;
  int64_t firstPosition = 0;
  int64_t firstOutput = 0;
  int64_t readPosition = 0;
  int64_t writePosition = 0;
  int32_t inUse = 0;  // 0 free, 1 running
  int32_t kind = 0;
  int32_t index = 0;
  int32_t sequence = 0;
  bool endOfRun = false;  // the final segment is being written
  bool firstGrain = false;
  bool endFlag = false;
  bool endGrain[2] = {false, false};
  bool done = false;
  bool restart = false;
  bool spectral = false;
  int32_t spliceOffset = 0;
  int32_t previousWindow = 0;
  int32_t grainLength = 0;
  int32_t leadingTransition = 0;
  int32_t trailingTransition = 0;
  int32_t longSplice = 0;
  int32_t shortSplice = 0;
  // The slicing walk: the current splice cycle starts at source cycleRead
  // (kept exact, so rounding never drifts the tempo) and output cycleWrite;
  // its pieces copy the source at a fixed offset (source - output), the
  // next piece starts at output pieceWrite; the cycle ends at cycleEnd.
  double cycleRead = 0.0;
  double cycleOutput = 0.0;
  double cycleRatio = 1.0;
  int64_t cycleWrite = 0;
  int64_t cycleEnd = 0;
  int64_t pieceWrite = 0;
  int64_t offset = 0;
  int32_t incomingFade = 0;  // the overlap with the piece before
  // Where the current cycle began (exact), for placing an onset in it.
  double cycleStartRead = 0.0;
  double cycleStartOutput = 0.0;
  int32_t positionIndex = 0;  // the next onset position not yet passed
  int64_t lastOnset = -1;     // the onset the last cycle started at
  bool onsetSplice = false;   // the next cycle starts so an onset lands in place
  bool cycleOpen = false;
};

// What StartProcessSlot copies into a slot.
struct ProcessSlotStart {
  int64_t segmentStart = 0;
  int64_t segmentEnd = 0;
  int64_t limit = 0;
  int64_t firstPosition = 0;
  int64_t firstOutput = 0;
  int64_t outputEnd = kUnsetPosition;
  int32_t grainLength = 0;
  int32_t kind = kSubProcessKind;
  bool endOfRun = false;
  bool spectral = false;
};

class ProcessSlots {
 public:
  // Every slot becomes the template (its segment end as first position,
  // its start as first output position); counter and multi-process end are
  // cleared.
  void InitProcessSlots(const ProcessSlot& slotTemplate);
  void ClearProcessSlots();
  // The first free slot, kNoFreeSlot when every one is busy. Taking the last
  // one counts as a near miss (lastSlotTaken).
  [[nodiscard]] int AllocProcessSlot();
  // False for an index out of range or a slot already in use.
  bool StartProcessSlot(int index, const ProcessSlotStart& start);
  // A running sub-process whose read position reached its end, or that is
  // done, becomes free.
  void FinishProcessSlots();
  // doneOnly: only the done flags are cleared; else the end-grain flags are
  // cleared and every slot restarts.
  void ResetProcessSlots(bool doneOnly);
  [[nodiscard]] bool AnySlotDone() const;
  [[nodiscard]] int64_t ProcessSlotsMaxWrite() const;
  // The longest stretch of source a running slot not done has still to read.
  [[nodiscard]] int64_t ProcessSlotsMaxPending() const;
  // Slots in the end-of-run state take end, limit and the output end of
  // end x ratio, snapped to `snap` when within 2.
  void SetSlotsOutputEnd(int64_t end, int64_t limit, double ratio, int64_t snap);
  // Done slots without an end take the marker and its output end
  // (position / ratio); an unset multi-process end becomes position x ratio.
  void SetSlotsEndFromMarker(int64_t position, double ratio);

  ProcessSlot& slot(int index) { return slots_[static_cast<size_t>(index)]; }
  const ProcessSlot& slot(int index) const { return slots_[static_cast<size_t>(index)]; }
  [[nodiscard]] int64_t GetMultiProcessEnd() const { return multiProcessEnd_; }
  void SetMultiProcessEnd(int64_t end) { multiProcessEnd_ = end; }
  int32_t lastSlotTaken() const { return lastSlotTaken_; }

 private:
  std::array<ProcessSlot, kProcessSlotCount> slots_{};
  int32_t sequence_ = 0;
  int64_t multiProcessEnd_ = kUnsetPosition;
  int32_t lastSlotTaken_ = 0;
};

// An onset the input analysis found, with how strongly and how often.
struct DetectedOnset {
  int64_t position = 0;
  double strength = 0.0;
  double weight = 0.0;
};

// Accepted onsets: a ring of 100 source positions (0 ends the valid ones).
struct BeatGridRing {
  static constexpr int kLength = 100;
  std::array<int64_t, kLength> positions{};
  int32_t next = 0;  // where the next accepted onset goes
  // The last accepted onset, which a close follower may replace.
  int64_t lastPosition = -1;
  double lastStrength = 0.0;
  double lastWeight = 0.0;
};

// Keeps the onsets that lie near the beat grid of `bpm` at the stream's
// rate (a beat is 60 x rate / bpm samples): within 900 of a beat, 750 of a
// half beat, 600 of a third, a quarter or three quarters of one; strong
// ones (strength above 1000 or weight above 10) and the first one always.
// Onsets at or before `after` were filtered before; beats beyond `limit`
// end the search. An onset within 4999 of the last accepted one replaces
// it only when it is about as strong, else it is skipped. Answers how many
// were taken into the ring.
int FilterBeatGrid(BeatGridRing* ring, const DetectedOnset* onsets, int count, int64_t after, double bpm,
                   int32_t sampleRate, int64_t limit);

// The positions of an onset ring that fit the beat grid, for the stretch
// that cuts at them: accepted into a wrapping ring as the filter takes
// them, and laid out as the onset ring is (ascending, 0 ends them).
struct GridPositions {
  BeatGridRing accepted;
  int64_t takenUpTo = 0;  // onsets up to here were looked at
  std::array<int64_t, BeatGridRing::kLength> ordered{};
};

// Looks at the onsets of `onsets` (ascending, 0 ends them; `strengths`
// beside them, or null) after those looked at before: filtered to the
// grid of a beat of beatFrames source frames, or, while no beat was found
// (beatFrames 0), taken as they are. `ordered` then holds every accepted
// position still in the ring, oldest first.
void UpdateGridPositions(GridPositions* grid, const int64_t* onsets, const float* strengths, int32_t length,
                         double beatFrames, int32_t sampleRate);

}  // namespace rx::tempo
