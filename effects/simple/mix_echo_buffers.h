#pragma once
// The buffers of the mix's built-in delay/reverb slot: the delay ring and
// the reverb's sixteen lines, sized for the project's rate. Set-up and
// release hold the echo lock, so that a block never sees a buffer change
// under it.
//
// User-interface thread (before play, or when the slot's settings change).
#include <cstdint>

#include "engine/mixing/kernel_records.h"

namespace rx {

struct ProjektInfo;

// Sets the echo's feedback (feedbackFraction x 32767, rounded) and delay
// (interleaved samples at the project's rate, 44100 without one) and
// (re)allocates both buffers: the ring holds the delay in samples of the
// engine format (use 0), in floats (use kEchoRingFloat: the offline run
// and the tracks, whose slots the arrangement's mix runs in float in
// either engine) or `use` bytes; a ring of the same size is kept with its position. A feedback of
// 0 frees the ring, so every mode passes. The hall's lines follow its room
// size (1..50 ms) and reverb time (20..10000 ms). 1, or 0 when memory ran
// out (that buffer left empty, the echo's feedback 0: it passes).
inline constexpr int kEchoRingFloat = 1;
int SetupEchoBuffers(ProjektInfo* project, EchoSettings* echo, ReverbState* reverb, float feedbackFraction,
                     int use);
// The hall's 16 line lengths (12 combs, 4 all-passes) and 12 comb gains at
// a rate; clamps the room size and reverb time in the record.
void DesignEchoHall(int32_t rate, ReverbState* reverb, int32_t lengths[16], float gains[12]);
// The echo's delay in interleaved samples: trunc(rate x ms x 2 / 1000 + 0.1).
int32_t EchoDelayLength(int32_t rate, float delayMs);
// Frees both buffers and clears their sizes.
void FreeEchoBuffers(EchoSettings* echo, ReverbState* reverb);

// The hall's defaults (room size 20 ms, reverb time 1500 ms, cut-off 0.75,
// cross mix 0.8), no buffer.
void InitReverbState(ReverbState* reverb);

}  // namespace rx
