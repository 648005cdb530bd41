#pragma once
// Magnitude-spectrum routines of the FFT restoration engine and the spectral
// dialogs: island removal, smoothing over frequency and time, curve
// stretching and interpolation onto FFT bins. A spectrum of an N-point FFT
// has the bins 0..N/2. Any thread; only CurveToSpectrum allocates. Every
// routine reads and writes only inside the lengths it is given.
#include <cstdint>

void RemoveSpectralIslands(const float* input, float* output, const float* reference, int32_t n, float offsetDb);
void SmoothSpectrumPairs(const float* input, float* output, const float* unused, int32_t n, int32_t width);
void SmoothSpectrumBlocks(const float* input, float* output, const float* unused, int32_t n, int32_t width);
// The output holds n values.
void SmoothSpectrumGrowing(const float* input, float* output, const float* unused, int32_t n, int32_t width);
// Rising bins follow with rise / 102, falling ones with fall / 100.
void SmoothSpectrumTemporal(const float* input, float* output, float* state, int32_t n, float fall, float rise);
// Writes min(floor(factor x count), count) - first values resampled by
// factor from the count inputs; nothing for a factor of 0 or 1.
void StretchLinear(int32_t first, int32_t count, const float* input, float* output, float factor);
// Once per array: the marker 2^32 in its last value says it was converted.
void ConvertSpectrumForDisplay(float* values, int32_t count, float scale, int32_t unused, bool complex,
                               bool magnitudes);
// For each of count bins at rate / (2 count) spacing, the curve given at
// pointCount frequencies (interpolated in dB where both sides are positive).
void InterpolateCurveToBins(float* out, int32_t count, const float* frequencies, const float* values,
                            int32_t pointCount, float rate);
// Not on the audio thread: a curve of curveCount bins at curveRate onto
// outCount bins at rate. False when memory is short (out then holds 1.0).
bool CurveToSpectrum(float* out, int32_t outCount, float rate, const float* curve, int32_t curveCount,
                     float curveRate);

// Display throttles of the spectral modes. The first call after `started`
// was cleared adds 1024 to the accumulator and sets it; past the limit the
// accumulator is cleared and the trigger set. Both answer the trigger.
struct RefreshThrottle {
  int32_t accumulator = 0;
  int32_t limit = 0;       // RefreshCounter's limit
  int32_t blockCount = 0;  // RefreshDividerByLoad's limit is blockCount x divider
};
bool RefreshCounter(RefreshThrottle* counter, bool* trigger, bool* started);
// The divider is 8 / x, or by the measured processor load (percent, from the
// hook; none measured: 8 / x): above 95 -> 30000, below 95 -> 16, below 85 -> 8.
bool RefreshDividerByLoad(RefreshThrottle* counter, bool* trigger, bool* started, float x);
void SetProcessorLoadHook(float (*measuredLoadPercent)());

// The spectrum after the noise gain, as the dialogs show it: count complex
// bins, weighted (type 1 with a noise spectrum: b + c x max(1 - a / sqrt(noise), 0);
// type 2 with weights: 1 / (a x weight)), resynthesised, windowed (Hann),
// transformed again; out receives count magnitudes. Not on the audio thread
// (allocates). False when memory is short or 2 x count is not a power of two.
bool NoiseGainSpectrumForDisplay(int32_t count, const float* spectrum, float* out, int32_t type, const float* noise,
                                 const float* weights, float a, float b, float c);
