#pragma once
// The slicing stretch (codes 8 and 128, and the segments of the
// multi-process mode): the source is copied in pieces that cross-fade over
// one grain length u; every splice cycle repeats (stretching) or skips
// (shrinking) u frames, and the piece that opens a cycle is moved, within
// half a grain, to where its start best continues what the previous piece
// fades out with (cross-correlation), so periodic material keeps its phase.
// Inside the engine's block; the windows are the engine's, nothing is
// allocated.
#include <cstdint>
#include <memory>
#include <vector>

#include "effects/tempo/grain_engine.h"
#include "effects/tempo/process_slots.h"

namespace rx::tempo {

// Frames of the plain pieces beyond the cross-fades: long splice cycles are
// laid as pieces of u + this much, so a grain stays short however near the
// ratio lies to 1.
inline constexpr int32_t kPlainPieceStep = 2500;

// The longest piece the slicing stretch lays for grains of up to u frames:
// a plain step of u + kPlainPieceStep, or the rest of a cycle shorter than
// one and a half of those, and the cross-fade of up to u behind it.
constexpr int32_t LongestSlicePiece(int32_t u) {
  return (u + kPlainPieceStep) + (u + kPlainPieceStep) / 2 + u;
}

// The splice windows, stereo frames: the tail a cycle must continue and
// the candidates around the cycle's nominal start. Both sides are matched:
// a mono mix would lose whatever the two sides hold in opposite phase.
// Not cleared when made: every search reads only what was read into it or
// kept in it before, so the pages a code never searches with (the
// high-quality code stretches its segments by marker stretching) or beyond
// its grains stay out of memory.
struct SliceScratch {
  std::unique_ptr<float[]> target;      // 2 x maxGrain values
  std::unique_ptr<float[]> candidates;  // candidateValues values
  int64_t candidateValues = 0;
  int32_t maxGrain = 0;
  // Not on the audio thread: room for grains up to maxGrain frames.
  bool Reserve(int32_t maxGrain);
};

struct SliceJob {
  GrainProcessor* grains = nullptr;
  GrainSource source;
  SliceScratch* scratch = nullptr;
  double ratio = 1.0;       // x: output frames per source frame of the block
  int32_t grainLength = 0;  // u
  // Onsets (ascending source positions, 0 ends them) that a splice must not
  // double or drop: a piece about to cross one ends 250 frames before it,
  // and the next cycle starts so that the onset lands where the ratio puts
  // it. Not for segment slots, whose segments start at their onsets.
  const int64_t* positions = nullptr;
  int32_t positionCount = 0;
  // Makes sure the positions up to a source frame are known; may be null.
  void (*lookAhead)(void* user, int64_t sourceFrame) = nullptr;
  void* user = nullptr;
  // Where the source's data ends (-1: not known yet), once the input is
  // read up to upTo (as far as the source from `from` on may be read ahead
  // without losing it): a cycle that starts before the data's stretched
  // end reads no further than the data.
  int64_t (*dataEnd)(void* user, int64_t from, int64_t upTo) = nullptr;
};

// Lays the slot's pieces whose output starts before blockEnd. On the first
// block (or a restart) the slot starts at its first position and output;
// the slot's leading transition is the fade-in of its first piece. A slot
// with an output end stops there (its last piece fades out over u past it)
// and is then done. The result of the last AddGrain.
int SliceStretchBlock(const SliceJob& job, ProcessSlot* slot, int64_t blockEnd, bool first);

// The block ratio the slicing walk runs at: while the pitch follows its
// lane, a ratio inside (0.95, 1.05) is taken as exactly 1.0, so the small
// changes of a lane play as plain resampling instead of splicing.
double AutomatedSliceRatio(double ratio, bool automation);

// The lag in -radius..radius at which candidates[radius + lag ..] (length
// frames) best continue target (length frames): the highest correlation
// normalised by the candidates' energy, summed over the `channels`
// interleaved sides, searched on every second frame and refined. 0 for
// silent targets.
int32_t FindSplice(const float* target, const float* candidates, int32_t length, int32_t radius,
                   int32_t channels = 1);

// n stereo frames of the source from pos into `stereo` (zeros where the
// source gives none).
void ReadSourceFrames(const GrainSource& source, int64_t pos, int32_t n, float* stereo);

}  // namespace rx::tempo
