#pragma once
// The inner products of the polyphase converter: one kernel row against
// the newest history values of one or both channels. Three paths give the
// same sums in different orders:
//  - the reference path adds the products one by one in double and rounds
//    once, so it is the exact sum to within one float rounding;
//  - the SSE2 path keeps 4 x 4 float partial sums (every x86-64 has it);
//  - the AVX2 path keeps 4 x 8 float partial sums with fused multiply-adds;
//  - the AVX-512 path keeps the same partial sums in the halves of 512-bit
//    registers and adds them in the same order: its sums are the AVX2
//    path's bit for bit, in half the instructions.
// The path is chosen once, at first use, from the processor: AVX-512 (F,
// BW, DQ, VL) with AVX2 and FMA, else AVX2 with FMA where both are there,
// else SSE2 (the reference path off x86).
//
// Bound of a vector path against the reference path, for a row k of n
// values, history x and P partial sums (16 or 32): float summation of
// n / P products per partial sum and a log2(P) tree gives
//   |y_vector - y_reference| <= (n / P + log2 P + 2) x 2^-24 x sum |k_i x_i|.
// The fused path rounds once per product and sum, not twice, so its sums
// differ from SSE2's in the last bits but stay within the same bound.
// PolyphaseDotBound states it for a whole row with |x| <= peak.
//
// Any thread; the functions allocate nothing. Rows and histories need no
// alignment; rows are read in steps of kPolyphaseRowStep values (a row's
// zero padding up to that step included).
#include <cstdint>

// Values a row is padded to and read in: the AVX2 path's 4 x 8 lanes.
inline constexpr int kPolyphaseRowStep = 32;

enum class PolyphaseDotPath { kReference, kSse2, kAvx2Fma, kAvx512 };

// The path the converter uses (chosen at first use, or the forced one).
[[nodiscard]] PolyphaseDotPath PolyphaseDotPathInUse();
// True when this processor and build can run the path.
[[nodiscard]] bool PolyphaseDotPathSupported(PolyphaseDotPath path);
// Tests and benchmarks run each path on purpose: false (nothing changed)
// when the processor cannot run it. Not while a converter runs.
[[nodiscard]] bool ForcePolyphaseDotPath(PolyphaseDotPath path);
// Back to the path the processor chose.
void UnforcePolyphaseDotPath();
const char* PolyphaseDotPathName(PolyphaseDotPath path);

// n is a multiple of kPolyphaseRowStep. y = sum k[i] x[i].
float PolyphaseDot(const float* k, const float* x, int n);
// Both channels against one row, the row read once.
void PolyphaseDot2(const float* k, const float* a, const float* b, int n, float* ya, float* yb);

// Rows shared by several windows: the outputs of one phase in a block.
inline constexpr int kPolyphaseDotGroup = 8;
// y[e] = sum k[i] x[e][i] for count windows (1..kPolyphaseDotGroup), the row
// read once for all of them; each sum runs in the order PolyphaseDot runs
// it, so y[e] equals PolyphaseDot(k, x[e], n) bit for bit on every path.
void PolyphaseDotGroup(const float* k, const float* const* x, int count, int n, float* y);

// Two rows whose windows lie 8 x shift values apart, as the outputs of two
// phases do that follow inputs 8 x shift apart: each history vector is
// loaded once and weighed by both rows, which halves the loads a product
// needs. For count windows (1..kPolyphaseDotPair) and shift 0..3,
//   ya[e] = sum ka[i] x[e][i],  yb[e] = sum kb[i] x[e][8 shift + i],
// each equal to PolyphaseDot of its row and window bit for bit on every
// path. Reads x[e][0 .. n + 8 shift). nextA and nextB (either may be null,
// nextB alone is ignored) are rows of n values the caller runs next: they
// are fetched toward the core while this pair runs, which changes no sum.
inline constexpr int kPolyphaseDotPair = 6;
inline constexpr int kPolyphaseDotPairMaxShift = 3;
void PolyphaseDotPair(const float* ka, const float* kb, int shift, const float* const* x, int count, int n,
                      float* ya, float* yb, const float* nextA = nullptr, const float* nextB = nullptr);

// The bound above for path over a row of n values whose absolute sum is
// rowAbsSum, with history values of magnitude at most peak.
[[nodiscard]] double PolyphaseDotBound(PolyphaseDotPath path, int n, double rowAbsSum, double peak);
