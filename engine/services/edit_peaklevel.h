#pragma once
// The peak of a range of a sample, for the level a declipper is set to.
// User-interface thread (it reads the sample through the page cache).
#include <cstdint>

#include "engine/core/records.h"
#include "engine/storage/cursor.h"

namespace rx {

// The largest magnitude of every stride-th value of [from, to) (values of
// the sample, on its own scale: 16-bit values as they are, float values on
// 1.0), read through `cursor` when one is given (it is moved), else through
// a cursor of its own. 0 for an empty range or when no cursor can be had.
float MeasurePeakLevel(SampleInfo* sample, VPointer* cursor, int64_t from, int64_t to, int32_t reserved,
                       int32_t stride);
// The peaks of the two channel samples of a stereo project over the frames
// [from, to). False (both 0) when a channel is missing or the range is
// empty.
bool MeasurePeakLevelStereo(SampleInfo* leftSample, SampleInfo* rightSample, int64_t from, int64_t to, float* left,
                            float* right);

}  // namespace rx
