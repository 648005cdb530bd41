#pragma once
// The delay/reverb slot of a track, the master or an object: a delay line in
// five modes, mode 4 a reverb of twelve combs and four all-passes.
//
// Mixing thread: no allocation. The delay line and the reverb run under the
// echo lock, which the buffer set-up and release share, so that a buffer
// never changes size or goes away during a block.
#include <cstdint>
#include <mutex>

#include "engine/mixing/kernel_records.h"

namespace rx {

// A two-channel block runs over 2 x frames samples; a one-channel block over
// every second sample unless monoBlock is set (then consecutive samples).
// The 16-bit form works on a 16-bit ring in 15-bit fixed point, saturating
// sums counted in the left clip counter.
void ProcessEchoFloat(EchoSettings* echo, float* block, int32_t frames, int channels, ReverbState* reverb,
                      int monoBlock);
void ProcessEcho16(EchoSettings* echo, int16_t* block, int32_t frames, int channels, ReverbState* reverb,
                   int monoBlock);

// The reverb over `samples` interleaved samples; wet and dry are fractions
// of 32767 (a negative dry means 1 - wet).
void ProcessReverbFloat(ReverbState* reverb, int32_t wet, float* block, int32_t samples, int channels,
                        int monoBlock, int32_t dry);
void ProcessReverb16(ReverbState* reverb, int32_t wet, int16_t* block, int32_t samples, int channels,
                     int monoBlock, int32_t dry);

// The program-wide echo lock.
std::mutex& EchoLock();

}  // namespace rx
