#include "effects/tempo/standard_stretch.h"

#include <algorithm>
#include <cmath>

#include "effects/compute/grain_helpers.h"
#include "effects/tempo/slice_stretch.h"

namespace rx::tempo {

namespace {

constexpr int32_t kLeadingTransition = 25;
constexpr int32_t kTrailingTransition = 600;
constexpr int32_t kPieceFade = 900;
constexpr int64_t kNearSlotEnd = 200000;

GrainRequest Piece(int64_t source, int64_t output, int64_t length, int32_t fadeIn, int32_t fadeOut, int64_t slotEnd) {
  GrainRequest r;
  r.sourceStart = source;
  r.outputStart = output;
  r.length = static_cast<int32_t>(std::clamp<int64_t>(length, 0, 1 << 30));
  r.sourceEnd = source + r.length;
  r.slotLength = slotEnd;
  r.fadeIn = fadeIn;
  r.fadeOut = fadeOut;
  return r;
}

}  // namespace

int NextSegment(const int64_t* ring, int32_t ringLength, SegmentCursor* cursor, int64_t slotEnd,
                int32_t defaultLength, int64_t* start, int64_t* end) {
  const int64_t s = cursor->position;
  int64_t e = 0;
  for (int32_t i = cursor->index; ring && i < ringLength && ring[i] != 0; ++i) {
    if (ring[i] > s) {
      e = ring[i];
      cursor->index = i;  // passed once the walk stands on it
      break;
    }
  }
  int type;
  if (e > s) {
    type = cursor->defaultState ? kSegmentContinuesDefault : kSegmentPlain;
    cursor->defaultState = false;
  } else {
    e = s + defaultLength;
    type = cursor->defaultState ? kSegmentDefaultOn : kSegmentNewDefault;
    cursor->defaultState = true;
  }
  if (s >= slotEnd) {
    *start = slotEnd;
    *end = slotEnd + 1000;
    cursor->position = *end;
    return type;
  }
  if (e > slotEnd && slotEnd - s < kNearSlotEnd) e = slotEnd;
  *start = s;
  *end = e;
  cursor->position = e;
  return type;
}

namespace {

// How far a join may move its next grain's source to meet the grain before
// in phase: half a segment join's cross-fade either way, so the search
// covers a whole period of tones down to 73 Hz at 44.1 kHz.
constexpr int32_t kJoinSearch = kTrailingTransition / 2;

// Lays the source [from, to) at the output [outFrom, outTo) as one grain
// that runs on by fadeOut frames past both ends, fading out there while the
// next grain fades in: the two cross-fade instead of meeting edge to edge.
// A grain after another starts where the source best continues what the
// one before sounds in their cross-fade, so the two add in phase; its
// stretch is chosen so that it ends exactly where the next one starts.
int LayJoined(GrainProcessor& grains, const GrainSource& source, SliceScratch* scratch, int64_t from, int64_t to,
              int64_t outFrom, int64_t outTo, int32_t fadeOut, StandardStretchState* state) {
  const int32_t fadeIn = state->joinFade;
  const bool match = fadeIn > 0 && state->tailKept && scratch && fadeIn <= scratch->maxGrain &&
                     2 * (static_cast<int64_t>(fadeIn) + 2 * kJoinSearch) <= scratch->candidateValues;
  int64_t start = from;
  if (match) {
    ReadSourceFrames(source, from - kJoinSearch, fadeIn + 2 * kJoinSearch, scratch->candidates.get());
    start = std::max<int64_t>(from + FindSplice(scratch->target.get(), scratch->candidates.get(), fadeIn,
                                                kJoinSearch, 2),
                              0);
  }
  const bool keepTail = scratch && fadeOut > 0 && fadeOut <= scratch->maxGrain;
  GrainRequest r = Piece(start, outFrom, to + fadeOut - start, fadeIn, fadeOut, state->slotEnd);
  r.fadeAfterStretch = true;
  r.tail = keepTail ? scratch->target.get() : nullptr;
  r.tailFrames = keepTail ? fadeOut : 0;
  // Aimed half a frame high: the stretch truncates its length.
  const int64_t out = outTo + fadeOut - outFrom;
  GrainDescription description;
  description.secondFactor = r.length > 0 ? (static_cast<double>(out) + 0.5) / r.length : 1.0;
  const int result = grains.AddGrain(r, description, &state->grains, source);
  state->joinFade = fadeOut;
  state->tailKept = keepTail;
  return result;
}

}  // namespace

int StandardStretchBlock(GrainProcessor& grains, const GrainSource& source, double ratio, int64_t blockEnd,
                         const int64_t* ring, bool first, bool patched, StandardStretchState* state,
                         SliceScratch* scratch) {
  if (!state) return kGrainNoMemory;
  state->grains.leadingTransition = kLeadingTransition;
  state->grains.trailingTransition = kTrailingTransition;
  const int64_t piece = patched ? 25000 : 15000;
  // Each grain is stretched by the block's ratio, so that it fills the
  // room the write position moves on by: laid at its source length, a
  // stretch would leave silence between segments and a squeeze would pile
  // them on top of each other.
  auto at = [ratio](int64_t sourceOffset) {
    return static_cast<int64_t>(RoundToInt(static_cast<double>(sourceOffset) * ratio, 0.5));
  };
  int result = kGrainAdded;
  if (state->restart) first = true;
  if (first) {
    state->restart = false;
    state->readPosition = state->firstPosition;
    state->writePosition = static_cast<double>(state->firstOutput) + static_cast<double>(state->firstPosition) * ratio;
    state->cursor = SegmentCursor{};
    state->cursor.position = state->firstPosition;
    state->done = false;
    // The stream starts with its first grain, not inside a cross-fade.
    state->joinFade = 0;
  }
  while (state->writePosition < static_cast<double>(blockEnd) && !state->done) {
    int64_t s = 0, e = 0;
    NextSegment(ring, kPositionRingLength, &state->cursor, state->slotEnd, kDefaultSegmentLength, &s, &e);
    int64_t length = e - s;
    if (length < 1) break;
    const int64_t out = static_cast<int64_t>(state->writePosition);
    const bool whole = first || length <= piece;
    if (first) {
      // The first grain reaches the first position, up to a limit; the rest
      // is the next segment.
      length = std::min<int64_t>(length, patched ? 45000 : 35000);
      e = s + length;
      state->cursor.position = e;
      first = false;
    }
    // The first grain and a segment up to a piece are one grain; a longer
    // one goes in pieces that cross-fade over the pieces' fade, the last
    // over the segment's.
    const int64_t pieces = whole ? 1 : length / piece + (length % piece > 0 ? 1 : 0);
    for (int64_t i = 0; i < pieces && result == kGrainAdded; ++i) {
      const int64_t a = i * piece, b = i + 1 < pieces ? (i + 1) * piece : length;
      const int32_t fade = i + 1 < pieces ? kPieceFade : kTrailingTransition;
      result = LayJoined(grains, source, scratch, s + a, s + b, out + at(a), out + at(b), fade, state);
    }
    if (result != kGrainAdded) break;
    state->readPosition = e;
    state->writePosition += static_cast<double>(RoundToInt(static_cast<double>(length) * ratio, 0.5));
    if (state->finalState && e >= state->slotEnd) state->done = true;
  }
  return result;
}

}  // namespace rx::tempo
