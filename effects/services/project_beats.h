#pragma once
// Whether a project has enough beat markers for the beat-driven stretches.
#include <cstdint>

namespace rx {

struct ProjektInfo;

// The beat-marker lists HasBeatMarkersInRange reads.
inline constexpr int kBeatMarkerList = 2;  // the marker list (0 reads it too)
inline constexpr int kBeatGridList = 1;

// TRUE when at least `count` "Beat" markers of the list lie in [start,
// end], with the range rule of CountBeatMarkersInRange (0, 0: the whole
// project). FALSE without a project.
int HasBeatMarkersInRange(const ProjektInfo* project, int count, int list, int64_t start, int64_t end);

}  // namespace rx
