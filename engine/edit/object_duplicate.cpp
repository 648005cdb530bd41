/*
 * Clones the selected objects of an arrangement in one walk over its track lists, putting each
 * clone into the list of its original and passing the selection on to it. A request for another
 * placement or for an undo step is reported as an internal failure before anything changes.
 */
#include "engine/edit/object_duplicate.h"

#include "engine/core/failure.h"
#include "engine/core/lists.h"
#include "engine/core/object_list_edit.h"
#include "engine/playback/object_positions.h"
#include "engine/services/project_engine.h"

namespace rx {

int DuplicateSelectedObjects(ProjektInfo* project, int behind, int undo) {
  ObjectListEdit edit;
  if (project == nullptr || project->pi_Kind != kProjektVirtual) return 0;
  if (behind != 0 || undo != 0) {
    InternalFailure("DuplicateSelectedObjects: only copies in place", __FILE__, __LINE__, 0);
    return 0;
  }
  int copies = 0;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t != nullptr; t = ListNextAs(t)) {
    for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o != nullptr; o = ListNextAs(o)) {
      if (o->ple_Kind != kEntryObject || (o->ple_Flags & kObjectSelected) == 0) continue;
      PlayListEntry* copy = CopyObject(o);
      // Copies inserted before the failure stay in their lists.
      if (copy == nullptr) return -1;
      copy->ple_Id = NewObjectId();
      copy->ple_Changed = 1;
      // Cleared only after CopyObject has run, so that the copy still carries the flag.
      o->ple_Flags &= ~kObjectSelected;
      ListInsert(&t->si_Objects, AsNode(copy), AsNode(o), &t->si_ObjectCount, 0);
      ++copies;
      o = copy;  // the copy is selected: step over it
    }
  }
  return copies;
}

}  // namespace rx
