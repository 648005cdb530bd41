/*
 * Works out the CD layout of a project from its marker list: where tracks begin and end, whether a
 * position lies in a pause, which CD marker is selected. The answers are computed by a fresh walk
 * at each call, so they follow the list as it stands. GetCdTrackEnd and GetFirstCdTrackMarker
 * depend on the list being in position order, which SortMarkersAndNumberCdTracks restores, while
 * GetCdTrackStart and IsInCdPause compare positions themselves. The CD start positions and the
 * wizard hook are kept in static objects here, outside the projects.
 */
#include "engine/services/cd_markers.h"

#include <algorithm>
#include <map>
#include <vector>

#include "engine/core/locks.h"

#include "engine/core/pools.h"
#include "engine/core/records.h"
#include "engine/edit/marker_list.h"
#include "engine/services/settings_flags.h"

namespace rx {

namespace {

std::function<void(ProjektInfo*, PlayListEntry*)>& WizardSteps() {
  // Made at the first call, so it can be set from another file's static initialisation without
  // depending on the order.
  static std::function<void(ProjektInfo*, PlayListEntry*)> f;
  return f;
}

std::map<const ProjektInfo*, int64_t>& CdStarts() {
  // The project's address is just a key and is never followed; an entry stays until
  // SetCdStartPosition gets 0 or less for it.
  static std::map<const ProjektInfo*, int64_t> m;
  return m;
}

}  // namespace

bool UsesCdStartPause(const ProjektInfo* project, int /*flag*/) {
  return project != nullptr && project->pi_Kind == kProjektVirtual && (project->pi_Flags & kPiCdLayout) != 0;
}

// A count of samples, not a time: 88200 lasts two seconds at 44100 Hz and less at higher rates. A
// negative setting counts as 0.
int64_t CdStartPauseTime() { return std::max(0, ReadProgramIniInt("Factors", "CDPauseInSamples", 88200)); }

int64_t GetCdStartPosition(const ProjektInfo* project) {
  // Uses find rather than the index operator, which would add an entry for each project asked
  // about.
  const auto it = CdStarts().find(project);
  return it != CdStarts().end() ? it->second : 0;
}

void SetCdStartPosition(const ProjektInfo* project, int64_t position) {
  // An absent entry already reads as 0, so only positions above 0 are stored.
  if (position <= 0) CdStarts().erase(project); else CdStarts()[project] = position;
}

// The types are bits, so one marker can pass more than one of these three tests.
bool IsCdTrackMarker(const MarkerListEntry* m) { return m != nullptr && (m->ml_TypeBits & kMarkerCdTrackStart) != 0; }
bool IsCdSubIndexMarker(const MarkerListEntry* m) { return m != nullptr && (m->ml_TypeBits & kMarkerCdSubIndex) != 0; }
bool IsCdPauseMarker(const MarkerListEntry* m) { return m != nullptr && (m->ml_TypeBits & kMarkerCdPause) != 0; }

int64_t GetProjectLength(const ProjektInfo* project) {
  if (project == nullptr) return 0;
  if (project->pi_Kind != kProjektVirtual) return project->pi_Length;
  int64_t end = 0;
  for (const SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t)) {
    for (const PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o; o = ListNextAs(o)) {
      // The order of objects does not tell which ends last: with objects 0 to 500 and 100 to 200,
      // the length is 500.
      end = std::max(end, o->ple_EndZeit);
    }
  }
  return end;
}

int CountCdTrackMarkers(const ProjektInfo* project) {
  if (project == nullptr) return 0;
  int n = 0;
  for (const MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&project->pi_Markers[0]); m; m = ListNextAs(m)) {
    n += IsCdTrackMarker(m) ? 1 : 0;
  }
  return n;
}

int64_t GetFirstCdTrackMarker(const ProjektInfo* project) {
  if (project == nullptr) return 0;
  for (const MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&project->pi_Markers[0]); m; m = ListNextAs(m)) {
    if (IsCdTrackMarker(m)) return m->ml_Position;
  }
  return 0;
}

int64_t AlignToCdFrame(const ProjektInfo* project, int64_t position, bool next) {
  const int64_t rate = project != nullptr && project->pi_Rate > 0 ? project->pi_Rate : 44100;
  if (position <= 0 && !next) return 0;
  // A CD second has 75 frames, so at 44100 Hz a frame is 588 samples. Position 1000 gives 75000 /
  // 44100 = 1 and so 588, or 1176 with next. Next always moves on: 588, itself a frame start, also
  // gives 1176. Multiplying before dividing keeps the fraction until the end.
  const int64_t frames = std::max<int64_t>(position, 0) * 75 / rate + (next ? 1 : 0);
  return std::max<int64_t>(0, frames * rate / 75);
}

bool CheckCdTrackPosition(const ProjektInfo* project, const MarkerListEntry* ignore, int64_t position) {
  if (project == nullptr) return false;
  const int64_t rate = project->pi_Rate > 0 ? project->pi_Rate : 44100;
  const int64_t distance = rate * kCdTrackMinDistanceMs / 1000;
  for (const MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&project->pi_Markers[0]); m; m = ListNextAs(m)) {
    // The ignored marker is typically the one being placed anew, which must not collide with
    // itself.
    if (m == ignore || !IsCdTrackMarker(m)) continue;
    const int64_t d = m->ml_Position > position ? m->ml_Position - position : position - m->ml_Position;
    // A gap of exactly the minimum distance is still accepted.
    if (d < distance) return false;
  }
  return true;
}

int64_t GetCdTrackEnd(const ProjektInfo* project, int64_t position, MarkerListEntry** next, int flags, bool* pause) {
  // Both outputs get a value before any return, so callers may read them even for a null project.
  if (next != nullptr) *next = nullptr;
  if (pause != nullptr) *pause = false;
  if (project == nullptr) return 0;
  int64_t last = -1;
  for (MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&project->pi_Markers[0]); m; m = ListNextAs(m)) {
    // Counts markers of every kind, also those before the position, for the fallback behind the
    // loop.
    last = std::max(last, m->ml_Position);
    if (m->ml_Position <= position) continue;
    if (IsCdPauseMarker(m)) {
      if (pause != nullptr) *pause = true;
      // With kCdEndTracksOnly the pause is reported but the walk goes on. For tracks at 0 and 1500
      // and a pause at 1000, position 0 gives 1000 without the flag and 1500 with it; *pause is
      // true both times.
      if ((flags & kCdEndTracksOnly) == 0) {
        if (next != nullptr) *next = m;
        return m->ml_Position;
      }
    } else if (IsCdTrackMarker(m)) {
      if (next != nullptr) *next = m;
      return m->ml_Position;
    } else if ((m->ml_TypeBits & kMarkerCdOther) != 0) {
      // The CD ends here: no track runs past it, and none follows.
      return m->ml_Position;
    }
  }
  // No marker ended the track. With the flag, a last marker at 441000 and a rate of 44100 give
  // 529200, two seconds behind it; otherwise, or without markers, the project length is used.
  if ((flags & kCdEndLastPlusTwo) != 0 && last >= 0) {
    return last + 2 * static_cast<int64_t>(project->pi_Rate > 0 ? project->pi_Rate : 44100);
  }
  return GetProjectLength(project);
}

int64_t GetCdTrackStart(const ProjektInfo* project, int64_t position, MarkerListEntry** marker, int /*flags*/) {
  if (marker != nullptr) *marker = nullptr;
  if (project == nullptr) return 0;
  MarkerListEntry* found = nullptr;
  // The list may be out of order between a drag and its sort: the latest
  // position wins, not the last entry.
  for (MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&project->pi_Markers[0]); m; m = ListNextAs(m)) {
    if (!IsCdTrackMarker(m) || m->ml_Position > position) continue;
    // With equal positions the later list entry wins.
    if (found == nullptr || m->ml_Position >= found->ml_Position) found = m;
  }
  if (marker != nullptr) *marker = found;
  // 0 can mean a track at 0 or no track at all; only the marker output tells them apart.
  return found != nullptr ? found->ml_Position : 0;
}

bool IsInCdPause(const ProjektInfo* project, int64_t position) {
  if (project == nullptr) return false;
  const MarkerListEntry* last = nullptr;
  for (const MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&project->pi_Markers[0]); m; m = ListNextAs(m)) {
    if ((!IsCdTrackMarker(m) && !IsCdPauseMarker(m)) || m->ml_Position > position) continue;
    // At one position a track start ends the pause before it.
    if (last == nullptr || m->ml_Position > last->ml_Position ||
        (m->ml_Position == last->ml_Position && IsCdTrackMarker(m))) {
      last = m;
    }
  }
  // A marker carrying both bits counts as a track start, not as a pause.
  return last != nullptr && IsCdPauseMarker(last) && !IsCdTrackMarker(last);
}

MarkerListEntry* GetSelectedCdMarker(const ProjektInfo* project) {
  if (project == nullptr || project->pi_CurrentMarker == nullptr) return nullptr;
  const RangeInfo& r = project->pi_RangeInfo;
  // A range with an extent selects audio, not a marker; the marker must also sit exactly at the
  // cursor, as tested below.
  if (r.ri_Left != r.ri_Right) return nullptr;
  constexpr uint32_t kCdKinds = kMarkerCdTrackStart | kMarkerCdSubIndex | kMarkerCdPause | kMarkerCdOther;
  // The current marker is only a remembered pointer: it counts while it is
  // still an entry of the project's marker list.
  for (MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&project->pi_Markers[0]); m; m = ListNextAs(m)) {
    if (m != project->pi_CurrentMarker) continue;
    return (m->ml_TypeBits & kCdKinds) != 0 && m->ml_Position == r.ri_Left ? m : nullptr;
  }
  return nullptr;
}

bool DeleteSelectedCdMarker(ProjektInfo* project) {
  MarkerListEntry* m = GetSelectedCdMarker(project);
  if (m == nullptr) return false;
  DeleteMarker(project, m, 0);
  // Closes the gap in the numbering: of tracks 1, 2 and 3, deleting the second leaves 1 and 2. The
  // deleted entry must not be touched from here on.
  SortMarkersAndNumberCdTracks(project);
  ++project->pi_ChangeCount;
  return true;
}

MarkerListEntry* AddCdMarker(ProjektInfo* arrangement, int64_t position, int type, const char* name) {
  if (arrangement == nullptr) return nullptr;
  MarkerListEntry* m = CreateMarkerListEntry();
  if (m == nullptr) return nullptr;
  m->ml_Kind = kEntryMarker;
  m->ml_Position = m->ml_End = position;
  m->ml_StartChannel = m->ml_EndChannel = -1;
  // Any type other than 1 or 2 makes a track start.
  m->ml_TypeBits = type == 1 ? kMarkerCdSubIndex : type == 2 ? kMarkerCdPause : kMarkerCdTrackStart;
  SetMarkerName(m, name != nullptr ? name : "");
  InsertMarkerSorted(arrangement, m, 0);
  return m;
}

TimeDisplayOrigin& GetTimeDisplayOrigin() {
  static TimeDisplayOrigin origin;
  return origin;
}

void SortMarkersAndNumberCdTracks(ProjektInfo* project) {
  if (project == nullptr) return;
  // The entries are collected first, because relinking them during a walk of the list would lose
  // the way to the next one.
  std::vector<MarkerListEntry*> entries;
  for (MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&project->pi_Markers[0]); m; m = ListNextAs(m)) {
    entries.push_back(m);
  }
  const auto earlier = [](const MarkerListEntry* a, const MarkerListEntry* b) {
    return a->ml_Position < b->ml_Position;
  };
  // A list already in order is not relinked, only numbered.
  if (!std::is_sorted(entries.begin(), entries.end(), earlier)) {
    // A stable sort keeps markers at one position in their present order, so repeated calls do not
    // swap them or their track numbers.
    std::stable_sort(entries.begin(), entries.end(), earlier);
    // All entries leave the list before the first is appended again, so no node is linked twice
    // and the count ends where it began.
    for (MarkerListEntry* m : entries) ListRemove(&m->node, &project->pi_MarkerCount[0], kListIndexLists);
    for (MarkerListEntry* m : entries) {
      ListAddTail(&project->pi_Markers[0], &m->node, &project->pi_MarkerCount[0], kListIndexLists);
    }
  }
  int16_t track = 0;
  for (MarkerListEntry* m : entries) {
    // Numbers start at 1 and follow the sorted order; other markers keep the number they have.
    if (IsCdTrackMarker(m)) m->ml_Number = ++track;
  }
}

void SetCdWizardTrackMarkerSteps(std::function<void(ProjektInfo*, PlayListEntry*)> steps) {
  WizardSteps() = std::move(steps);
}

bool RunCdWizardTrackMarkerSteps(ProjektInfo* arrangement, PlayListEntry* object) {
  // Calling an empty std::function would throw; false tells the caller that no steps were run.
  if (!WizardSteps()) return false;
  WizardSteps()(arrangement, object);
  return true;
}

}  // namespace rx
