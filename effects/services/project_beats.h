#pragma once
// Beat markers as the object inserts read them.
#include <cstdint>

namespace rx {

struct ProjektInfo;

// TRUE when the project's beat-marker list holds at least three markers in
// [start, end] (end < 0: to the end).
int HasBeatMarkersInRange(const ProjektInfo* project, int64_t start, int64_t end);

}  // namespace rx
