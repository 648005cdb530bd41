#pragma once
// The transfer table of the built-in distortion: 32768 16-bit output levels
// indexed by the magnitude of a 16-bit sample, followed by a 32-bit
// reference count (65540 bytes, memory type 34). The dynamics set-up builds
// it through its table hook, which the program installs at start.
//
// User-interface thread (the mix only reads a table while it plays).
#include <cstdint>

namespace rx {

inline constexpr int32_t kDistortionCurveSize = 32768;

// Fills `table` (or, when null, a new table with one reference) for the
// amount (percent: above 0 a gain of 10^(amount/100) up to the level, then
// a square-root knee; below 0 a blend with a square law) and the level in
// dB. Amount 0 releases the table and answers null; null too when a new
// table cannot be made.
[[nodiscard]] void* BuildDistortionCurve(int32_t amount, int32_t levelDb, void* table);
// One more reference. Null does nothing.
void AddDistortionCurveRef(void* table);
// Drops one reference; the last frees the table. Null does nothing.
void ReleaseDistortionCurve(void* table);
// The references a table holds (0 for null).
[[nodiscard]] int32_t DistortionCurveReferences(const void* table);

// Program start: the dynamics set-up builds its tables with the above.
void InstallDistortionCurveBuilder();

}  // namespace rx
