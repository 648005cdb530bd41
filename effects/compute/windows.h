#pragma once
// Analysis windows and the Hamming taper of the engines and the effect
// dialogs. Any thread; no allocation.
#include <cstdint>

// Window kinds of CreateWindowFunction.
enum WindowKind : uint32_t {
  kWindowRectangle = 0,
  kWindowTriangleAlt = 1,  // as kWindowTriangle
  kWindowHann = 2,
  kWindowSqrtHann = 3,
  kWindowHamming = 4,
  kWindowSqrtHamming = 5,
  kWindowBlackman = 6,
  kWindowSqrtBlackman = 7,
  kWindowBohman = 8,
  kWindowNone = 9,  // leaves the values as they are
  kWindowSqrtTriangle = 10,
  kWindowTriangle = 11,
};

// Fills values[0 .. count) with the window of the kind, periodic (divisor
// count) or symmetric (divisor count - 1). The scale, when asked for,
// receives 4 / count whatever the kind (0 for a count of 0 or below, which
// writes no value). Kind 9 and kinds above 11 leave the values alone. A
// symmetric window of one value is 1.0 (its divisor would be 0).
void CreateWindowFunction(float* values, int32_t count, uint32_t kind, uint8_t periodic, float* scale);

// Writes 2n + 1 values around centre: 1.0 at centre, and
// 0.46 * cos(i * pi / n) + 0.54 at centre - i and centre + i for i = 1..n.
// Nothing for n below 0; only the centre for n = 0.
void MakeHammingTaper(float* centre, int32_t n);
