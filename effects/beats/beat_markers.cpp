/*
 * Finds, adds, deletes and flags position markers in two lists of a project: beats, known by their
 * name, in the marker list, and bar or quarter entries, known by kind bits, in the grid list. The
 * selector's beat bit decides whether an operation goes by name or by kind. RangeEnd resolves the
 * caller's end for the searches and deletions. Walks that stop early count on ascending positions,
 * so new entries go in through the sorted insert of NewEntry. Flagged deletion takes two steps:
 * FlagBeatMarkerAt sets a bit, and DeleteFlaggedBeatMarkers later removes what stands at those
 * positions.
 */
#include "effects/beats/beat_markers.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "effects/beats/beat_info.h"
#include "effects/beats/fill_markers.h"
#include "engine/core/lists.h"
#include "engine/core/locks.h"
#include "engine/core/pools.h"
#include "engine/core/records.h"
#include "engine/edit/marker_list.h"

namespace {

using rx::MarkerListEntry;
using rx::ProjektInfo;

constexpr int kMarkerList = 0;
constexpr int kGridList = 1;

// The range rule of the header.
int64_t RangeEnd(const ProjektInfo* p, int64_t start, int64_t end) {
  // With start 1000, an end of 4000 stays 4000, an end of 400 becomes pi_Length, and an end of -1
  // becomes 1000. Equal values also run to pi_Length, so a caller that wants one position has to
  // pass a negative end.
  if (end > start) return end;
  return end < 0 ? start : p->pi_Length;
}

bool UsesBeatList(uint32_t selector) { return (selector & rx::kBeatInfoBeatSelector) != 0; }

}  // namespace

// A grid entry keeps its whole kind word in ml_CueId (grid entries are no
// cue points; the record kind byte is too narrow for a bar number). An
// entry read back from a project file has only its name: the plain kinds
// are found again from it.
uint32_t GetGridMarkerKind(const rx::MarkerListEntry* m) {
  // A nonzero stored kind wins over the name, so an entry with a caller's own name keeps its kind.
  if (m->ml_CueId != 0 || m->ml_Name == nullptr) return m->ml_CueId;
  // These pairs mirror GetBeatGridKindName; a kind added there needs a row here too, or it is not
  // found again from its name.
  static constexpr struct {
    const char* name;
    uint32_t kind;
  } kNamed[] = {{"Bar", 1}, {"Quar", 2}, {"Quar,Bar", 3}, {"Beat", 4}, {"Pitch", 8}};
  // Whole names are compared, so "Quar,Bar" gives 3 and is not taken for "Bar".
  for (const auto& k : kNamed)
    if (strcasecmp(m->ml_Name, k.name) == 0) return k.kind;
  // Kind 0 shares no bit with any selector, so PicksGrid passes over such an entry.
  return 0;
}

namespace {

uint32_t GridKind(const MarkerListEntry* m) { return GetGridMarkerKind(m); }

bool PicksGrid(const MarkerListEntry* m, uint32_t selector) { return (GridKind(m) & selector) != 0; }

bool PicksAny(const MarkerListEntry* m, uint32_t selector) {
  return UsesBeatList(selector) ? IsBeatMarker(m) : PicksGrid(m, selector);
}

// Returns null without touching the list when no entry can be created. After the insert the entry
// belongs to the project's list, and the returned pointer is only a reference to it.
MarkerListEntry* NewEntry(ProjektInfo* project, int list, int64_t position, const char* name) {
  MarkerListEntry* m = rx::CreateMarkerListEntry();
  if (!m) return nullptr;
  m->ml_Kind = rx::kEntryMarker;
  // The position is set before the sorted insert, which needs it to find the place. An equal end
  // gives the marker no length.
  m->ml_Position = m->ml_End = position;
  rx::SetMarkerName(m, name);
  rx::InsertMarkerSorted(project, m, list);
  return m;
}

// Finds the first entry exactly at the position. With beatsOnly the walk goes on past other
// markers that share the position, so a beat behind a range marker is still found.
MarkerListEntry* FindAt(const ProjektInfo* project, int list, int64_t position, bool beatsOnly) {
  for (auto* m = rx::ListFirstAs<MarkerListEntry>(&project->pi_Markers[list]); m; m = rx::ListNextAs(m)) {
    // Positions ascend, so nothing further on can match.
    if (m->ml_Position > position) break;
    if (m->ml_Position == position && (!beatsOnly || IsBeatMarker(m))) return m;
  }
  return nullptr;
}

// A grid marker of the selector's kind; reuse says whether one already at
// the position may stand for it.
bool AddGrid(ProjektInfo* project, int64_t position, const char* name, uint32_t selector, bool reuse) {
  // Starts empty because GetBeatGridKindName writes nothing for a kind it has no name for, such as
  // 5; the entry then gets an empty name.
  char kindName[16] = "";
  GetBeatGridKindName(selector, kindName, sizeof kindName);
  const char* text = name ? name : kindName;
  MarkerListEntry* m = reuse ? FindAt(project, kGridList, position, false) : nullptr;
  if (m) {
    rx::SetMarkerName(m, text);
  } else {
    m = NewEntry(project, kGridList, position, text);
    if (!m) return false;
  }
  // The kind is written to a reused entry as well: adding a quarter (2) where a bar (1) stands
  // turns the bar into a quarter and does not combine them into 3. Selector 0 is replaced because
  // a stored 0 would make GetGridMarkerKind go by the name.
  m->ml_CueId = selector == 0 ? rx::kBeatInfoBeatSelector : selector;
  m->ml_TypeBits |= kGridMarkerTypeBit;
  return true;
}

// A "Beat" (or the caller's name) marker of the marker list; a beat marker
// already at the position takes the name. Other markers at the position
// (CD, range, "S"/"E") are never renamed: they would be lost.
bool AddBeat(ProjektInfo* project, int64_t position, const char* name) {
  const char* text = name ? name : "Beat";
  if (MarkerListEntry* m = FindAt(project, kMarkerList, position, true)) {
    rx::SetMarkerName(m, text);
    return true;
  }
  (void)NewEntry(project, kMarkerList, position, text);
  return true;
}

// Tests one entry for the two Find functions. A result of -1 without stop means go on, and -1 with
// stop means the range is passed. For the range 200 to 500 and picked entries at 100, 300 and 900,
// 100 is skipped and 300 is returned; a further search meets 900 and stops. The iterator is
// written only on a hit.
int64_t Match(const MarkerListEntry* m, const MarkerListEntry** iterator, uint32_t selector, int64_t start,
              int64_t end, bool* stop) {
  *stop = false;
  // The selector is tested before the range, so only picked entries can end the walk.
  if (!PicksAny(m, selector)) return -1;
  if (m->ml_Position > end) {
    *stop = true;
    return -1;
  }
  if (m->ml_Position < start) return -1;
  *iterator = m;
  return m->ml_Position;
}

}  // namespace

bool IsBeatMarker(const rx::MarkerListEntry* m) {
  return m != nullptr && m->ml_Name != nullptr && strcasecmp(m->ml_Name, "Beat") == 0;
}

// Only sets the bit; a marker with another name keeps its type bits unchanged.
void MarkIfBeatMarker(rx::MarkerListEntry* marker) {
  if (IsBeatMarker(marker)) marker->ml_TypeBits |= kMarkerTypeBeat;
}

void GetBeatGridKindName(uint32_t kind, char* buffer, size_t size) {
  if (!buffer || size == 0) return;
  const char* name = nullptr;
  switch (kind) {
    case 0: name = ""; break;
    case 1: name = "Bar"; break;
    case 2: name = "Quar"; break;
    case 3: name = "Quar,Bar"; break;
    case 4: name = "Beat"; break;
    case 8: name = "Pitch"; break;
    // The buffer keeps its former content here, so callers must fill it beforehand, as AddGrid
    // does.
    default: return;
  }
  std::snprintf(buffer, size, "%s", name);
}

// Tests the bit and not the whole kind, so "Quar,Bar" entries (3) count as well as plain quarters
// (2).
int CountQuarterGridMarkers(const rx::ProjektInfo* project) {
  if (!project) return 0;
  int n = 0;
  for (auto* m = rx::ListFirstAs<MarkerListEntry>(&project->pi_Markers[kGridList]); m; m = rx::ListNextAs(m))
    if (GridKind(m) & rx::kBeatInfoQuarter) ++n;
  return n;
}

// A null project gives false even for a count of 0, which any real project satisfies.
bool HasQuarterGridMarkers(const rx::ProjektInfo* project, int count) {
  return project != nullptr && CountQuarterGridMarkers(project) >= count;
}

uint32_t GetProjektSampleFlags(const rx::ProjektInfo* project) {
  if (!project || project->pi_Kind != rx::kProjektWave) return 0;
  // Only the first sample is asked; flags of later samples have no influence.
  if (auto* s = rx::ListFirstAs<rx::SampleInfo>(&project->pi_Samples)) return s->si_Flags;
  return project->pi_Flags;
}

bool AddBeatGridMarker(rx::ProjektInfo* project, int64_t position, uint32_t selector) {
  if (!project) return false;
  if (UsesBeatList(selector)) return AddBeat(project, position, nullptr);
  return AddGrid(project, position, nullptr, selector, true);
}

bool AddNamedBeatGridMarker(rx::ProjektInfo* project, int64_t position, const char* name, uint32_t selector) {
  if (!project) return false;
  if (UsesBeatList(selector)) return AddBeat(project, position, name);
  // Passing false for reuse means that repeated calls at one position stack up grid entries, so
  // the caller has to keep duplicates out. The beat branch above still reuses a beat marker
  // already there.
  return AddGrid(project, position, name, selector, false);
}

int64_t FindFirstBeatGridMarker(const rx::ProjektInfo* project, const rx::MarkerListEntry** iterator, int* out,
                                uint32_t selector, int64_t start, int64_t end) {
  // Both outputs are reset before the arguments are checked, so they are defined even when the
  // call fails.
  if (out) *out = 0;
  if (iterator) *iterator = nullptr;
  if (!project || !iterator) return -1;
  end = RangeEnd(project, start, end);
  const int list = UsesBeatList(selector) ? kMarkerList : kGridList;
  for (auto* m = rx::ListFirstAs<MarkerListEntry>(&project->pi_Markers[list]); m; m = rx::ListNextAs(m)) {
    bool stop = false;
    const int64_t at = Match(m, iterator, selector, start, end, &stop);
    if (at >= 0 || stop) return at;
  }
  return -1;
}

// Goes on from the entry in *iterator along its own list, so that entry must still be linked and
// the selector must be the one that found it. Start and end should also be the same as in the
// first call, since the range is worked out anew each time.
int64_t FindNextBeatGridMarker(const rx::ProjektInfo* project, const rx::MarkerListEntry** iterator, int* out,
                               uint32_t selector, int64_t start, int64_t end) {
  if (out) *out = 0;
  if (!project || !iterator || !*iterator) return -1;
  end = RangeEnd(project, start, end);
  // The old entry is kept aside first, because *iterator must be null if nothing more is found.
  const MarkerListEntry* from = *iterator;
  *iterator = nullptr;
  for (auto* m = rx::ListNextAs(from); m; m = rx::ListNextAs(m)) {
    bool stop = false;
    const int64_t at = Match(m, iterator, selector, start, end, &stop);
    if (at >= 0 || stop) return at;
  }
  return -1;
}

bool DeleteBeatGridMarkers(rx::ProjektInfo* project, int64_t start, int64_t end, bool flag, uint32_t selector) {
  if (!project) return false;
  end = RangeEnd(project, start, end);
  if (UsesBeatList(selector)) {
    // The flag matters for the beat selector only; grid deletion ignores it.
    if (!flag) return false;
    (void)rx::DeleteMarkersInRange(project, start, end, "Beat", 0xFFFFFFFFu, false, 0, 0, 0);
    return true;
  }
  for (auto* m = rx::ListFirstAs<MarkerListEntry>(&project->pi_Markers[kGridList]); m;) {
    // The successor is read first because m may be freed below.
    auto* next = rx::ListNextAs(m);
    if (PicksGrid(m, selector)) {
      if (m->ml_Position > end) break;
      if (m->ml_Position >= start) {
        // The project must not keep a current marker that points to the entry about to be freed.
        if (project->pi_CurrentMarker == m) project->pi_CurrentMarker = nullptr;
        // Unlinking comes before freeing, and the list's own count is passed along so that it
        // stays in step with the entries.
        rx::ListRemove(&m->node, &project->pi_MarkerCount[kGridList], rx::kListIndexLists);
        rx::FreeMarkerListEntry(m);
      }
    } else if (m->ml_Position > end) {
      break;
    }
    m = next;
  }
  return true;
}

void DeleteFlaggedBeatMarkers(rx::ProjektInfo* project) {
  if (!project) return;
  for (auto* m = rx::ListFirstAs<MarkerListEntry>(&project->pi_Markers[kMarkerList]); m;) {
    if (!IsBeatMarker(m) || (m->ml_Flags & kBeatMarkerFlagged) == 0) {
      m = rx::ListNextAs(m);
      continue;
    }
    // The position is copied because its marker is about to go. The delete call gets -1 as end,
    // which RangeEnd turns into this one position; passing the position itself as end would run to
    // the project's end.
    const int64_t at = m->ml_Position;
    // Past every marker at that position first: they all go.
    while (m && m->ml_Position == at) m = rx::ListNextAs(m);
    (void)DeleteBeatGridMarkers(project, at, -1, true, rx::kBeatInfoBeatSelector);
  }
}

bool CollectBeatMarkerPositions(const rx::ProjektInfo* project, std::vector<int64_t>* positions, int64_t start,
                                int64_t end) {
  if (!positions) return false;
  positions->clear();
  // Unlike SaveBeatMarkerPositions, this refuses 0, 0, so the whole project has to be given with
  // its real end.
  if (!project || start >= end) return false;
  const MarkerListEntry* it = nullptr;
  int out = 0;
  for (int64_t at = FindFirstBeatGridMarker(project, &it, &out, rx::kBeatInfoBeatSelector, start, end); at >= 0;
       at = FindNextBeatGridMarker(project, &it, &out, rx::kBeatInfoBeatSelector, start, end))
    positions->push_back(at);
  return !positions->empty();
}

bool ReplaceBeatMarkers(rx::ProjektInfo* project, const std::vector<int64_t>& positions, int64_t start,
                        int64_t end) {
  if (!project || start >= end) return false;
  (void)DeleteBeatGridMarkers(project, start, end, true, rx::kBeatInfoBeatSelector);
  // In the loop the add stands left of the ||, so it runs for each accepted position even once
  // added is true. A position listed twice gives one marker, since the beat branch reuses the
  // first.
  bool added = false;
  for (int64_t p : positions)
    if ((start < 0 || p >= start) && end >= 0 && p <= end)
      added = AddBeatGridMarker(project, p, rx::kBeatInfoBeatSelector) || added;
  return added;
}

// Does not look for a beat already at the position, so two calls there leave two markers;
// AddBeatGridMarker reuses instead.
rx::MarkerListEntry* AddBeatMarker(rx::ProjektInfo* project, int64_t position) {
  if (!project) return nullptr;
  return NewEntry(project, kMarkerList, position, "Beat");
}

int DeleteBeatMarkersInRange(rx::ProjektInfo* project, int64_t start, int64_t end) {
  if (!project) return 0;
  end = RangeEnd(project, start, end);
  int n = 0;
  for (MarkerListEntry* m = rx::ListFirstAs<MarkerListEntry>(&project->pi_Markers[kMarkerList]); m;) {
    // Taken before DeleteMarker, after which m must not be read.
    MarkerListEntry* next = rx::ListNextAs(m);
    if (IsBeatMarker(m) && m->ml_Position >= start && m->ml_Position <= end) {
      rx::DeleteMarker(project, m, kMarkerList);
      ++n;
    }
    m = next;
  }
  return n;
}

// Positions come out in list order and keep duplicates. Here 0, 0 means the whole project.
bool SaveBeatMarkerPositions(const rx::ProjektInfo* project, std::vector<int64_t>* positions, int64_t start,
                             int64_t end) {
  if (!positions) return false;
  positions->clear();
  if (!project) return false;
  end = RangeEnd(project, start, end);
  for (auto* m = rx::ListFirstAs<MarkerListEntry>(&project->pi_Markers[kMarkerList]); m; m = rx::ListNextAs(m))
    if (IsBeatMarker(m) && m->ml_Position >= start && m->ml_Position <= end) positions->push_back(m->ml_Position);
  return !positions->empty();
}

void RestoreBeatMarkerPositions(rx::ProjektInfo* project, const std::vector<int64_t>& positions, int64_t start,
                                int64_t end) {
  if (!project) return;
  end = RangeEnd(project, start, end);
  (void)DeleteBeatMarkersInRange(project, start, end);
  for (int64_t p : positions)
    if (p >= start && p <= end) (void)AddBeatMarker(project, p);
}

// Marks just the first beat marker at the position. That is enough, because
// DeleteFlaggedBeatMarkers works on the whole position.
bool FlagBeatMarkerAt(rx::ProjektInfo* project, int64_t position) {
  if (!project || position < 0) return false;
  for (auto* m = rx::ListFirstAs<MarkerListEntry>(&project->pi_Markers[kMarkerList]); m; m = rx::ListNextAs(m)) {
    if (m->ml_Position > position) break;
    if (IsBeatMarker(m) && m->ml_Position == position) {
      m->ml_Flags |= kBeatMarkerFlagged;
      return true;
    }
  }
  return false;
}
