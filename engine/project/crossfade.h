#pragma once
// Linear crossfade of new material into an existing sample, used to smooth
// the seam of a paste or a resampled insert.
#include <cstdint>

#include "engine/core/records.h"

namespace rx {

// target[position + i] fades from its own value to source[i] over `count`
// values. Runs while the running operation's ProcessRunFlag is set, so a
// cancel leaves what was written so far. Rebuilds the target's upper
// overview level afterwards. Returns the values written.
int64_t CrossfadeIntoSample(SampleInfo* source, SampleInfo* target, int64_t position,
                            int64_t count);

}  // namespace rx
