#include "engine/services/view_edits.h"

#include <algorithm>

#include "engine/core/lists.h"
#include "engine/core/records.h"

namespace rx {

namespace {

int64_t Scaled(int64_t position, double factor, int64_t length) {
  const double v = static_cast<double>(position) * factor;
  return std::clamp<int64_t>(static_cast<int64_t>(v), 0, std::max<int64_t>(length, 0));
}

void ScaleMarkers(ListHeader* list, double factor, int64_t length) {
  for (MarkerListEntry* m = ListFirstAs<MarkerListEntry>(list); m; m = ListNextAs(m)) {
    m->ml_Position = Scaled(m->ml_Position, factor, length);
    m->ml_End = Scaled(m->ml_End, factor, length);
  }
}

}  // namespace

int AdjustViewsForEdit(ProjektInfo* project, int64_t length, int64_t /*start*/, int kind, double factor) {
  if (!project || kind != kViewEditScale || !(factor > 0.0)) return 0;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t)) {
    for (ViewMapping& v : t->si_Views) {
      v.vm_First = Scaled(v.vm_First, factor, length);
      v.vm_Last = Scaled(v.vm_Last, factor, length);
    }
  }
  ScaleMarkers(&project->pi_Markers[0], factor, length);
  ScaleMarkers(&project->pi_Markers[1], factor, length);
  ScaleMarkers(&project->pi_Ranges, factor, length);
  project->pi_RangeInfo.ri_Left = Scaled(project->pi_RangeInfo.ri_Left, factor, length);
  project->pi_RangeInfo.ri_Right = Scaled(project->pi_RangeInfo.ri_Right, factor, length);
  return 1;
}

}  // namespace rx
