/*
 * Edits a project by whole CD tracks and keeps the markers that describe them in step. Deleting
 * goes through the project's range and DeleteRange. Moving is done as two neighbouring stretches
 * trading places: samples are turned around in place in a wave project, objects are split and
 * shifted in a virtual one. In both cases the envelopes are pinned first and then markers, ranges
 * and envelope points follow by the same mapping. Edits that change the markers end by sorting and
 * renumbering them.
 */
#include "io/cd/cd_layout.h"

#include <algorithm>
#include <cstdlib>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/lists.h"
#include "engine/core/locks.h"
#include "engine/edit/arr_objects.h"
#include "engine/edit/marker_list.h"
#include "engine/edit/range_commands.h"
#include "engine/edit/range_samplecount.h"
#include "engine/edit/wave_edits.h"
#include "engine/playback/object_positions.h"
#include "engine/services/cd_markers.h"
#include "engine/services/effproc_envelope.h"
#include "engine/storage/envelope_range.h"

namespace rx {
namespace {

constexpr int kDeleteTrackTextId = 21303;

// The nearest object border within `tolerance` of `position`, else the position.
int64_t SnapToObjectBorder(const ProjektInfo* project, int64_t position, int64_t tolerance) {
  // Starting at tolerance + 1 lets a border exactly `tolerance` away still count. The comparison
  // is strict, so of two equally near borders the first one found stays.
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

// Moves the entries of a list with the material under them and keeps the
// list in position order (the stretches trade places, so order changes).
template <class Entry, class Moved, class Position>
void ShiftSorted(ListHeader* list, int32_t* count, const Moved& moved, const Position& position) {
  // The entries are collected first, because relinking below changes the chain that the loop would
  // follow.
  std::vector<Entry*> entries;
  for (Entry* e = ListFirstAs<Entry>(list); e; e = ListNextAs(e)) entries.push_back(e);
  for (Entry* e : entries) {
    int64_t& at = position(e);
    const int64_t shift = moved(at) - at;
    at += shift;
    // The end moves by the same amount as the start, so a range keeps its length. Envelope points
    // have no end, hence the compile-time test.
    if constexpr (std::is_same_v<Entry, MarkerListEntry>) e->ml_End += shift;
  }
  const auto earlier = [&](Entry* a, Entry* b) { return position(a) < position(b); };
  if (std::is_sorted(entries.begin(), entries.end(), earlier)) return;
  // A stable sort keeps entries at the same position in their old order.
  std::stable_sort(entries.begin(), entries.end(), earlier);
  // All entries are taken out before the first goes back. The nodes themselves stay, so pointers
  // to the entries remain valid and the count ends where it began.
  for (Entry* e : entries) ListRemove(&e->node, count, kListIndexLists);
  for (Entry* e : entries) ListAddTail(list, &e->node, count, kListIndexLists);
}

// An envelope's line that runs across a border of the stretches would,
// with only its points moved, join points from the other side and give the
// moved material another curve. Points on both sides of each border keep
// the curve that each stretch had.
void PinEnvelopesAtBorders(ProjektInfo* project, const int64_t (&borders)[3]) {
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t)) {
    for (int k = 0; k < 4; ++k) {
      RubberBand* band = &t->si_Envelopes[k];
      if (band->points.first == nullptr || band->count == 0) continue;
      struct Pin {
        int64_t at;
        float value;
      };
      // The values are all read before a point is added, so each comes from the unchanged curve.
      std::vector<Pin> pins;
      for (const int64_t border : borders) {
        // The last position of one stretch and the first of the next: a border at 1000 gives 999
        // and 1000. After the move they lie in different places and each holds its side's value.
        for (const int64_t at : {border - 1, border}) {
          // An existing point already holds the curve there; a position before the start cannot
          // have one.
          if (at < 0 || FindTrackEnvelopePoint(t, k, at, 0) != nullptr) continue;
          uint32_t flags = 0;
          const double v = GetEnvelopeValue(band, at, 0, 0.0, &flags);
          // Where the envelope has no value, a pin would invent a curve.
          if ((flags & (kEnvelopeOutside | kEnvelopeGap)) == 0) pins.push_back({at, static_cast<float>(v)});
        }
      }
      for (const Pin& pin : pins) (void)AddTrackEnvelopePoint(t, k, pin.at, pin.value);
      band->cursor = nullptr;
    }
  }
}

// Everything of the project that lies at a position goes with the track:
// both marker lists (the beat markers too), the stored ranges and the
// points of the tracks' envelopes.
template <class Moved>
void ShiftPositionsWithMaterial(ProjektInfo* project, const Moved& moved) {
  const auto marker = [](MarkerListEntry* m) -> int64_t& { return m->ml_Position; };
  for (int i = 0; i < 2; ++i) ShiftSorted<MarkerListEntry>(&project->pi_Markers[i], &project->pi_MarkerCount[i], moved, marker);
  ShiftSorted<MarkerListEntry>(&project->pi_Ranges, &project->pi_RangeCount, moved, marker);
  const auto point = [](RubberListEntry* e) -> int64_t& { return e->position; };
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t)) {
    for (RubberBand& band : t->si_Envelopes) {
      if (band.points.first == nullptr) continue;
      ShiftSorted<RubberListEntry>(&band.points, &band.count, moved, point);
      // Both pointers are dropped, since the order of the points may have changed under them.
      band.cursor = band.marked = nullptr;
    }
  }
}

// [lo, split) and [split, hi) of every track trade places, by turning the
// whole stretch around and then each part, in place.
bool SwapWaveStretches(ProjektInfo* project, int64_t lo, int64_t split, int64_t hi) {
  // A stretch turned only in part holds neither order: a stop (Escape, the
  // progress window's Cancel) puts it back, as for an edit of the length.
  RangeEditRun run(project, lo, hi, true);
  if (!run.Begin(hi, kUndoFunctionDcOffset)) return false;
  // The number of tracks is counted beforehand because each reversal is told its index and the
  // total.
  int count = 0;
  for (SampleInfo* s = ListFirstAs<SampleInfo>(&project->pi_Samples); s; s = ListNextAs(s)) ++count;
  int index = 0;
  for (SampleInfo* s = ListFirstAs<SampleInfo>(&project->pi_Samples); s && run.GoOn(); s = ListNextAs(s), ++index) {
    // With lo = 0, split = 3 and hi = 5, ABCDE becomes EDCBA; turning the first hi - split = 2
    // gives DE, and turning the other split - lo = 3 gives DEABC. No second buffer for the stretch
    // is needed.
    run.Note(ReverseTrackSamples(s, lo, hi - lo, index, count));
    if (run.GoOn()) run.Note(ReverseTrackSamples(s, lo, hi - split, index, count));
    if (run.GoOn()) run.Note(ReverseTrackSamples(s, lo + hi - split, split - lo, index, count));
  }
  // False after a stop or an error, so the caller leaves markers and envelopes where they are.
  return run.Finish() == EditOutcome::kDone;
}

}  // namespace

// Removes the span and returns how many samples the project lost, or 0 when nothing was deleted.
// `start` and `end` are also outputs: they come back snapped and limited to the project.
int64_t DeleteCdTrack(ProjektInfo* project, int64_t* start, int64_t* end) {
  if (project == nullptr || start == nullptr || end == nullptr || *end <= *start) return 0;
  // One second in samples is the snapping distance, with 44100 used when the project has no rate.
  const int64_t second = project->pi_Rate > 0 ? project->pi_Rate : 44100;
  if (project->pi_Kind == kProjektVirtual) {
    *start = SnapToObjectBorder(project, *start, second);
    *end = SnapToObjectBorder(project, *end, second);
  }
  if (*start < 0) *start = 0;
  if (*end > GetProjectLength(project)) *end = GetProjectLength(project);
  // Snapping and limiting can leave the span empty, so it is tested again.
  if (*end <= *start) return 0;
  // DeleteRange is given no positions, so the span is set as the project's range. The old range is
  // kept to be put back if the deletion fails.
  const RangeInfo saved = project->pi_RangeInfo;
  project->pi_RangeInfo.ri_Left = *start;
  project->pi_RangeInfo.ri_Right = *end;
  project->pi_RangeInfo.ri_StartChannel = 0;
  // Channels count from 0, so a mode of 2 covers channels 0 and 1.
  project->pi_RangeInfo.ri_EndChannel = project->pi_Mode > 0 ? project->pi_Mode - 1 : 0;
  const int64_t before = GetProjectLength(project);
  if (DeleteRange(project, kDeleteTrackTextId, 0x22) == 0) {
    project->pi_RangeInfo = saved;
    return 0;
  }
  // The deleted stretch no longer exists, so the range shrinks to the point where it began.
  project->pi_RangeInfo.ri_Left = project->pi_RangeInfo.ri_Right = *start;
  const int64_t removed = before - GetProjectLength(project);
  // If the project did not get shorter, the span's own length is returned, so that success never
  // reads as 0.
  return removed > 0 ? removed : *end - *start;
}

// `destination` is a position in the layout before the move. One inside the track is refused; one
// at either of its borders asks for no change and succeeds at once.
bool MoveCdTrack(ProjektInfo* project, int64_t from, int64_t to, int64_t destination) {
  if (project == nullptr || to <= from || from < 0) return false;
  if (project->pi_Kind != kProjektVirtual && project->pi_Kind != kProjektWave) return false;
  if (destination > from && destination < to) return false;
  if (destination == from || destination == to) return true;
  const int64_t length = to - from;
  // The span and the stretch it trades places with: [lo, hi).
  const int64_t lo = std::min(from, destination), hi = std::max(to, destination);
  // Maps an old position to its new one. Moving 100 to 300 before 500 sends 100 to 300, because
  // the track then ends at 500, and 300 to 100. Positions outside lo and hi stay.
  const auto moved = [&](int64_t x) -> int64_t {
    if (x < lo || x >= hi) return x;
    if (x >= from && x < to) return destination < from ? x - from + destination : x - from + destination - length;
    return destination < from ? x + length : x - length;
  };
  // The middle value is where the two stretches meet: the track's start when it moves back, its
  // end when it moves forward.
  const int64_t borders[3] = {lo, destination < from ? from : to, hi};
  if (project->pi_Kind == kProjektWave) {
    if (lo < 0 || hi > project->pi_Length) return false;
    // The samples go first; if that fails or is stopped, nothing else has been moved yet.
    if (!SwapWaveStretches(project, lo, borders[1], hi)) return false;
    // Pinning uses the old positions, so it has to come before the shift.
    PinEnvelopesAtBorders(project, borders);
    ShiftPositionsWithMaterial(project, moved);
    SortMarkersAndNumberCdTracks(project);
    return true;
  }
  // After these cuts no object reaches across a border, so each can be moved as a whole.
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t)) {
    for (int64_t cut : {from, to, destination}) {
      if (SplitObjectsAtPosition(project, t, cut, 0) == 0) return false;
    }
  }
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t)) {
    for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o; o = ListNextAs(o)) {
      // The shift comes from the start alone. An end lying on a border would map with the next
      // stretch: in the example above 300 would become 100, though the object's end belongs at
      // 500.
      const int64_t shift = moved(o->ple_StartZeit) - o->ple_StartZeit;
      o->ple_StartZeit += shift;
      o->ple_EndZeit += shift;
    }
    // The stretches have changed places, so the objects are no longer in order of time.
    SortTrackObjects(0, t);
  }
  PinEnvelopesAtBorders(project, borders);
  ShiftPositionsWithMaterial(project, moved);
  SortMarkersAndNumberCdTracks(project);
  ++project->pi_ChangeCount;
  return true;
}

// Puts the CD start at the first track marker, or at 0 without one, and deletes the sub-index and
// pause markers before it, which belong to no track. Returns how many were deleted.
int NormalizeCdMarkers(ProjektInfo* project) {
  if (project == nullptr) return 0;
  SortMarkersAndNumberCdTracks(project);
  const MarkerListEntry* first = nullptr;
  for (MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&project->pi_Markers[0]); m && !first; m = ListNextAs(m)) {
    if (IsCdTrackMarker(m)) first = m;
  }
  SetCdStartPosition(project, first != nullptr ? first->ml_Position : 0);
  if (first == nullptr) return 0;
  int deleted = 0;
  for (MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&project->pi_Markers[0]); m && m != first;) {
    // Fetched before the deletion, after which `m` can no longer be followed.
    MarkerListEntry* next = ListNextAs(m);
    // The position is compared as well, so a marker at the same place as the first track start is
    // kept.
    if (m->ml_Position < first->ml_Position && (IsCdSubIndexMarker(m) || IsCdPauseMarker(m))) {
      DeleteMarker(project, m, 0);
      ++deleted;
    }
    m = next;
  }
  if (deleted > 0) {
    SortMarkersAndNumberCdTracks(project);
    ++project->pi_ChangeCount;
  }
  return deleted;
}

// Deletes each marker with one of the four CD type bits and leaves the others in the list. The
// return value is the number deleted; with 0 the project counts as unchanged.
int RemoveAllCdMarkers(ProjektInfo* project) {
  if (project == nullptr) return 0;
  int removed = 0;
  for (MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&project->pi_Markers[0]); m;) {
    MarkerListEntry* next = ListNextAs(m);
    if ((m->ml_TypeBits & (kMarkerCdTrackStart | kMarkerCdSubIndex | kMarkerCdPause | kMarkerCdOther)) != 0) {
      DeleteMarker(project, m, 0);
      ++removed;
    }
    m = next;
  }
  if (removed > 0) {
    SortMarkersAndNumberCdTracks(project);
    ++project->pi_ChangeCount;
  }
  return removed;
}

int CountCdTrackStarts(const ProjektInfo* project) {
  if (project == nullptr) return 0;
  int n = 0;
  for (const MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&project->pi_Markers[0]); m; m = ListNextAs(m)) {
    // Counting ends at the first marker with this bit; track starts behind it are not included.
    if (m->ml_TypeBits & kMarkerCdOther) break;
    n += IsCdTrackMarker(m) ? 1 : 0;
  }
  return n;
}

MarkerListEntry* FindMarkerAtPosition(ProjektInfo* project, int list, int64_t position, bool nearby) {
  if (project == nullptr || list < 0 || list > 1) return nullptr;
  MarkerListEntry* near = nullptr;
  for (MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&project->pi_Markers[list]); m; m = ListNextAs(m)) {
    if (m->ml_Position == position) return m;
    // A neighbour is only remembered, since an exact hit may still follow: for 1000, a marker at
    // 999 gives way to one at 1000. Of two neighbours the first in the list is taken.
    if (nearby && near == nullptr && (m->ml_Position == position - 1 || m->ml_Position == position + 1)) near = m;
  }
  return near;
}

namespace {
std::function<void(ProjektInfo*)>& TrackListToggle() {
  // A static inside the function is built at its first use, so the toggle can be set even during
  // the program's static initialisation.
  static std::function<void(ProjektInfo*)> toggle;
  return toggle;
}
}  // namespace

void SetCdTrackListToggle(std::function<void(ProjektInfo*)> toggle) { TrackListToggle() = std::move(toggle); }

bool ToggleCdTrackList(ProjektInfo* project) {
  // Calling an empty std::function would throw, so without a registered toggle the answer is
  // false.
  if (!TrackListToggle()) return false;
  TrackListToggle()(project);
  return true;
}

}  // namespace rx
