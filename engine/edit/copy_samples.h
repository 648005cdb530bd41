#pragma once
// The sample copy engine of the edits: runs of values between two samples
// or inside one, forward or backward, converting between widths, and
// zeroing. Indexes and counts are interleaved values (frame x channels).
// User-interface thread; the progress display follows the destination.
#include <cstdint>

#include "engine/core/records.h"

namespace rx {

inline constexpr int kClearingTextId = 21304;  // "Clearing..."

// 1 when the run was copied (a count of 0 or less: at once), 0 when the
// user stopped it (ProcessRunFlag 0) or a page could not be had. The run is
// shortened to end inside both samples. With checkEscape the user may stop
// it with Esc; a copy inside a running operation always may.
[[nodiscard]] int CopySamples(SampleInfo* source, SampleInfo* destination, int64_t sourceIndex,
                              int64_t destinationIndex, int64_t count, int progressTextId,
                              int checkEscape);
// From the end of the run towards its start: a move to higher positions
// inside one sample never overwrites what it still has to read. Both
// samples must have one width.
[[nodiscard]] int CopySamplesBackward(SampleInfo* source, SampleInfo* destination,
                                      int64_t sourceIndex, int64_t destinationIndex, int64_t count,
                                      int progressTextId, int checkEscape);
// Between samples of different widths, in the 16-bit scale.
[[nodiscard]] int CopyWithConversion(SampleInfo* source, SampleInfo* destination,
                                     int64_t sourceIndex, int64_t destinationIndex, int64_t count,
                                     int progressIndex, int progressCount);
// Zeroes `count` values from `index`. Channel mode 0: every value; on a
// two-channel sample mode 1 zeroes the second value of each frame, mode 2
// the first. 1 done, 0 stopped or refused.
int ZeroSamples(SampleInfo* sample, int64_t index, int64_t count, int progressIndex,
                int progressCount, int channelMode);

}  // namespace rx
