#pragma once
// The multi-process stretch (codes 2, 32 and 2048): the source is cut at
// its positions (beat markers or detected onsets) into segments, and each
// segment is stretched on its own in a process slot, starting exactly at
// its position, so every onset keeps its attack at its stretched place.
// Without positions ahead one default run keeps going in 8000-frame steps
// until a position ends it. Inside the engine's block; no allocation.
#include <cstdint>

#include "effects/tempo/marker_frames.h"
#include "effects/tempo/process_slots.h"
#include "effects/tempo/slice_stretch.h"
#include "effects/tempo/standard_stretch.h"

namespace rx::tempo {

// How far ahead of a segment's start positions are looked for; the engine
// has read its input that far, so the segments do not depend on how the
// output is cut into blocks.
inline constexpr int64_t kPositionHorizon = 30000;

struct MultiProcessState {
  SegmentCursor cursor;
  int64_t write = 0;   // output position of the next segment
  int32_t run = -1;    // the slot of the default run, -1 without one
  int32_t skipped = 0;  // segments no slot was free for
};

// The frame quality the high-quality code stretches its segments at (the
// engine sizes their slots for it).
inline constexpr int32_t kMultiProcessFrameQuality = 2;
// How far before an analysed onset the high-quality code cuts (frames):
// the grain processor's edge at a segment's start.
inline constexpr int32_t kOnsetLeadFrames = 200;

struct MultiProcessJob {
  SliceJob slice;
  // Ascending source positions (0 ends them); count entries.
  const int64_t* positions = nullptr;
  int32_t count = 0;
  int32_t longGrain = 0;
  int32_t shortGrain = 0;
  // Makes sure every position up to a source frame is known (the engine
  // reads its input that far); may be null.
  void (*lookAhead)(void* user, int64_t sourceFrame) = nullptr;
  void* user = nullptr;
  // With these (one per process slot) the segments are stretched by marker
  // stretching at this frame quality instead of slicing.
  MarkerStretchState* markerStates = nullptr;
  int32_t frameQuality = kMultiProcessFrameQuality;
  // With it, a slot's marker stretch is made ready (its phases taken) when
  // a segment first runs in it, false when memory is missing; without it
  // every slot was made ready before the run (as real time needs).
  bool (*prepareSlot)(void* user, int32_t index) = nullptr;
  // Source frames every cut lies before its position (none before the
  // stream's start): the onset analysis places an onset up to a few dozen
  // frames after the attack, and an attack left at the end of the segment
  // before would be stretched with that segment's last grain, which can
  // drop it. Cut earlier, it starts the next segment, laid as read.
  int32_t onsetLead = 0;
};

// Starts the segments whose output begins before blockEnd, then runs every
// running segment slot up to blockEnd. A segment that finds every slot busy
// first has the running ones carried up to blockEnd, which frees those
// done; only when segments really overlap in all 20 slots is it skipped
// (traced), the next one keeping its place. The result of the last
// AddGrain, or kNoFreeSlot when a segment was skipped.
int MultiProcessBlock(const MultiProcessJob& job, ProcessSlots& slots, MultiProcessState* state, int64_t blockEnd,
                      bool first);

}  // namespace rx::tempo
