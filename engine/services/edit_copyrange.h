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

// Copies `count` values from `from` at fromStart to `to` at toStart. The run
// is shortened to end inside both samples; an overlapping move inside one
// sample keeps the values it still has to read. A count of 0 (or less) gives
// 1 at once. 1 when the run was copied, 0 when it was stopped (ProcessRunFlag
// 0) or a cursor could not be had.
int CopySampleRange(SampleInfo* to, SampleInfo* from, int64_t toStart, int64_t fromStart,
                    int64_t count, int progressTextId, uint32_t options);

// Exchanges `count` values of two samples of one width (a at aStart, b at
// bStart; two different samples), page by page; both overviews follow. The
// run is shortened to end inside both. 1 done, 0 stopped or refused (the
// values exchanged so far stay exchanged).
int SwapSampleValues(SampleInfo* a, int64_t aStart, SampleInfo* b, int64_t bStart, int64_t count,
                     int progressTextId);

}  // namespace rx
