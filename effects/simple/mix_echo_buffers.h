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

// (Re)allocates both buffers for the project's rate (44100 without one):
// the ring holds the echo's delay in interleaved samples of the engine
// format, the reverb's lines follow its room size. feedbackFraction is the
// echo's feedback / 32767. 1, or 0 when memory ran out (both left empty).
int SetupEchoBuffers(ProjektInfo* project, EchoSettings* echo, ReverbState* reverb, float feedbackFraction,
                     int reserved);
// Frees both buffers and clears their sizes.
void FreeEchoBuffers(EchoSettings* echo, ReverbState* reverb);

// The reverb's default parameters (room size 20, decay 1500 ms, damping 0.75).
void InitReverbState(ReverbState* reverb);

}  // namespace rx
