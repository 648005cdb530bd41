#pragma once
// The output converters and the peak measure that the exporters use: float
// values to 16-bit integers and to packed 24-bit integers (rounded to the
// nearest step and clipped, with the program's output dither added), and
// the peak of a sample in the 24-bit scale of float samples.
#include <cstddef>
#include <cstdint>

#include "engine/core/records.h"

namespace rx {

// `ditherPhase` walks the dither table across calls; pass the same variable.
// `peak`, when given, is raised to the largest magnitude of the input values
// (unscaled; NaNs left out), so that one pass both converts and measures.
void FloatToInt16(const float* in, int16_t* out, size_t count, size_t* ditherPhase, float* peak = nullptr);
void FloatToPacked24(const float* in, uint8_t* out, size_t count, size_t* ditherPhase, float* peak = nullptr);
// The largest magnitude of the values [start, start + count) of a sample,
// in the 24-bit scale (float x 8388608, 16-bit x 128, 8-bit x 32768).
double MeasureSamplePeak24(SampleInfo* sample, int64_t start, int64_t count);

}  // namespace rx
