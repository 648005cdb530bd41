#pragma once
// Track-level edits that regrouping channels and wave views call: mixing
// one track into another and filling a range of a track with silence.
#include <cstdint>

#include "engine/core/records.h"

namespace rx {

// Mixes `length` frames of `second` from `start` into `first` (each frame
// the mean of both, so that two full-scale channels do not clip). Both
// tracks must be mono with the same value width (8, 16, 24 bit or 32-bit
// float). False when the formats differ, the span lies outside a track,
// a read or write fails, or ProcessRunFlag was cleared; a failure may leave
// `first` partly mixed, so callers take their undo step first.
bool MixSecondTrackIntoFirst(SampleInfo* second, SampleInfo* first, int64_t start, int64_t length);

// Writes zero values over `frames` frames of `track` from `startFrame`
// (all channels of an interleaved track). The only generator is silence:
// any other code is refused. False when the span lies outside the track or
// the write fails.
bool FillSampleRange(SampleInfo* track, int64_t startFrame, int64_t frames, int generatorCode);

}  // namespace rx
