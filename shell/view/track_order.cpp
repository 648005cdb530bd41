#include "shell/view/track_order.h"

#include <algorithm>

#include "engine/core/lists.h"
#include "engine/core/locks.h"
#include "engine/edit/arr_tracks.h"
#include "engine/playback/track_meters.h"
#include "engine/project/projects.h"
#include "engine/project/project_io.h"
#include "shell/services/project_view.h"

namespace rx {
namespace {

SampleInfo* TrackAt(ProjektInfo* p, int index) {
  SampleInfo* t = ListFirstAs<SampleInfo>(&p->pi_Samples);
  for (int i = 0; t != nullptr && i < index; ++i) t = ListNextAs(t);
  return index >= 0 ? t : nullptr;
}

}  // namespace

int MoveTrack(ProjektInfo* project, int from, int to, int insertMode) {
  if (project == nullptr || project->pi_Kind != kProjektVirtual || from == to) return 0;
  const int count = project->pi_Mode;
  if (insertMode == 0 && from > to) std::swap(from, to);
  if (insertMode != 0 && to == count) {
    to = count - 1;
    if (to == from) return 0;
  }
  SampleInfo* moved = TrackAt(project, from);
  SampleInfo* target = TrackAt(project, to);
  if (moved == nullptr || target == nullptr) return 0;
  // Submix routes and aux sends name their bus by its place: they follow
  // the move. A swap is two moves (the first track down to the second's
  // place, then the second, one place up by then, up to the first's). A
  // route the move would cut is asked about first.
  const auto routes = [&](uint32_t check) {
    if (UpdateTrackRoutingRefs(project, from, to, check | 4) == 0) return false;
    return insertMode != 0 || UpdateTrackRoutingRefs(project, to - 1, from, check | 4) != 0;
  };
  if (!routes(0x10000)) return 0;
  RemoveProjektMixer(project);
  {
    // The refill walks the track list.
    PlayBufferLock refill(1);
    if (!refill.Held()) {
      InitProjektMixer(project);
      return 0;
    }
    if (insertMode != 0) {
      // Moving down it lands after the target, moving up before it.
      SampleInfo* before = from < to ? ListNextAs(target) : target;
      ListRemove(&moved->node, &project->pi_Mode, kListIndexLists);
      InsertTrackBefore(project, moved, before);
    } else {
      SampleInfo* afterTarget = ListNextAs(target);
      SampleInfo* afterMoved = ListNextAs(moved);
      ListRemove(&target->node, &project->pi_Mode, kListIndexLists);
      InsertTrackBefore(project, target, afterMoved == target ? moved : afterMoved);
      ListRemove(&moved->node, &project->pi_Mode, kListIndexLists);
      InsertTrackBefore(project, moved, afterTarget);
    }
    (void)routes(0);
    int i = 0;
    for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t != nullptr; t = ListNextAs(t), ++i) {
      t->si_TrackIndex = i;
      t->si_TrackNumber = i + 1;
    }
  }
  InitProjektMixer(project);
  if (insertMode != 0) {
    project->pi_CurrentTrack = to;
  } else {
    project->pi_CurrentTrack = project->pi_CurrentTrack == from ? to : project->pi_CurrentTrack == to ? from : project->pi_CurrentTrack;
  }
  (void)CreateUndoProjekt(project, kUndoTextAddTracksCopy, 0, 0, 0);
  (void)RefreshProjectWindow(project, 1);
  return 1;
}

}  // namespace rx
