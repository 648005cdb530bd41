#pragma once
// The standard stretch mode (code 4): the source is cut at its onsets (or,
// without any, every 8000 samples) into segments that are laid whole at
// their stretched output positions, long ones as pieces; each grain
// cross-fades into the next, which starts where the source continues it in
// phase. Inside the engine's block.
#include <cstdint>

#include "effects/tempo/grain_engine.h"

namespace rx::tempo {

inline constexpr int32_t kDefaultSegmentLength = 8000;
inline constexpr int32_t kPositionRingLength = 100;
// The longest grain the standard stretch lays: a run's first grain (at most
// 45000 frames), its fade and join search, and the edge fade of a slot.
inline constexpr int32_t kLongestStandardGrain = 45000 + 900 + 300 + 200;

// Segment types of NextSegment.
enum SegmentType : int {
  kSegmentPlain = 0,           // between two positions
  kSegmentContinuesDefault = 1,  // a default run that reaches a position
  kSegmentNewDefault = 2,      // no position ahead: a default length
  kSegmentDefaultOn = 3,       // the default run goes on
};

// Where the walk over the position ring stands.
struct SegmentCursor {
  int32_t index = 0;
  int64_t position = 0;
  bool defaultState = false;
};

// The next segment [start, end) from the cursor's position: up to the next
// ring position after it (ring entries ascend; 0 ends them), else a default
// length. Near the slot end (within 200000) the segment stops there; at the
// end itself it is [end, end + 1000). Answers the type.
int NextSegment(const int64_t* ring, int32_t ringLength, SegmentCursor* cursor, int64_t slotEnd,
                int32_t defaultLength, int64_t* start, int64_t* end);

struct StandardStretchState {
  SegmentCursor cursor;
  int64_t firstPosition = 0;
  int64_t firstOutput = 0;  // output position of the first position
  int64_t readPosition = 0;
  double writePosition = 0.0;  // output position
  int64_t slotEnd = 1LL << 40;
  bool finalState = false;
  bool done = false;
  bool restart = false;  // the next block starts over like the first
  // The cross-fade the last grain ends with (0: none yet); its sound there
  // waits in the scratch's target for the next grain to match when kept.
  int32_t joinFade = 0;
  bool tailKept = false;
  GrainSlotState grains;
};

struct SliceScratch;

// Lays the segments whose output starts before blockEnd. ratio: output
// samples per source sample. patched: beat markers were patched in (longer
// first grain and pieces). scratch: the splice windows that match each
// grain to the one before (reserved for at least 1000 frames; without it
// the grains cross-fade unmatched). The result of the last AddGrain.
int StandardStretchBlock(GrainProcessor& grains, const GrainSource& source, double ratio, int64_t blockEnd,
                         const int64_t* ring, bool first, bool patched, StandardStretchState* state,
                         SliceScratch* scratch = nullptr);

}  // namespace rx::tempo
