#pragma once
// The spectral restoration routines that need no engine: frame history
// rings and the adaptive noise-floor estimate. The engine's stages
// (CDSPEngine::ProcessRestorationSpectrum and its helpers) call them.
//
// Threads: the ring set-up (Init, Resize, Free) allocates and runs on the
// user-interface thread while the engine is stopped; everything else runs on
// the processing thread without allocating.
#include <cstdint>

#include "effects/dsp/restoration_records.h"

// Over-subtraction factor of the denoiser: 0.4 x 2^(0.05 x strength).
float DenoiserOverSubtraction(float strength);
// Noise left in the output: 10^(-mix / 20).
float ResidualLevel(float mixDb);
// Dehiss threshold in magnitude units: 0.7 x (10^(0.02 x strength) - 1).
float DehissThreshold(float strength);
// Factor on the adaptive dehiss threshold: 1 at the default strength 35,
// one dB more (less) per five points above (below) it.
float AdaptiveDehissScale(float strength);

// False when a buffer could not be made (the ring then misses it) or the
// arguments are out of range.
bool InitHistoryRing(int32_t slotCount, SpectralHistoryRing* ring, int32_t n, int32_t slotKind);
bool ResizeHistoryRing(int32_t slotCount, SpectralHistoryRing* ring, int32_t n);
void FreeHistoryRing(SpectralHistoryRing* ring);

// One spectrum's band analysis. Spectrum kind 1: interleaved complex values,
// 0: magnitudes. Levels and minima receive ten values each (-999 for a band
// without level). Adds the near-equal floor pairs to *stationarity.
void AnalyseNoiseBands(const float* spectrum, float* levels, float* minima, int32_t bins, int32_t spectrumKind,
                       bool learning, int32_t* stationarity);
void TrackNoiseBands(const float* first, const float* second, int32_t bins, AdaptiveNoiseState* state,
                     int32_t spectrumKind, bool learning);
void LearnNoisePrintBands(const float* printMagnitudes, int32_t bins, AdaptiveNoiseState* state);
// Mode 0: the dehisser's per-bin threshold into `threshold` (n / 2 values);
// mode 1: the denoiser's over-subtraction factor into the state.
void BuildAdaptiveThreshold(const float* work, float* threshold, int32_t n, AdaptiveNoiseState* state, float strength,
                            int32_t mode);
void ResetAdaptiveState(AdaptiveNoiseState* state);
// The state as the engine makes it: reset, mean level 2.0, factors 1.25.
void InitAdaptiveState(AdaptiveNoiseState* state);
