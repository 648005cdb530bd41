#pragma once
// The scan of sample values into the extremes an overview peak is made
// from: the largest value above and the smallest below zero, per channel.
// An import measures every value it copies, so the scan of whole overview
// blocks has vector builds (SSE2, AVX2), one chosen at the first scan for
// the processor the program runs on. Every build gives the extremes of the
// plain one bit for bit: the comparisons are the same ones (a NaN never
// becomes an extreme, a zero of either sign never replaces the zero start).
#include <cstdint>

namespace rx::platform {
struct CpuInfo;
}

namespace rx {

// Extremes of a run of values, starting at zero: a run of only positive
// values keeps lo at 0 and one of only negative values keeps hi at 0.
struct OverviewExtremes {
  float hi = 0.0f, lo = 0.0f;
  void Add(float v) {
    if (v > hi) hi = v;
    if (v < lo) lo = v;
  }
};

// Mono float values below 2^-31 in magnitude count as silence.
float DropTinyOverviewValue(float v);

// Adds `n` values of `width` bytes (1: signed 8-bit, 2: signed 16-bit, 4:
// float) to `e`: the value at j belongs to channel (first + j) % channels.
// `monoFloat` (mono float values only) drops the tiny ones first. The plain
// scan, for runs of any length and start.
void ScanOverviewValues(const uint8_t* values, int64_t n, int width, int channels, int first, bool monoFloat,
                        OverviewExtremes* e);

// The extremes of `blocks` whole overview blocks (kOverviewBlock frames of
// `channels` values each, the first value of each a first-channel one),
// each block's from a zero start: block b's channel c goes to
// out[b * channels + c]. The same as ScanOverviewValues over each block.
void ScanOverviewBlocks(const uint8_t* values, int64_t blocks, int width, int channels, bool monoFloat,
                        OverviewExtremes* out);

// The builds of ScanOverviewBlocks.
enum class OverviewScanPath { kScalar, kSse2, kAvx2 };
// The fastest build the processor runs.
[[nodiscard]] OverviewScanPath OverviewScanPathForProcessor(const platform::CpuInfo& cpu);
[[nodiscard]] OverviewScanPath OverviewScanPathInUse();
[[nodiscard]] bool OverviewScanPathSupported(OverviewScanPath path);
// Takes `path` from now on (measurements, and the tests that set every build
// against the plain one); false, changing nothing, where it cannot run.
[[nodiscard]] bool ForceOverviewScanPath(OverviewScanPath path);
// Back to the processor's choice.
void UnforceOverviewScanPath();
const char* OverviewScanPathName(OverviewScanPath path);

}  // namespace rx
