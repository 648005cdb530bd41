/*
 * Adds, counts, finds and deletes markers in list 0 of a project by exact name. Adding and
 * deleting at one position first turn kAtPlayPosition into a real position and test it against the
 * optional object's span. Edits end in Changed, which raises the change count of an arrangement
 * and, if asked, runs the hooks. The hooks sit in one program-wide list without a lock, hence the
 * UI-thread rule.
 */
#include "engine/services/edit_markers.h"

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/lists.h"
#include "engine/core/locks.h"
#include "engine/core/pools.h"
#include "engine/edit/marker_list.h"
#include "engine/playback/play_project.h"
#include "engine/services/project_engine.h"

namespace rx {

namespace {

std::vector<std::function<void(ProjektInfo*)>>& ChangedHooks() {
  static std::vector<std::function<void(ProjektInfo*)>> hooks;
  return hooks;
}

// Case counts, and a null on either side matches nothing, so a marker without a name is not found
// even by a null name.
bool IsNamed(const MarkerListEntry* m, const char* name) {
  return m->ml_Kind == kEntryMarker && m->ml_Name && name && std::strcmp(m->ml_Name, name) == 0;
}

}  // namespace

namespace {

// While another project plays, this one still uses its own range start. Other negative positions
// pass through unchanged.
int64_t ResolvePosition(const ProjektInfo* project, int64_t position) {
  if (position != kAtPlayPosition) return position;
  if (IsPlaybackRunning() && GetPlayingProjekt() == project) return GetPlayPosition(project, 0);
  return project->pi_RangeInfo.ri_Left;
}

// Both ends belong to the span: an object from 1000 to 2000 takes a marker at 2000 but not at
// 2001.
bool Inside(const PlayListEntry* object, int64_t position) {
  return object == nullptr || (position >= object->ple_StartZeit && position <= object->ple_EndZeit);
}

// A marker edit of an arrangement is a change of it; the single-file view
// of a wave file keeps its markers in the file's project.
void Changed(ProjektInfo* project, int redraw) {
  if (project->pi_Kind == kProjektVirtual && !(project->pi_Flags & kPiWaveView)) ++project->pi_ChangeCount;
  if (redraw) NotifyMarkersChanged(project);
}

}  // namespace

int CountMarkersNamed(const ProjektInfo* project, const char* name, int limit) {
  if (project == nullptr) return 0;
  int n = 0;
  for (MarkerListEntry* e = ListFirstAs<MarkerListEntry>(&project->pi_Markers[0]); e; e = ListNextAs(e)) {
    // n is at least 1 when compared, so a limit of 0 or less never stops the count.
    if (IsNamed(e, name) && ++n == limit) break;
  }
  return n;
}

MarkerListEntry* AddNamedMarker(ProjektInfo* project, const char* name, int64_t position,
                                const PlayListEntry* object, int redraw) {
  if (!project) return nullptr;
  position = ResolvePosition(project, position);
  if (!Inside(object, position)) return nullptr;
  MarkerListEntry* m = CreateMarkerListEntry();
  if (!m) return nullptr;
  m->ml_Kind = kEntryMarker;
  m->ml_Position = position;
  m->ml_End = position;
  // Name searches match the cut text, not a longer name passed in here.
  SetMarkerName(m, std::string(name ? name : "").substr(0, kNamedMarkerChars).c_str());
  InsertMarkerSorted(project, m, 0);
  // A marker of the same kind already there stands for the new one.
  MarkerListEntry* kept = m;
  // kept starts as m and names the surviving entry afterwards, so callers must use the result.
  MergeDuplicateMarker(project, m, 0, &kept);
  Changed(project, redraw);
  return kept;
}

bool DeleteNamedMarkerAt(ProjektInfo* project, const char* name, int64_t position, const PlayListEntry* object,
                         int redraw) {
  if (!project) return false;
  position = ResolvePosition(project, position);
  if (!Inside(object, position)) return false;
  for (MarkerListEntry* e = ListFirstAs<MarkerListEntry>(&project->pi_Markers[0]); e; e = ListNextAs(e)) {
    // A marker skipped for its type bits does not end the search; a later one at the same place
    // can still go.
    if (e->ml_Position != position || !IsNamed(e, name) || (e->ml_TypeBits & 0xFF00)) continue;
    DeleteMarker(project, e, 0);
    Changed(project, redraw);
    return true;
  }
  return false;
}

int DeleteNamedMarkers(ProjektInfo* project, const char* name, const PlayListEntry* object, int redraw) {
  if (!project) return 0;
  int gone = 0;
  for (MarkerListEntry* e = ListFirstAs<MarkerListEntry>(&project->pi_Markers[0]); e;) {
    // The successor is read first, as a deleted entry cannot be asked for it.
    MarkerListEntry* next = ListNextAs(e);
    if (IsNamed(e, name) && Inside(object, e->ml_Position)) {
      DeleteMarker(project, e, 0);
      ++gone;
    }
    e = next;
  }
  // The whole batch counts as one change and notifies once.
  if (gone > 0) Changed(project, redraw);
  return gone;
}

MarkerListEntry* FindNextNamedMarker(const ProjektInfo* project, int64_t position, bool forward,
                                     std::initializer_list<const char*> names) {
  if (!project) return nullptr;
  MarkerListEntry* best = nullptr;
  // The list need not be in order (files bring markers in their own).
  for (MarkerListEntry* e = ListFirstAs<MarkerListEntry>(&project->pi_Markers[0]); e; e = ListNextAs(e)) {
    bool named = false;
    for (const char* n : names) named = named || IsNamed(e, n);
    if (!named) continue;
    if (forward ? e->ml_Position <= position : e->ml_Position >= position) continue;
    // The strict comparison keeps the first in the list when two share a position. Forward from
    // 100, entries at 300 and 200 give 200.
    if (!best || (forward ? e->ml_Position < best->ml_Position : e->ml_Position > best->ml_Position)) best = e;
  }
  return best;
}

void NotifyMarkersChanged(ProjektInfo* project) {
  if (!project) return;
  // A hook must not add hooks: growing the vector would invalidate this loop.
  for (const auto& hook : ChangedHooks()) hook(project);
}

void AddMarkersChangedHook(std::function<void(ProjektInfo*)> hook) {
  if (hook) ChangedHooks().push_back(std::move(hook));
}

}  // namespace rx
