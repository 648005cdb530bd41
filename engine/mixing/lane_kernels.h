#pragma once
// The vector loops under the EQ and the dynamics of several tracks at once.
// Each lane carries one channel (EQ) or one track (dynamics) through exactly
// the operations, in the order, of the one-track kernels, so every track
// gets the bits its own call would give it. An EQ lane the caller has no
// track for repeats another lane's track whole (pointer and state): all
// lanes are read before any is written, so it writes the same values twice.
//
// Mixing thread: no allocation, no lock. The loops run with the widest
// vectors the processor offers; nothing is contracted into fused
// multiply-adds.
#include <cstdint>

#include "engine/mixing/kernel_records.h"

namespace rx::lanes {

// The float sections flush a history value below 2^-31 before they use
// it and store an output history value only above 1e-30.
inline constexpr float kFlushBelow = 4.656613e-10f;
inline constexpr float kKeepAbove = 1e-30f;

// A first-order shelf section's recursion factors from its words (a =
// word 1, k = word 2): y = r u + t u1 - a y1. Defined out of line in the
// default build, never in the wide one: no function with a body in this
// header, so the wide build's machine code is never shared out.
void ShelfFactors(const float* w, bool high, float* r, float* t);

// Whether count additions of step to gain, each rounded to the nearest
// float (ties to even), give gain + j delta for the sums j = 1..count, each
// exact in float: true when every sum stays inside gain's binade, at least
// one spacing from its ends, and step is no odd multiple of half a spacing
// (the sum's parity would settle such a tie). delta is step rounded to a
// multiple of the spacing. Out of line for the same reason.
[[nodiscard]] bool StraightGains(float gain, float step, int64_t count, float* delta);

inline constexpr int kEqVectorTracks = 4;  // stereo tracks per EQ vector
inline constexpr int kEqTracks = 8;        // tracks per EQ pass: two vectors
inline constexpr int kDynamicsTracks = 8;  // tracks per dynamics vector

enum class BandStep : uint8_t { kBiquad, kShelf, kPeak };

// One band of an EQ pass over the tracks' interleaved stereo blocks: the
// input cleaned first (cleanInput), then the band, then the cleaner. One
// kind of step for all tracks; each track's section and, for shelves,
// whether it is the high one. The sections' histories are stored back;
// silent[lane] is true when the cleaner found every value of lane 2 t
// (left) or 2 t + 1 (right) of track t silent, for the caller's
// whole-block rule. With `tracks` at most kEqVectorTracks only the first
// vector runs.
struct EqLanePass {
  int tracks = 0;
  float* block[kEqTracks] = {};
  int32_t frames = 0;
  bool cleanInput = false;
  BandStep step = BandStep::kPeak;
  FilterSectionState* section[kEqTracks] = {};
  bool high[kEqTracks] = {};
  bool silent[2 * kEqTracks] = {};
};
void RunEqLanePass(EqLanePass* pass);

// Samples [first, first + count) of the first `tracks` blocks through the
// dynamics' gain: per sample peak = max(peak, |x|), y = gain x (clamped to
// [lo, hi] as std::clamp does; +-infinity for no clamp), gain += step. The
// caller ends the detector's windows between segments. Lanes from `tracks`
// on touch no block; what they hold afterwards means nothing.
struct DynamicsLaneSegment {
  int tracks = 0;
  float* block[kDynamicsTracks] = {};
  int64_t first = 0;
  int32_t count = 0;
  float peak[kDynamicsTracks] = {};
  float gain[kDynamicsTracks] = {};
  float step[kDynamicsTracks] = {};
  float lo[kDynamicsTracks] = {};
  float hi[kDynamicsTracks] = {};
  // The cleaner's rule on a track's samples as they are read, and on what
  // is written.
  bool cleanInput[kDynamicsTracks] = {};
  bool cleanOutput[kDynamicsTracks] = {};
};
void RunDynamicsLaneSegment(DynamicsLaneSegment* segment);

// Any thread: false makes the loops run their default build even where
// the processor has the wide one (tests check that both give the same).
void AllowWideLaneLoops(bool allowed);
// Whether the wide builds run (the processor has them and they are allowed).
[[nodiscard]] bool WideLaneLoopsInUse();

// The same loops built for processors with 256-bit vectors; called only
// when the processor has them.
void RunEqLanePassWide(EqLanePass* pass);
void RunDynamicsLaneSegmentWide(DynamicsLaneSegment* segment);

}  // namespace rx::lanes
