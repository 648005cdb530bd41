#pragma once
// Whether a project has enough beat markers for the beat-driven stretches.
// Any thread that may read the project's marker lists.
#include <cstdint>

namespace rx {

struct ProjektInfo;

// The beat-marker lists HasBeatMarkersInRange reads.
inline constexpr int kBeatMarkerList = 2;  // the marker list (0 reads it too)
inline constexpr int kBeatGridList = 1;

// True as soon as `count` "Beat" markers of the list were seen in [start,
// end], with the range rule of CountBeatMarkersInRange (0, 0: the whole
// project). False without a project or for another list.
bool HasBeatMarkersInRange(const ProjektInfo* project, int count, int list, int64_t start, int64_t end);

}  // namespace rx
