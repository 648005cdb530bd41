#pragma once
// Linear-phase FIR design: Parks-McClellan (Remez exchange) and windowed
// sinc low-passes. Not on the audio thread (work arrays are allocated per
// call).
#include <cstdint>

inline constexpr int32_t kRemezBandPass = 1;
inline constexpr int32_t kRemezDifferentiator = 2;
inline constexpr int32_t kRemezHilbert = 3;

// Status of a design.
inline constexpr int kRemezOk = 0;
inline constexpr int kRemezNotConverged = 1;  // 40 iterations ran; taps written from the last extremals
inline constexpr int kRemezBadArgument = -3;  // nothing written
inline constexpr int kRemezNoMemory = -2;     // nothing written

// bands: 2 x numband edges in 0..0.5 (relative to the sample rate), des and
// weight one per band; type 1 band pass (even symmetry), 2 differentiator,
// other values Hilbert transformer (odd symmetry).
int RemezFIRDesign(float* taps, int32_t numtaps, int32_t numband, const double* bands, const double* des,
                   const double* weight, int32_t type);

// A low-pass from 0 to passEdge and from stopEdge to 0.5 (weights 2 and 1).
// numtaps below 2 becomes 2 and is limited to maxTaps. Edges below 1e-7
// and above 1.0 are first brought in as the callers always had them; then
// 0 < passEdge < stopEdge <= 0.5 must hold, else kRemezBadArgument.
int DesignRemezLowpass(float* taps, int32_t numtaps, float passEdge, float stopEdge, int32_t unused, int32_t maxTaps);

// Hann-like window times sinc at the cutoff, normalised to a sum of 0.9999.
void WindowedSincLowPass(float* taps, int32_t count, float cutoff);
void DesignWindowedSincLowpass(float* taps, int32_t count, float passEdge, float stopEdge, int32_t unused);
