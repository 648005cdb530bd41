#pragma once
// Built-in spectra that seed a new denoiser's noise prints ("NBQKanal1",
// "NBQKanal2") and its analysis spectrum ("Analysebuffer"). Constant data;
// any thread.
#include <cstdint>

inline constexpr int32_t kDefaultSpectrumBins = 1024;

// Copy the 1024 values into destination and answer 1024; a null
// destination answers 0 and copies nothing.
int32_t FillDefaultNoiseSpectrum(float* destination);
int32_t FillDefaultAnalysisSpectrum(float* destination);
