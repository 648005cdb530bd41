#pragma once
// Gain and cross-feed kernels that the slot processing, the built-in EQ and
// the object placement share, in place on interleaved blocks.
//
// Any mixing thread: no allocation, no lock. The 16-bit forms saturate and
// count their clamps in the clip counters.
#include <cstdint>

namespace rx {

// `samples` values from block[0], every step-th: 16-bit by a 16.16 factor
// (product >> 16), clamped and counted in the general clip counter; float
// by the plain factor.
void ApplyGain16(int16_t* block, int32_t samples, int32_t factor1616, int step);
void ApplyGainFloat(float* block, int32_t samples, float factor, int step);

// Each channel gets the other one's value of the same frame x factor / 32768
// (factor limited to -32768..32767), each sum saturating, clamps counted in
// the left or right counter. step is the distance between frames in samples
// (2 for a stereo block).
void StereoCrossFeed16(int16_t* block, int32_t frames, int32_t factor, int step);
// The same with percent x 0.01 as the factor.
void StereoCrossFeedFloat(float* block, int32_t frames, float percent, int step);

}  // namespace rx
