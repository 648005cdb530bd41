#pragma once
// The inner products of the polyphase converter: one kernel row against
// the newest history values of one or both channels. The paths sum the
// same products in different orders:
//  - the reference path adds the products one by one in double and rounds
//    once, so it is the exact sum to within one float rounding; its output
//    is fixed bit for bit;
//  - the SSE2 path (every x86-64 has it) and the AVX2 path (fused
//    multiply-adds) sum a row in 4 partial sums of 4 or 8 lanes, each a
//    chain over the whole row, and add them as (p0 + p1) + (p2 + p3) before
//    the lanes' tree; their group and pair kernels, and the AVX2 path's
//    kernel of several rows over shared windows (PolyphaseDotRows, each
//    lane rotated by the row's lead and read back in order), keep that
//    order for every window;
//  - the AVX-512 path keeps the AVX2 path's 4 partial sums of 8 lanes in
//    the halves of 512-bit registers and gives its bits; its kernel of
//    several rows over shared windows (PolyphaseDotRows) keeps each of the
//    32 lanes in a fixed lane of two registers, rotated by the row's lead,
//    and puts them back in order before the same sums, the last levels of
//    the lanes' tree taken for sixteen outputs at once, each add of the
//    same two values.
// A path's sums thus do not depend on how a block's outputs are grouped,
// and a stream gives the same bits in any block sizes; all stay within the
// bound below.
// The path is chosen once, at first use, from the processor
// (PolyphaseDotPathForProcessor): AVX-512 (F, BW, DQ, VL) with AVX2 and FMA,
// else AVX2 with FMA where both are there, else SSE2 (the reference path
// off x86).
//
// Bound of a vector path against the reference path, for a row k of n
// values and history x: float summation through at most R roundings in a
// chain gives |y_vector - y_reference| <= (R + 2) x 2^-24 x sum |k_i x_i|,
// R the longest chain of the path's kernels (PolyphaseDotBound states it
// for a whole row with |x| <= peak).
//
// Any thread; the functions allocate nothing. Rows and histories need no
// alignment; rows are read in steps of kPolyphaseRowStep values (a row's
// zero padding up to that step included).
#include <cstdint>

namespace rx::platform {
struct CpuInfo;
}

// Values a row is padded to and read in: the AVX2 path's 4 x 8 lanes.
inline constexpr int kPolyphaseRowStep = 32;

enum class PolyphaseDotPath { kReference, kSse2, kAvx2Fma, kAvx512 };

// The path the start-up choice takes on a processor of these facts.
[[nodiscard]] PolyphaseDotPath PolyphaseDotPathForProcessor(const rx::platform::CpuInfo& cpu);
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
// read once for all of them; y[e] equals PolyphaseDot(k, x[e], n) bit for
// bit on every path.
void PolyphaseDotGroup(const float* k, const float* const* x, int count, int n, float* y);

// Two rows whose windows lie 8 x shift values apart, as the outputs of two
// phases do that follow inputs 8 x shift apart: each history vector is
// loaded once and weighed by both rows, which halves the loads a product
// needs. For count windows (1..kPolyphaseDotPair) and shift 0..3,
//   ya[e] = sum ka[i] x[e][i],  yb[e] = sum kb[i] x[e][8 shift + i],
// each equal to PolyphaseDot of its row and window bit for bit on every
// path. Reads
// x[e][0 .. n + 8 shift). nextA and nextB (either may be null, nextB alone
// is ignored) are rows of n values the caller runs next: they are fetched
// toward the core while this pair runs, which changes no sum.
inline constexpr int kPolyphaseDotPair = 6;
inline constexpr int kPolyphaseDotPairMaxShift = 3;
void PolyphaseDotPair(const float* ka, const float* kb, int shift, const float* const* x, int count, int n,
                      float* ya, float* yb, const float* nextA = nullptr, const float* nextB = nullptr);

// Up to kPolyphaseDotRows rows whose windows lie lead[r] values into the
// first windows, as the outputs of consecutive phases do (each follows an
// input a few values after the one before): each history vector is loaded
// once for all the rows, each row vector once for all the windows, in
// slices of as many rows as the path's products hold
// (PolyphaseDotRowsProductsInUse). For
// rowCount rows (1..kPolyphaseDotRows), count windows
// (1..kPolyphaseDotRowsWindows) and leads 0..kPolyphaseDotRowsMaxLead in
// any order,
//   y[r * count + e] = sum rows[r][i] x[e][lead[r] + i],
// each equal to PolyphaseDot of its row and window bit for bit on every
// path. Reads x[e][smallest lead .. n + largest lead). Leads reach past
// the distance of consecutive outputs' inputs so that a caller may move
// the windows back by up to 15 values (to the first row's line) and the
// leads on by as much.
// Six rows, though twelve over one member of both channels would fill the
// 512-bit path's products: where a phase has one output a block, each row
// vector feeds only two products, the reads of the design's rows bound the
// kernel, and twelve rows a slice converted the 64-frame blocks slower.
inline constexpr int kPolyphaseDotRows = 6;
inline constexpr int kPolyphaseDotRowsWindows = 8;
// Rows x windows one slice holds: a register each on the 512-bit path,
// and on the AVX2 path, whose sixteen registers hold half as many.
inline constexpr int kPolyphaseDotRowsProducts = 24;
inline constexpr int kPolyphaseDotRowsProductsAvx2 = 12;
inline constexpr int kPolyphaseDotRowsMaxLead = 31;
void PolyphaseDotRows(const float* const* rows, const int* lead, int rowCount, const float* const* x, int count,
                      int n, float* y);
// True where the path in use has a kernel of its own for PolyphaseDotRows
// (the AVX2 and 512-bit paths); elsewhere it runs the rows one at a time,
// and the converter takes PolyphaseDotPair and PolyphaseDotGroup instead.
[[nodiscard]] bool PolyphaseDotRowsFast();
// The products one slice of PolyphaseDotRows holds on the path in use.
[[nodiscard]] int PolyphaseDotRowsProductsInUse();
// Values of one row vector of PolyphaseDotRows on the path in use (8 on the
// AVX2 path, 16 on the 512-bit one and elsewhere).
[[nodiscard]] int PolyphaseDotRowsVectorValues();

// The bound above for path over a row of n values whose absolute sum is
// rowAbsSum, with history values of magnitude at most peak.
[[nodiscard]] double PolyphaseDotBound(PolyphaseDotPath path, int n, double rowAbsSum, double peak);
