#pragma once
// Low-pass filtering of one block through a crossover's FIR filter, for the
// band-splitting engines. Audio thread; no allocation, no wait.
#include <cstdint>

#include "effects/dsp/fir_filter.h"

// Filters `frames` frames of `source` into `destination`: planar, one
// channel (`channel`, 0 or 1); interleaved, a stereo pair, each channel
// taken apart into `scratch` and filtered into `scratch2` (both `frames`
// floats). Through the filter when it is ready for the channel (channel 0
// takes a pending tap set first); otherwise by a direct FIR step over
// `taps` on `direct` (one delay line per channel, two for a pair), or
// silence without one. A gain other than 1 scales the result. Nothing
// without source or destination, or for frames below 1.
void FilterFIRBlock(int32_t frames, const float* taps, int32_t tapCount, const float* source, float* destination,
                    float* scratch, float* scratch2, FIRDelayDesc* direct, bool planar, int32_t channel, float gain,
                    CFIRFilter* filter);
