/*
 * Copies markers between an arrangement and the wave projects its objects play, converting
 * positions with each object's speed. CopyMarkersWithObjects walks the selected objects and calls
 * CopyObjectMarkers, which gathers the markers with their new positions and then inserts them
 * through PlaceCopy. Only the direction into the arrangement opens an undo step, and it is
 * committed only when a marker was copied.
 */
#include "engine/edit/object_markers.h"

#include <cmath>
#include <utility>
#include <vector>

#include "engine/core/lists.h"
#include "engine/core/pools.h"
#include "engine/edit/arr_undo.h"
#include "engine/edit/marker_list.h"
#include "engine/project/projects.h"
#include "engine/services/cd_markers.h"
#include "engine/services/edit_markers.h"

namespace rx {

namespace {

// A copy of a marker (name and type bits) at a new position, merged with
// a duplicate already there. False when the pool ran out.
bool PlaceCopy(ProjektInfo* into, const MarkerListEntry* m, int64_t position) {
  MarkerListEntry* c = CreateMarkerListEntry();
  if (c == nullptr) return false;
  c->ml_Kind = kEntryMarker;
  c->ml_Position = c->ml_End = position;
  c->ml_TypeBits = m->ml_TypeBits;
  // The copy starts and ends at one position, so the paired-range flag is not carried over.
  c->ml_Flags = m->ml_Flags & ~kMarkerFlagPairedRange;
  c->ml_StartChannel = m->ml_StartChannel;
  c->ml_EndChannel = m->ml_EndChannel;
  SetMarkerName(c, m->ml_Name != nullptr ? m->ml_Name : "");
  InsertMarkerSorted(into, c, 0);
  MergeDuplicateMarker(into, c, 0);
  return true;
}

}  // namespace

int CopyObjectMarkers(ProjektInfo* project, const PlayListEntry* object, int toSource) {
  if (project == nullptr || object == nullptr || object->ple_PI == nullptr) return 0;
  ProjektInfo* source = object->ple_PI;
  // A stretch near zero counts as normal speed, which keeps the division below finite.
  const double speed = object->ple_Stretch < 1e-6f ? 1.0 : object->ple_Stretch;
  ProjektInfo* from = toSource ? project : source;
  ProjektInfo* into = toSource ? source : project;
  int64_t lo, hi;
  if (toSource) {
    lo = object->ple_StartZeit;
    hi = object->ple_EndZeit;
  } else {
    lo = object->ple_SourceOffset;
    hi = object->ple_SourceEnd;
  }
  // Collected first: the target may be the list being read.
  std::vector<std::pair<const MarkerListEntry*, int64_t>> moves;
  for (const MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&from->pi_Markers[0]); m; m = ListNextAs(m)) {
    // The span is half open: a marker exactly on the end is left to an object that starts there.
    if (m->ml_Kind != kEntryMarker || m->ml_Position < lo || m->ml_Position >= hi) continue;
    const int64_t rel = m->ml_Position - lo;
    // With speed 2, source offset 1000 and object start 5000, a marker at 5300 lands at 1000 + 300
    // * 2 = 1600 in the source; the way back gives 5000 + 600 / 2 = 5300.
    const int64_t at = toSource ? object->ple_SourceOffset + std::llround(rel * speed)
                                : object->ple_StartZeit + std::llround(rel / speed);
    moves.emplace_back(m, at);
  }
  int copied = 0;
  for (const auto& [m, at] : moves) {
    // Markers placed before a failure stay and are counted, so the target is still notified.
    if (!PlaceCopy(into, m, at)) break;
    ++copied;
  }
  if (copied > 0) NotifyMarkersChanged(into);
  return copied;
}

int CopyMarkersWithObjects(ProjektInfo* project, int toSource) {
  if (project == nullptr || project->pi_Kind != kProjektVirtual || (project->pi_Flags & kPiWaveView)) return 0;
  ArrangementEditStep step;
  // The step has to begin before the first marker is inserted.
  if (!toSource && !step.Begin(project)) return 0;
  int copied = 0;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t)) {
    for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o; o = ListNextAs(o)) {
      if (o->ple_Kind != kEntryObject || !(o->ple_Flags & 0x1) || o->ple_PI == nullptr) continue;
      copied += CopyObjectMarkers(project, o, toSource);
    }
  }
  if (copied == 0) return 0;
  if (!toSource) {
    ++project->pi_ChangeCount;
    SortMarkersAndNumberCdTracks(project);
    step.Commit({kCreateMarkerTextId, kCreateMarkerText});
  }
  return 1;
}

}  // namespace rx
