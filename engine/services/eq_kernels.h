#pragma once
// The equaliser kernels of the mix: bands of designed filter sections run in
// order over interleaved samples, then the output volume. Audio thread: no
// allocation, no lock.
#include <cstdint>

#include "platform/dsp/eq_design.h"

namespace rx {

// Runs the bands over `frames` interleaved frames of `channels` channels
// (the first two channels are filtered; further ones pass): kinds 4 and 5
// always, other kinds only while the band's gain is not 0; a band whose
// section is null is skipped. Then, when |volumeDb| is above 0.0001, the
// gain 10^(volumeDb / 20). The 16-bit form rounds and saturates, counting
// each saturated value in MixClipCount.
void ProcessEQBandsFloat(dsp::EqFilterSection* const* sections, const dsp::EqBandParams* bands, int count,
                         float* samples, int32_t frames, int channels, float volumeDb);
void ProcessEQBands16(dsp::EqFilterSection* const* sections, const dsp::EqBandParams* bands, int count,
                      int16_t* samples, int32_t frames, int channels, float volumeDb);
// True when any band has a non-zero gain or is a low or high pass.
bool EqBandsActive(const dsp::EqBandParams* bands, int count);
// Flags: 1 clears the first channel's history, 2 the second's; a channel
// whose bit is clear has its history values below 2^-31 flushed to 0.
void ResetFilterStates(dsp::EqFilterSection* sections, int count, int flags);

}  // namespace rx
