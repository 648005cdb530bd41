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
