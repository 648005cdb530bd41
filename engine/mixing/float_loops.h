#pragma once
// The mix's plain per-sample float loops: a block scaled into or onto
// another, an interleaved stereo block panned, stored 16-bit values
// widened. They run for every track of every block, with the widest
// vectors the processor offers (the lane loops' choice, AllowWideLaneLoops
// included). Element by element, nothing contracted into fused
// multiply-adds: every build gives the bits of the plain loops.
//
// Any thread; no allocation, no lock. Blocks may overlap only where a
// function says so (the loops check and fall back to one value at a time).
#include <cstdint>

namespace rx::floatloops {

// d[i] = s[i] gain for i < n.
void Scale(float* d, const float* s, int64_t n, float gain);
// d[i] += s[i] gain for i < n.
void ScaleAdd(float* d, const float* s, int64_t n, float gain);
// Frames of interleaved stereo, count values (a last odd one untouched):
// d[2k] = s[2k] left and d[2k + 1] = s[2k + 1] right, or added with PanAdd.
void Pan(float* d, const float* s, int count, float left, float right);
void PanAdd(float* d, const float* s, int count, float left, float right);
// Every second value of d from `first` (0 or 1) on, below count, times f.
void ScaleChannel(float* d, int count, int first, float f);
// Interleaved stereo frames through their gains: d[2k] and d[2k + 1] times
// g[k] for k < frames (g must not overlap d).
void GainFrames(float* d, const float* g, int64_t frames);
// n little-endian 16-bit values at s (any alignment) to value / 32768.
void Widen16(float* d, const uint8_t* s, int64_t n);

// True when CleanFloatBlock would change one of the n floats of one of the
// count blocks (null blocks are left out).
[[nodiscard]] bool NeedsCleaning(const float* const* blocks, int count, int64_t n);
// Interleaved 16-bit stereo to two float channels (value / 32768) and
// back (x 32768 rounded to nearest, clipped to -32767 .. 32767; NaN and
// infinity 0);
// Narrow16 the same for one channel. Split and Join do the same for
// interleaved float stereo. Source and destination must not overlap.
void Split16(float* l, float* r, const int16_t* s, int64_t frames);
void Join16(int16_t* d, const float* l, const float* r, int64_t frames);
void Narrow16(int16_t* d, const float* s, int64_t n);
void Split(float* l, float* r, const float* s, int64_t frames);
void Join(float* d, const float* l, const float* r, int64_t frames);
// Join and a copy that leave what CleanFloatBlock would (its rule on every
// value): for a block whose last cleaning would otherwise be a pass of its
// own.
void JoinCleaned(float* d, const float* l, const float* r, int64_t frames);
void CopyCleaned(float* d, const float* s, int64_t n);

// The same loops built for processors with 256-bit vectors; called only
// when the processor has them.
void ScaleWide(float* d, const float* s, int64_t n, float gain);
void ScaleAddWide(float* d, const float* s, int64_t n, float gain);
void PanWide(float* d, const float* s, int count, float left, float right);
void PanAddWide(float* d, const float* s, int count, float left, float right);
void ScaleChannelWide(float* d, int count, int first, float f);
void GainFramesWide(float* d, const float* g, int64_t frames);
void Widen16Wide(float* d, const uint8_t* s, int64_t n);
[[nodiscard]] bool NeedsCleaningWide(const float* const* blocks, int count, int64_t n);
void Split16Wide(float* l, float* r, const int16_t* s, int64_t frames);
void Join16Wide(int16_t* d, const float* l, const float* r, int64_t frames);
void Narrow16Wide(int16_t* d, const float* s, int64_t n);
void SplitWide(float* l, float* r, const float* s, int64_t frames);
void JoinWide(float* d, const float* l, const float* r, int64_t frames);
void JoinCleanedWide(float* d, const float* l, const float* r, int64_t frames);
void CopyCleanedWide(float* d, const float* s, int64_t n);
// The cleaner's test built for processors with 512-bit vectors, which
// NeedsCleaning takes where the wide loops are in use and the processor
// has them.
[[nodiscard]] bool NeedsCleaningWidest(const float* const* blocks, int count, int64_t n);

}  // namespace rx::floatloops
