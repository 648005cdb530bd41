#include "effects/services/project_beats.h"

#include "engine/core/records.h"

namespace rx {

int HasBeatMarkersInRange(const ProjektInfo* project, int64_t start, int64_t end) {
  if (project == nullptr || project->pi_Markers[1].first == nullptr) return 0;
  int n = 0;
  for (const MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&project->pi_Markers[1]); m;
       m = ListNextAs(m)) {
    if (m->ml_Position >= start && (end < 0 || m->ml_Position <= end)) ++n;
  }
  return n >= 3 ? 1 : 0;
}

}  // namespace rx
