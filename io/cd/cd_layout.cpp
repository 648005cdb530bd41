#include "io/cd/cd_layout.h"

#include <cstdlib>

#include "engine/core/lists.h"
#include "engine/edit/wave_edits.h"
#include "engine/services/cd_markers.h"

namespace rx {
namespace {

constexpr int kDeleteTrackTextId = 21303;

// The nearest object border within `tolerance` of `position`, else the position.
int64_t SnapToObjectBorder(const ProjektInfo* project, int64_t position, int64_t tolerance) {
  int64_t best = position, distance = tolerance + 1;
  for (const SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t)) {
    for (const PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o; o = ListNextAs(o)) {
      for (int64_t border : {o->ple_StartZeit, o->ple_EndZeit}) {
        const int64_t d = std::llabs(border - position);
        if (d < distance) {
          distance = d;
          best = border;
        }
      }
    }
  }
  return best;
}

}  // namespace

int64_t DeleteCdTrack(ProjektInfo* project, int64_t* start, int64_t* end) {
  if (project == nullptr || start == nullptr || end == nullptr || *end <= *start) return 0;
  const int64_t second = project->pi_Rate > 0 ? project->pi_Rate : 44100;
  if (project->pi_Kind == kProjektVirtual) {
    *start = SnapToObjectBorder(project, *start, second);
    *end = SnapToObjectBorder(project, *end, second);
  }
  if (*start < 0) *start = 0;
  if (*end > GetProjectLength(project)) *end = GetProjectLength(project);
  if (*end <= *start) return 0;
  const RangeInfo saved = project->pi_RangeInfo;
  project->pi_RangeInfo.ri_Left = *start;
  project->pi_RangeInfo.ri_Right = *end;
  project->pi_RangeInfo.ri_StartChannel = 0;
  project->pi_RangeInfo.ri_EndChannel = project->pi_Mode > 0 ? project->pi_Mode - 1 : 0;
  const int64_t before = GetProjectLength(project);
  if (DeleteRange(project, kDeleteTrackTextId, 0x22) == 0) {
    project->pi_RangeInfo = saved;
    return 0;
  }
  project->pi_RangeInfo.ri_Left = project->pi_RangeInfo.ri_Right = *start;
  const int64_t removed = before - GetProjectLength(project);
  return removed > 0 ? removed : *end - *start;
}

}  // namespace rx
