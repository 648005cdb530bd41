/*
 * Walks the project's track list, and the object list of each track, in list order and stops at
 * the first match. Two predicates decide which objects count and which are selected. The pointers
 * returned are the list entries themselves, not copies.
 */
#include "effectui/services/project_object_queries.h"

#include "engine/core/lists.h"
#include "engine/core/records.h"
#include "engine/playback/object_positions.h"

namespace rx {
namespace {

bool Qualifies(const PlayListEntry* o) { return o->ple_SI != nullptr && (o->ple_SI->si_Flags & kQualifyingSourceFlags) != 0; }

bool Selected(const PlayListEntry* o) { return (o->ple_Flags & kObjectSelected) != 0; }

}  // namespace

SampleInfo* GetProjectTrack(ProjektInfo* project, int n) {
  if (project == nullptr || n < 0) return nullptr;
  SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples);
  // n = 2 takes two steps from the head; a list that ends earlier leaves t null.
  for (int i = 0; t != nullptr && i < n; ++i) t = ListNextAs(t);
  return t;
}

PlayListEntry* GetFirstTrackObject(ProjektInfo* project) {
  if (project == nullptr) return nullptr;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t != nullptr; t = ListNextAs(t))
    if (PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects)) return o;
  return nullptr;
}

PlayListEntry* GetObjectBeforeSelected(ProjektInfo* project) {
  if (project == nullptr) return nullptr;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t != nullptr; t = ListNextAs(t)) {
    PlayListEntry* before = nullptr;  // the track's last counting object so far
    for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o != nullptr; o = ListNextAs(o)) {
      if (!Qualifies(o)) continue;
      // For A, X, B with X not counting and B selected, the answer is A. A selected first object
      // ends the search with null; later tracks are not tried.
      if (Selected(o)) return before;
      before = o;
    }
  }
  return nullptr;
}

PlayListEntry* GetFirstSelectedObject(ProjektInfo* project) {
  if (project == nullptr) return nullptr;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t != nullptr; t = ListNextAs(t))
    for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o != nullptr; o = ListNextAs(o))
      if (Selected(o) && Qualifies(o)) return o;
  return nullptr;
}

}  // namespace rx
