#pragma once
// Copies between a mono sample and an interleaved stereo one. User-interface
// thread; every loop stops after the current frame once ProcessRunFlag is
// cleared.
#include <cstdint>

#include "engine/core/records.h"

namespace rx {

// Frames [start, start + frames) of the mono sample into both channels of
// the stereo sample from frame `write` on. The frames copied; fewer when
// stopped, -1 when a page could not be had.
int64_t ConvertSampleMonoToStereo(SampleInfo* mono, SampleInfo* stereo, int64_t start, int64_t write, int64_t frames);

}  // namespace rx
