#pragma once
// The join of two mono wave projects into one stereo wave project.
#include <cstdint>

#include "engine/core/records.h"

namespace rx {

// A new wave project whose interleaved stereo sample holds `length` frames
// of `left` from `leftStart` and of `right` from `rightStart`, named after
// the left project ("_stereo") in its folder, stored like the left one.
// Null (the cause shown) when the projects are not mono, differ in
// resolution, the span lies outside either, or the project cannot be made.
ProjektInfo* MergeMonoToStereo(ProjektInfo* left, ProjektInfo* right, int64_t leftStart,
                              int64_t rightStart, int64_t length);

}  // namespace rx
