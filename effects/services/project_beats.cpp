#include "effects/services/project_beats.h"

#include "effects/beats/fill_markers.h"

namespace rx {

int HasBeatMarkersInRange(const ProjektInfo* project, int count, int list, int64_t start, int64_t end) {
  if (project == nullptr) return 0;
  return CountBeatMarkersInRange(project, list, start, end) >= count ? 1 : 0;
}

}  // namespace rx
