#include "shell/view/track_order.h"

#include <algorithm>

#include "engine/core/lists.h"
#include "engine/core/locks.h"
#include "engine/edit/arr_tracks.h"
#include "engine/project/projects.h"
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
  if (insertMode != 0) {
    // Moving down it lands after the target, moving up before it.
    SampleInfo* before = from < to ? ListNextAs(target) : target;
    ListRemove(&moved->node, &project->pi_Mode, kListIndexLists);
    InsertTrackBefore(project, moved, before);
    project->pi_CurrentTrack = to;
  } else {
    SampleInfo* afterTarget = ListNextAs(target);
    SampleInfo* afterMoved = ListNextAs(moved);
    ListRemove(&target->node, &project->pi_Mode, kListIndexLists);
    InsertTrackBefore(project, target, afterMoved == target ? moved : afterMoved);
    ListRemove(&moved->node, &project->pi_Mode, kListIndexLists);
    InsertTrackBefore(project, moved, afterTarget);
    project->pi_CurrentTrack = project->pi_CurrentTrack == from ? to : project->pi_CurrentTrack == to ? from : project->pi_CurrentTrack;
  }
  (void)CreateUndoProjekt(project, kUndoTextAddTracksCopy, 0, 0, 0);
  (void)RefreshProjectWindow(project, 1);
  return 1;
}

}  // namespace rx
