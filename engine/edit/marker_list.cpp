/*
 * Keeps a project's two marker lists in position order, deletes markers singly or by filter, and
 * folds two markers at one position into one. Span deletion and duplicate removal both end in
 * DeleteMarker, which unlinks and frees the entry, so a pointer to it is dead afterwards.
 * DeleteMarker neither renumbers nor notifies: DeleteMarkersInRange does that itself once both
 * lists are walked, while MergeDuplicateMarker leaves it to its caller. The duplicate search looks
 * at list neighbours, so it relies on the order that InsertMarkerSorted keeps.
 */
#include "engine/edit/marker_list.h"

#include <cstdio>
#include <cstring>

#include "engine/core/lists.h"
#include "engine/core/locks.h"
#include "engine/core/pools.h"
#include "engine/services/cd_markers.h"
#include "engine/services/edit_markers.h"
#include "engine/services/effproc_playglobals.h"

namespace rx {
namespace {

constexpr uint32_t kCdKindBits = kMarkerCdTrackStart | kMarkerCdSubIndex | kMarkerCdPause;

const char* NameOf(const MarkerListEntry* m) { return m->ml_Name != nullptr ? m->ml_Name : ""; }

bool FromFile(const MarkerListEntry* m) { return (m->ml_State & kMarkerStateFromCue) != 0; }

// True means the marker will be deleted. The exclusions come first and each can spare a marker
// alone; position, type and name must then all match.
bool PassesFilters(const MarkerListEntry* m, int64_t start, int64_t end, const char* nameFilter,
                   uint32_t typeMask, uint32_t excludedTypes, uint32_t excludedFlags, uint32_t kindFilter) {
  const uint32_t type = m->ml_TypeBits;
  if (excludedTypes != 0 && (excludedTypes & type) != 0) return false;
  if (excludedFlags != 0 && (excludedFlags & m->ml_Flags) != 0) return false;
  // Bit 0 of the excluded types also spares ordinary markers, whose type may be 0 and so share no
  // bit with the mask. A marker with type 0 and flags 0 passes the first test (1 & 0 is 0) and is
  // spared here.
  if ((excludedTypes & 1) != 0 && (type & 0xFF00) == 0 &&
      (m->ml_Flags & (kMarkerFlagPairedRange | kMarkerFlagOwnKind)) == 0) {
    return false;
  }
  if (kindFilter != 0 && (kindFilter & MarkerKindBit(m)) != 0) return false;
  if (m->ml_Position < start || m->ml_Position > end) return false;
  // The all-ones mask needs its own test: a marker of type 0 shares no bit with it and would
  // otherwise never match.
  const bool typeMatches = (typeMask & type) != 0 || typeMask == 0xFFFFFFFFu ||
                           (typeMask == 0 && (type & kCdKindBits) == 0);
  if (!typeMatches) return false;
  return nameFilter == nullptr || std::strstr(NameOf(m), nameFilter) != nullptr;
}

}  // namespace

void InsertMarkerSorted(ProjektInfo* project, MarkerListEntry* entry, int list) {
  if (project == nullptr || entry == nullptr || list < 0 || list > 1) return;
  // After the last entry (in list order) at or before the position: looked
  // for from the end, where a file's cue points in order each go at once
  // (a search from the start made 65535 of them take minutes).
  MarkerListEntry* before = ListLastAs<MarkerListEntry>(&project->pi_Markers[list]);
  while (before != nullptr && before->ml_Position > entry->ml_Position) before = ListPrevAs(before);
  // A new entry lands behind those already at its position: 20 put into 10, 20, 20, 30 goes
  // between the second 20 and 30. A null `before` means that every entry is later, or that the
  // list is empty.
  ListInsert(&project->pi_Markers[list], &entry->node, before ? &before->node : nullptr,
             &project->pi_MarkerCount[list], kListIndexLists);
}

// The first match decides, so a marker with both the track start and the pause bit counts as a
// track, and the own-kind flag matters only without CD bits.
uint32_t MarkerKindBit(const MarkerListEntry* m) {
  if (m == nullptr) return 0;
  const uint32_t type = m->ml_TypeBits;
  if (type & (kMarkerCdTrackStart | kMarkerCdOther)) return kMarkerKindCdTrack;
  if (type & kMarkerCdSubIndex) return kMarkerKindSubIndex;
  if (type & kMarkerCdPause) return kMarkerKindPause;
  if (m->ml_Flags & kMarkerFlagOwnKind) return kMarkerKindOwn;
  return kMarkerKindPlain;
}

MarkerListEntry* FindRangeByName(ProjektInfo* project, const char* name) {
  if (project == nullptr || name == nullptr) return nullptr;
  for (MarkerListEntry* r = ListFirstAs<MarkerListEntry>(&project->pi_Ranges); r; r = ListNextAs(r)) {
    if (std::strcmp(NameOf(r), name) == 0) return r;
  }
  return nullptr;
}

void DeleteMarker(ProjektInfo* project, MarkerListEntry* entry, int list) {
  if (project == nullptr || entry == nullptr || list < 0 || list > 1) return;
  // Cleared before the entry is freed, or the project would keep a dangling current marker.
  if (project->pi_CurrentMarker == entry) project->pi_CurrentMarker = nullptr;
  if (entry->ml_Flags & kMarkerFlagPairedRange) {
    char name[24];
    std::snprintf(name, sizeof name, "F%ld", static_cast<long>(entry->ml_Number));
    // The pair is tied by name alone: number 7 looks for the range "F7". If there is none, the
    // marker is still deleted.
    if (MarkerListEntry* range = FindRangeByName(project, name)) {
      ListRemove(&range->node, &project->pi_RangeCount, kListIndexLists);
      FreeMarkerListEntry(range);
      project->pi_CurrentRangeEntry = nullptr;
    }
  }
  ListRemove(&entry->node, &project->pi_MarkerCount[list], kListIndexLists);
  FreeMarkerListEntry(entry);
}

int DeleteMarkersInRange(ProjektInfo* project, int64_t start, int64_t end, const char* nameFilter,
                         uint32_t typeMask, bool refresh, uint32_t excludedTypes, uint32_t excludedFlags,
                         uint32_t kindFilter) {
  if (project == nullptr) return 0;
  const bool countsChanges = project->pi_Kind == kProjektVirtual && (project->pi_Flags & kPiWaveView) == 0;
  bool cdDeleted = false;
  for (int list = 0; list < 2; ++list) {
    MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&project->pi_Markers[list]);
    // As many as the list held at the start: a list changed under the walk
    // cannot make it run on.
    for (int32_t n = project->pi_MarkerCount[list]; n > 0 && m != nullptr; --n) {
      // Fetched first, because DeleteMarker may free `m` together with its links.
      MarkerListEntry* next = ListNextAs(m);
      if (countsChanges) ++project->pi_ChangeCount;
      if (PassesFilters(m, start, end, nameFilter, typeMask, excludedTypes, excludedFlags, kindFilter)) {
        // Read before the deletion, while the type bits still exist.
        cdDeleted = cdDeleted || (m->ml_TypeBits & (kCdKindBits | kMarkerCdOther)) != 0;
        DeleteMarker(project, m, list);
      }
      m = next;
    }
  }
  // Done once after both lists, since renumbering inside the walk could reorder the entries being
  // walked.
  if (cdDeleted) SortMarkersAndNumberCdTracks(project);
  NotifyMarkersChanged(project);
  if (!refresh) return 0;
  RedrawProjectTracks(project, 0, 1);
  return 1;
}

bool IsAllDigits(const char* text) {
  if (text == nullptr || *text == 0) return false;
  for (const char* c = text; *c; ++c) {
    if (*c < '0' || *c > '9') return false;
  }
  return true;
}

int MergeDuplicateMarker(ProjektInfo* project, MarkerListEntry* entry, int list, MarkerListEntry** survivor) {
  if (survivor != nullptr) *survivor = entry;
  if (project == nullptr || entry == nullptr || list < 0 || list > 1) return 0;
  MarkerListEntry* const m = entry;
  const char* mName = NameOf(m);
  // 1 when a marker went (and the walk ends).
  auto tryPair = [&](MarkerListEntry* r) {
    const char* rName = NameOf(r);
    const bool plain = r->ml_TypeBits == 0 || (r->ml_TypeBits & 0x8000) != 0;
    // A plain marker from the file gives way to an entry that is not from it, if both are unnamed
    // or share a name. `survivor` already holds the entry, so it needs no change.
    if (plain && r->ml_Flags == 0 && FromFile(r) && !FromFile(m)) {
      const bool bothEmpty = *rName == 0 && *mName == 0;
      const bool sameName = *rName != 0 && *mName != 0 && std::strcmp(rName, mName) == 0;
      if (bothEmpty || sameName) {
        DeleteMarker(project, r, list);
        return 1;
      }
    }
    if (r->ml_TypeBits == m->ml_TypeBits && r->ml_Flags == m->ml_Flags) {
      if (std::strcmp(rName, mName) == 0 || *rName == 0 || *mName == 0) {
        // The name must be handed over before `m` is deleted, as `mName` may point into that
        // entry.
        if (*rName == 0) SetMarkerName(r, mName);
        if (survivor != nullptr) *survivor = r;
        DeleteMarker(project, m, list);
        return 1;
      }
      // Two file markers with purely numeric names count as one even if the numbers differ: "3"
      // and "12" merge, and the neighbour keeps its own name.
      if (IsAllDigits(rName) && IsAllDigits(mName) && FromFile(r) && FromFile(m)) {
        if (survivor != nullptr) *survivor = r;
        DeleteMarker(project, m, list);
        return 1;
      }
    }
    return 0;
  };
  // Markers at the same position are adjacent in the sorted list, on either side of the entry. The
  // walk has to stop at the first hit, because `r` or `m` is then freed; one call therefore
  // removes at most one marker.
  for (MarkerListEntry* r = ListPrevAs(m); r != nullptr && r->ml_Position == m->ml_Position; r = ListPrevAs(r)) {
    if (tryPair(r)) return 1;
  }
  for (MarkerListEntry* r = ListNextAs(m); r != nullptr && r->ml_Position == m->ml_Position; r = ListNextAs(r)) {
    if (tryPair(r)) return 1;
  }
  return 0;
}

}  // namespace rx
