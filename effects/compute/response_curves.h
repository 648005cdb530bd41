#pragma once
// Measuring filter response curves (one magnitude per bin; results are bin
// positions). Any thread; no allocation. Reads stay inside the counts given.
#include <cstdint>

// First index whose value reaches 0.707 of max(floor, largest value); count
// when none (or when that maximum is 0); 0 for a count of 0 or below.
int32_t FindLowerCutoffIndex(const float* curve, int32_t count, float floor);
// The position past the highest index whose value reaches 0.707 of the
// maximum where the response falls through 0.707, interpolated to the next
// value. Reads only curve[0 .. count); equal neighbours give the index itself.
float FindUpperCutoffPosition(const float* curve, int32_t count, float floor);
// The middle of the band around the maximum where the response stays above
// 0.9 of it; count when no value is positive.
float FindPassbandCenter(const float* curve, int32_t count);
// Where the first curve, after its maximum, falls below the second: the
// crossing of the straight lines through the last two bins. count when it
// never does.
float FindResponseCrossing(const float* first, const float* second, int32_t count);
// Copies curve[1 .. count) to out and flattens the spans between peaks
// (values above 400000) to the maximum and between valleys to the minimum.
// Reads only curve[0 .. count); out[0] is not written.
void MarkResponsePeaks(const float* curve, float* out, int32_t count);
