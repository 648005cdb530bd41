#pragma once
// Where a mouse gesture places a position when the project snaps: onto the
// nearest object edge, beat-grid line or time-code frame. Computes only;
// the callers ask only while snapping is on (bit 0 of pi_SnapFlags) and Alt
// is up, so Alt always places the raw position. User-interface thread.
#include <cstdint>

#include "engine/core/records.h"

namespace rx {

inline constexpr uint32_t kSnapOn = 0x1;
inline constexpr uint32_t kSnapGridMultiplies = 0x4;
inline constexpr int kSnapObjectEdges = 1;
inline constexpr int kSnapFrames = 8;
inline constexpr int kDefaultSmpteRate = 25;

// Units per second of the time-code units (pi_TimeUnit): 1000 for unit 9
// (milliseconds), 24 for 12, 25 for 13, 30 for 14 to 16, else the SMPTE rate.
// The frame snap and the views' clocks count by it. Any thread.
[[nodiscard]] int GetUnitsPerSecond(int unit);

// The signed distance from a position to the nearest object edge of any
// track; the editing operations install it (without one: no object snap).
using NearestObjectEdgeFn = int64_t (*)(const ProjektInfo* project, int64_t position, bool* found);
void SetNearestObjectEdgeFinder(NearestObjectEdgeFn finder);

// steps: whole grid units or frames added after rounding (0 for mouse
// gestures; -1 / +1 reach the snap point before or after). Kind 2 steps by
// pi_GridLength once it is set (the range-length grid), else by the beat.
[[nodiscard]] int64_t SnapPosition(const ProjektInfo* project, const ViewMapping* mapping, int64_t position,
                                   int32_t steps);
[[nodiscard]] bool IsBeatGridSnap(const ProjektInfo* project);
[[nodiscard]] bool IsFrameSnap(const ProjektInfo* project);

}  // namespace rx
