#pragma once
// The FFT filter's steps of the offline run: each multiplies one block's
// spectrum by a gain per bin, from the static set (Mode 1) or moving from
// the start set to the end set as the run goes on (Morph_Mode 1..4). The
// gains come from the working block's curves, read afresh for every block.
//
// Threads: the run's thread (the user-interface thread offline, the
// playback refill in the test). No allocation.
#include <cstdint>

#include "platform/dsp/real_fft.h"

// All take the block (N + 2 floats, N time samples in, in place), N, the
// two scratch arrays (N + 2 floats; only the peak-edge step uses them) and
// the run's FFT of size N.
void ApplyStaticFilter(float* block, int32_t n, float* scratchA, float* scratchB, const rx::dsp::RealFFTSpec* fft);
void MorphInterpolate(float* block, int32_t n, float* scratchA, float* scratchB, const rx::dsp::RealFFTSpec* fft);
void MorphInterpolateShifted(float* block, int32_t n, float* scratchA, float* scratchB,
                             const rx::dsp::RealFFTSpec* fft);
void MorphShiftStart(float* block, int32_t n, float* scratchA, float* scratchB, const rx::dsp::RealFFTSpec* fft);
void MorphPeakEdges(float* block, int32_t n, float* scratchA, float* scratchB, const rx::dsp::RealFFTSpec* fft);

// The gain of a set in bin k by Edit_Mode: 2 the filter curve, 3 output /
// analysis (1 where the analysis is 0).
[[nodiscard]] float SetGain(const float* filter, const float* out, const float* in, int32_t k, int32_t editMode);
// The first strict maximum above 0 of v over bins 1 .. last - 1; `none`
// when no value exceeds 0.
[[nodiscard]] int32_t MorphPeak(const float* v, int32_t last, int32_t none);

// The six values the peak-edge step found (each peak with its lower and
// upper edge), kept for the dialog's display apart from the analysis curves.
struct MorphPeakDisplay {
  int32_t bin[6] = {0, 0, 0, 0, 0, 0};  // start peak, lower, upper; end peak, lower, upper
  float value[6] = {0, 0, 0, 0, 0, 0};
};
const MorphPeakDisplay& LastMorphPeaks();

// The morph position of the next block: K + 1 over T (at least 1); the
// test restarts it when playback went back (precision 0 or 2).
void AdvanceMorphPosition();
