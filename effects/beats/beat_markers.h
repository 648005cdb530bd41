#pragma once
// The beat markers of a project: the markers of list 0 named "Beat" (any
// case), added, deleted, kept and put back over a range. A range end not
// above its start means the project's end (a negative one the start
// itself), as CountBeatMarkersInRange counts them. User-interface thread.
#include <cstdint>
#include <vector>

namespace rx {
struct ProjektInfo;
struct MarkerListEntry;
}  // namespace rx

// A "Beat" marker at the position, in position order; null without memory.
rx::MarkerListEntry* AddBeatMarker(rx::ProjektInfo* project, int64_t position);
// The number deleted.
int DeleteBeatMarkersInRange(rx::ProjektInfo* project, int64_t start, int64_t end);
// The positions of the beat markers in the range (the array emptied
// first); true when there were any.
bool SaveBeatMarkerPositions(const rx::ProjektInfo* project, std::vector<int64_t>* positions, int64_t start,
                             int64_t end);
// The range's beat markers replaced by one at each kept position inside it.
void RestoreBeatMarkerPositions(rx::ProjektInfo* project, const std::vector<int64_t>& positions, int64_t start,
                                int64_t end);
// Sets marker flag 0x800 on the beat marker at the position; false when
// there is none there.
bool FlagBeatMarkerAt(rx::ProjektInfo* project, int64_t position);
