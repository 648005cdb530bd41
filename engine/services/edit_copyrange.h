#pragma once
// Copying runs of sample values between two samples (or inside one) through
// cursors, page by page when the widths agree and value by value (scaled to
// the 16-bit scale) when they differ. The destination's overview follows.
#include <cstdint>

#include "engine/core/records.h"

namespace rx {

// Text of the progress display of plain copies ("Cutting...").
inline constexpr int kCuttingTextId = 21303;
// options: the user may stop the copy with Esc.
inline constexpr uint32_t kCopyCheckEscape = 0x1;
// options: through the page cache only, never the disk layer's block copy:
// the values reach the cache's pages even while the disk refuses writes
// (they go to the file when it takes them again), as a roll-back needs.
inline constexpr uint32_t kCopyThroughCache = 0x2;
inline constexpr int64_t kBlockCopyThreshold = 640001;
// For tests and benchmarks: the smallest run for the block copy (the
// default above; a huge value keeps every copy on the page walk).
void SetBlockCopyThreshold(int64_t values);
// How many copies went the block way since the program started.
int64_t BlockCopyCount();
// For tests: the exchange of values with their overviews keeps to 128-bit
// registers even where the processor has AVX2 (false), as it does where it
// has not, or takes the 256-bit ones where it can again (true, the default).
void AllowWideExchange(bool allowed);
// For tests: after `passing` more copies through the page cache
// (kCopyThroughCache), every next one copies only the first half of its
// run (as the run is counted) and fails, as a cache that finds no memory
// for a page would, until cleared. The copies the fault met are counted.
void ArmCacheCopyRefusal(int passing);
void ClearCacheCopyRefusal();
int CacheCopyRefusalsHit();

class ScopedCacheCopyRefusal {
 public:
  explicit ScopedCacheCopyRefusal(int passing) { ArmCacheCopyRefusal(passing); }
  ~ScopedCacheCopyRefusal() { ClearCacheCopyRefusal(); }
  ScopedCacheCopyRefusal(const ScopedCacheCopyRefusal&) = delete;
  ScopedCacheCopyRefusal& operator=(const ScopedCacheCopyRefusal&) = delete;
};

// Copies `count` values from `from` at fromStart to `to` at toStart. The run
// is shortened to end inside both samples; an overlapping move inside one
// sample keeps the values it still has to read. A count of 0 (or less) gives
// 1 at once. 1 when the run was copied, 0 when it was stopped (ProcessRunFlag
// 0) or a cursor could not be had.
// Runs of kBlockCopyThreshold values or more between two file samples of
// one frame size, neither read through a file reader and the destination
// not restricted to one channel, go to the disk layer's block copy whole
// frames at a time; a refused block copy falls back to the page walk.
int CopySampleRange(SampleInfo* to, SampleInfo* from, int64_t toStart, int64_t fromStart,
                    int64_t count, int progressTextId, uint32_t options);
// The same, counting in `done` the values that were copied before a stop:
// from the start of the run, or from its end for any move towards the end
// inside one sample. Whatever a stopped copy wrote beyond them never
// overwrote a value not yet copied, so moving the counted values back
// restores the sample.
int CopySampleRangeCounted(SampleInfo* to, SampleInfo* from, int64_t toStart, int64_t fromStart,
                           int64_t count, int progressTextId, uint32_t options, int64_t* done);

// Exchanges `count` values of two samples of one width (a at aStart, b at
// bStart; two different samples), page by page; both overviews follow. The
// run is shortened to end inside both. 1 done, 0 stopped or refused (the
// values exchanged so far stay exchanged).
int SwapSampleValues(SampleInfo* a, int64_t aStart, SampleInfo* b, int64_t bStart, int64_t count,
                     int progressTextId);
// The same, counting in `done` the values exchanged from the start of the
// run (also when it stopped): exchanging them again puts both samples back.
int SwapSampleValuesCounted(SampleInfo* a, int64_t aStart, SampleInfo* b, int64_t bStart, int64_t count,
                            int progressTextId, int64_t* done);

}  // namespace rx
