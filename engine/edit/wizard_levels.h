#pragma once
// Level analysis the wizards run before they look for tracks in a
// recording: the noise floor that becomes the current silence profile's
// threshold, plain level figures over a span of values, and the quiet
// stretches at the start ("TI") and the end ("TO") of an object's
// material. Levels are magnitudes on the 16-bit scale (8-bit x 256, float
// x 32768). User-interface thread.
#include <cstdint>

#include "engine/core/records.h"

namespace rx {

// Markers set by the quiet-stretch search carry these.
inline constexpr uint32_t kMarkerStatePauseDetection = 0x80000;
inline constexpr int16_t kQuietMarkerNumber = -111;
inline constexpr int64_t kQuietWindowFrames = 22050;
inline constexpr int64_t kQuietWindowStep = 11025;

// Over the values [from, to) of a sample (interleaved indexes).
// The mean magnitude; 0 when from >= to.
[[nodiscard]] float MeanAbsLevel(SampleInfo* sample, int64_t from, int64_t to);
// The largest magnitude; 0 when from >= to or the width is not 1, 2 or 4.
[[nodiscard]] int32_t PeakLevel(SampleInfo* sample, int64_t from, int64_t to);
// The mean of the signed values; 0 when from >= to.
[[nodiscard]] float MeanLevel(SampleInfo* sample, int64_t from, int64_t to);

// Estimates the noise floor of the object's source range (the whole wave
// without an object) from the overview and stores the threshold it gives
// in the current silence profile, within the profile's bounds. Nothing is
// stored when the first track has no overview or the loud part lies too
// near the ends. 1.
int EstimateSilenceThreshold(ProjektInfo* wave, ProjektInfo* arrangement, const PlayListEntry* object,
                             double thresholdDb);

// Searches [from, to) of the arrangement (object positions) in windows of
// 22050 frames every 11025 frames: the first window near the quietest
// level gets the marker "TI", the last one "TO" (in the arrangement, or in
// the wave without one). The quietest window level goes to `minLevel`.
// The arrangement position of "TO", or -1 when no window fits in the span.
int64_t FindQuietInOut(ProjektInfo* wave, ProjektInfo* arrangement, const PlayListEntry* object, int64_t from,
                       int64_t to, float* minLevel);

}  // namespace rx
