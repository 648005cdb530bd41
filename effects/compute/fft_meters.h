#pragma once
// Peak meters of the resynthesised signal of the spectral dialogs: a
// spectrum back into a block, its largest sample as a meter level.
// Not on the audio thread when no work buffer is given (one is allocated).
#include <cstdint>

#include "effects/compute/level_meters.h"

// count values of the spectrum (CCS pairs; the rest of the 2 x count point
// transform is zero) through an inverse FFT of 2 x count points; the peak x
// 517.7551 goes to MeterLevel. work holds 4 x count floats or is null. The
// state's peak is cleared afterwards. Answers the level in dB, or -140 when
// 2 x count is no transform length.
float SpectrumPeakMeter(void* window, MeterBar* bar, const float* spectrum, int32_t count, float* statePeak,
                        uint32_t flags, float* work);
// The same after the noise gain b + c x max(1 - a / sqrt(noise), 0) per bin.
float NoiseGainPeakMeter(void* window, MeterBar* bar, const float* spectrum, int32_t count, float* statePeak,
                         const float* noise, float a, float b, float c, uint32_t flags);
