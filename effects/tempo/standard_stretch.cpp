#include "effects/tempo/standard_stretch.h"

#include <algorithm>
#include <cmath>

#include "effectui/compute/grain_helpers.h"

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

int StandardStretchBlock(GrainProcessor& grains, const GrainSource& source, double ratio, int64_t blockEnd,
                         const int64_t* ring, bool first, bool patched, StandardStretchState* state) {
  if (!state) return kGrainNoMemory;
  state->grains.leadingTransition = kLeadingTransition;
  state->grains.trailingTransition = kTrailingTransition;
  const int64_t piece = patched ? 25000 : 15000;
  // Each grain is stretched by the block's ratio, so that it fills the
  // room the write position moves on by: laid at its source length, a
  // stretch would leave silence between segments and a squeeze would pile
  // them on top of each other.
  GrainDescription description;
  description.secondFactor = ratio;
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
  }
  while (state->writePosition < static_cast<double>(blockEnd) && !state->done) {
    int64_t s = 0, e = 0;
    NextSegment(ring, kPositionRingLength, &state->cursor, state->slotEnd, kDefaultSegmentLength, &s, &e);
    int64_t length = e - s;
    if (length < 1) break;
    if (first) {
      // The first grain reaches the first position, up to a limit; the rest
      // is the next segment.
      length = std::min<int64_t>(length, patched ? 45000 : 35000);
      e = s + length;
      state->cursor.position = e;
      result = grains.AddGrain(Piece(s, static_cast<int64_t>(state->writePosition), length, 0,
                                     kTrailingTransition, state->slotEnd),
                               description, &state->grains, source);
      first = false;
    } else if (length <= piece) {
      result = grains.AddGrain(Piece(s, static_cast<int64_t>(state->writePosition), length, kLeadingTransition,
                                     kTrailingTransition, state->slotEnd),
                               description, &state->grains, source);
    } else {
      // Whole pieces overlap their neighbours by a fade; the rest follows.
      const int64_t pieces = length / piece;
      const int64_t out = static_cast<int64_t>(state->writePosition);
      for (int64_t i = 0; i < pieces && result == kGrainAdded; ++i) {
        result = grains.AddGrain(Piece(s + i * piece, out + at(i * piece), piece + (i == 0 ? kPieceFade : 2 * kPieceFade),
                                       i == 0 ? kLeadingTransition : kPieceFade, kPieceFade, state->slotEnd),
                                 description, &state->grains, source);
      }
      if (result == kGrainAdded && length % piece > 0) {
        result = grains.AddGrain(Piece(s + pieces * piece, out + at(pieces * piece), length % piece, kPieceFade,
                                       kTrailingTransition, state->slotEnd),
                                 description, &state->grains, source);
      }
    }
    if (result != kGrainAdded) break;
    state->readPosition = e;
    state->writePosition += static_cast<double>(RoundToInt(static_cast<double>(length) * ratio, 0.5));
    if (state->finalState && e >= state->slotEnd) state->done = true;
  }
  return result;
}

}  // namespace rx::tempo
