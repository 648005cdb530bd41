/*
 * Walks one of the project's two marker lists for entries named "Beat" and stops once enough of
 * them lie in the range.
 */
#include "effects/services/project_beats.h"

#include <strings.h>

#include "engine/core/lists.h"
#include "engine/core/records.h"

namespace rx {

bool HasBeatMarkersInRange(const ProjektInfo* project, int count, int list, int64_t start, int64_t end) {
  if (project == nullptr || list < 0 || list > 2) return false;
  if (end <= start) end = end < 0 ? start : project->pi_Length;
  int seen = 0;
  if (seen >= count) return true;
  for (auto* m = ListFirstAs<MarkerListEntry>(&project->pi_Markers[list == 1 ? 1 : 0]); m; m = ListNextAs(m)) {
    if (m->ml_Name == nullptr || strcasecmp(m->ml_Name, "Beat") != 0) continue;
    // Stopping here relies on the list being ordered by position.
    if (m->ml_Position > end) break;
    if (m->ml_Position >= start && ++seen >= count) return true;
  }
  return false;
}

}  // namespace rx
