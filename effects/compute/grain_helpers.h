#pragma once
// Block routines of the tempo/pitch engine's grain stretcher and phase
// vocoder, its rounding and pitch helpers, and the Hamming taper that
// several spectral dialogs smooth with. Stereo data are interleaved, a
// frame is one left/right pair. Any thread; FindBestGrainLag allocates its
// work arrays unless given them, the others allocate nothing.
#include <cstdint>

// Writes the 2n + 1 values centre - n .. centre + n of `taper`: 1.0 at the
// centre, 0.46 cos(i pi / n) + 0.54 at distance i.
void MakeHammingTaper(float* taper, int32_t centre, int32_t n);

// Mode 0 rounds down, 1 up, others half away from zero; limited to the
// int range.
int32_t RoundToInt(double x, double mode);

// The rate factor of a pitch change: 2.0 an octave down, 0.5 an octave up.
double SemitonesToRateFactor(double semitones);

// Lays `length` frames of the source, from frame start + extraOffset, into
// the output at frame `position`: a fade-in added to what is there, the
// middle copied over it, a fade-out added. Fade shapes: 0 linear, 1 raised
// cosine, others none. Fades longer than the grain leave the whole grain
// unfaded. Frames that would fall outside the source or outside the
// outputFrames frames of the output are left out. skip 1 writes nothing.
void LayGrainFloat(const float* source, int32_t sourceFrames, float* output, int32_t outputFrames, int32_t skip,
                   int32_t start, int32_t length, int32_t fadeIn, int32_t fadeInShape, int32_t fadeOut,
                   int32_t fadeOutShape, int32_t position, int32_t extraOffset);
// The same on 16-bit samples; sums are limited to the 16-bit range.
void LayGrainInt16(const int16_t* source, int32_t sourceFrames, int16_t* output, int32_t outputFrames,
                   int32_t skip, int32_t start, int32_t length, int32_t fadeIn, int32_t fadeInShape, int32_t fadeOut,
                   int32_t fadeOutShape, int32_t position, int32_t extraOffset);

// The lag (frames, within +-compareLength / 2, divided by stretch) at which
// the grain at frame positionB best matches the grain at positionA, by
// FFT cross-correlation over fftSize points and bins 0 .. bins. Grains come
// from the stereo source (float, else 16-bit; mixed to mono) or, without
// one or with direct set, from monoA and monoB. 0 for negative positions,
// grains too near the end of the source or an unusable fftSize. When
// similarity is given it receives 4e - 2 (0 for identical grains).
int32_t FindBestGrainLag(const float* floatSource, const int16_t* int16Source, const float* monoA,
                         const float* monoB, int32_t sourceFrames, bool direct, int32_t positionA, int32_t lengthOfB,
                         int32_t positionB, int32_t lengthOfA, int32_t fftSize, int32_t bins, int32_t compareLength,
                         double stretch, double* similarity);
// The same without allocation: work holds GrainLagWorkFloats(fftSize)
// floats, so a block routine can keep them from its set-up.
int32_t FindBestGrainLag(const float* floatSource, const int16_t* int16Source, const float* monoA,
                         const float* monoB, int32_t sourceFrames, bool direct, int32_t positionA, int32_t lengthOfB,
                         int32_t positionB, int32_t lengthOfA, int32_t fftSize, int32_t bins, int32_t compareLength,
                         double stretch, double* similarity, float* work);
inline int32_t GrainLagWorkFloats(int32_t fftSize) { return fftSize > 0 ? 6 * fftSize : 0; }

// Finds the onset and a quiet position before it in an interleaved block:
// a first pass over 2 x frames samples, a second over the 2 x (to - from)
// samples after it, in segments of 200 samples (at most 10 per pass).
// Both answers are sample offsets in steps of 100; 0 when nothing was found.
void LocateBlockTransients(const float* samples, int32_t frames, int32_t from, int32_t to, bool skipAnalysis,
                           int32_t* position, int32_t* onset);

// One phase-vocoder frame: frame (fftSize + 2 floats) is analysed in place
// into magnitudes and scaled phase differences, resynthesised into output
// (max(fftSize, outSize) + 2 floats) with the accumulated phases and
// transformed back over fftSize points.
// lastPhases holds bins + 1 values, phaseAccumulators outBins + 1.
void PhaseVocoderFrame(float* frame, float* output, int32_t fftSize, int32_t bins, int32_t outSize, int32_t outBins,
                       float* phaseAccumulators, float* lastPhases, float differenceScale, float phaseScale,
                       float gain, float keepGain, float limit, float wrap);
