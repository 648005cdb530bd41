#pragma once
// The CD layout's edits of a project's material: a track cut out with its
// audio. User-interface thread.
#include <cstdint>

#include "engine/core/records.h"

namespace rx {

// Widens [*start, *end) to the object borders that lie within one second
// of its ends, marks it over all tracks and cuts it out (the range
// command's undo step with it). The length removed, 0 when nothing was
// (the marked range is put back then); *start and *end hold the span used.
int64_t DeleteCdTrack(ProjektInfo* project, int64_t* start, int64_t* end);

}  // namespace rx
