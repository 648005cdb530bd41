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

// The same loops built for processors with 256-bit vectors; called only
// when the processor has them.
void ScaleWide(float* d, const float* s, int64_t n, float gain);
void ScaleAddWide(float* d, const float* s, int64_t n, float gain);
void PanWide(float* d, const float* s, int count, float left, float right);
void PanAddWide(float* d, const float* s, int count, float left, float right);
void ScaleChannelWide(float* d, int count, int first, float f);
void GainFramesWide(float* d, const float* g, int64_t frames);
void Widen16Wide(float* d, const uint8_t* s, int64_t n);

}  // namespace rx::floatloops
