#pragma once
// The peak of a range of a track: normalising, the declipper's clipping
// level, the wizards and the import measure through these. Long ranges are
// measured on the overview (one peak per 128 frames and channel), so that a
// whole file costs about 1/128 of its reads.
// User-interface thread (it reads the sample through the page cache).
#include <cstdint>

#include "engine/core/records.h"

namespace rx {

// Ranges of at most this many frames are always read value by value.
inline constexpr int64_t kDirectPeakFrames = 32000;
// "Searching for maximum"
inline constexpr int kSearchMaximumTextId = 21325;

// Channel modes (low byte of a mode word): one channel of an interleaved
// stereo track; ignored for mono tracks.
inline constexpr int32_t kChannelModeRight = 1;
inline constexpr int32_t kChannelModeLeft = 2;

// The largest magnitude of the frames [start, end) of `sample`. The
// project (or null) tells whether its overview is being built, in which
// case every value is read. Native scale: 8-bit 0..128, 16-bit 0..32768,
// float x 2^23; with `normalised` on full scale 1.0 (8-bit / 128, 16-bit /
// 32768, float as stored). 0 for a missing sample, an empty range or a
// track flagged as not measurable (si_Flags2 0x20).
[[nodiscard]] double MeasurePeakLevel(ProjektInfo* project, SampleInfo* sample, int64_t start, int64_t end,
                                      int32_t channelMode, int normalised);
// The same for both channels of an interleaved stereo track at once. False
// (both 0) for a mono track, a missing one or an empty range.
[[nodiscard]] bool MeasureStereoPeakLevels(ProjektInfo* project, SampleInfo* sample, int64_t start, int64_t end,
                                           double* left, double* right, int normalised);

}  // namespace rx
