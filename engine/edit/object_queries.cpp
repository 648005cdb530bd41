/*
 * Answers position questions by scanning the object lists of the tracks, or marker list 0, and
 * keeping the best candidate found so far. NextObjectStart and NextCdTrackRange also mark what
 * they found through ApplyRangeSelection; the other functions leave the project as it is. Results
 * come in two forms: the edge functions return distances from the given position, while the start,
 * end, hotspot and marker functions return positions.
 */
#include "engine/edit/object_queries.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "engine/core/lists.h"
#include "engine/project/objects.h"
#include "engine/services/cd_markers.h"
#include "engine/services/project_engine.h"
#include "engine/storage/systembase.h"
#include "engine/project/ranges.h"

namespace rx {

namespace {

// Bits of ple_Flags.
constexpr uint32_t kObjectSelected = 0x1;
constexpr uint32_t kObjectLooped = 0x40;

// Calls f for the entries of kind object and skips other list entries. The callback cannot end the
// walk: a return inside it only leaves the current object, so callers that want the first match
// must remember that they have one.
template <class F>
void ForEachObject(const SampleInfo* track, F f) {
  for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&track->si_Objects); o; o = ListNextAs(o)) {
    if (o->ple_Kind == kEntryObject) f(o);
  }
}

bool SilentTrack(const SampleInfo* t) {
  return (t->si_MixFlags & (kTrackMuted | kTrackSoloMuted)) != 0 || (t->si_Flags2 & kTrackHidden2) != 0;
}

bool Frozen(const SampleInfo* t) { return (t->si_MixFlags & kTrackFrozen) != 0; }

// Takes the maximum instead of the last entry's end, because a long early object can outlast later
// ones. An empty track gives 0, which cannot raise the project's end.
int64_t TrackEnd(const SampleInfo* t) {
  int64_t end = 0;
  ForEachObject(t, [&](const PlayListEntry* o) { end = std::max(end, o->ple_EndZeit); });
  return end;
}

// The effective end when it lies inside the object, else the end.
int64_t EdgeEnd(const PlayListEntry* o) {
  if (o->ple_EffEndZeit > o->ple_StartZeit && o->ple_EffEndZeit < o->ple_EndZeit) return o->ple_EffEndZeit;
  return o->ple_EndZeit;
}

bool MarkerTaken(const MarkerListEntry* m, int cdOnly) {
  return m->ml_Kind == kEntryMarker && (!cdOnly || (m->ml_TypeBits & kMarkerCdTrackStart));
}

}  // namespace

int64_t ObjectHotspot(const PlayListEntry* object) {
  // The stored hotspot counts from the object's start; 0 is none.
  if (object == nullptr || object->ple_Hotspot <= 0) return -1;
  return object->ple_StartZeit + object->ple_Hotspot;
}

int64_t GetVipEndPosition(const ProjektInfo* project, uint32_t flags) {
  if (project == nullptr) return 0;
  int64_t end = 0;
  int32_t index = 0;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t), ++index) {
    // The loop header advances index on continue too, so it stays the track's number.
    if ((flags & kEndCurrentTrackOnly) && index != project->pi_CurrentTrack) continue;
    if ((flags & kEndSkipSilentTracks) && SilentTrack(t)) continue;
    end = std::max(end, TrackEnd(t));
    // Reached only by a track that passed both filters, so the first such track decides, even when
    // it holds no objects.
    if (flags & kEndStopAfterFirst) break;
  }
  return end;
}

int64_t GetVipStartPosition(const ProjektInfo* project) {
  if (project == nullptr) return 0;
  // The largest value stands for no object seen and is turned into the project length at the end.
  int64_t start = std::numeric_limits<int64_t>::max();
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t)) {
    ForEachObject(t, [&](const PlayListEntry* o) { start = std::min(start, o->ple_StartZeit); });
  }
  return start == std::numeric_limits<int64_t>::max() ? project->pi_Length : start;
}

int64_t NextObjectStart(ProjektInfo* project, int64_t position) {
  if (project == nullptr) return position;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t)) {
    const PlayListEntry* found = nullptr;
    ForEachObject(t, [&](const PlayListEntry* o) {
      // Keeps the first match in list order, which is the earliest start as long as the list is
      // sorted by start.
      if (found == nullptr && o->ple_StartZeit > position) found = o;
    });
    if (found == nullptr) continue;
    // The object's span becomes the range; the old track span stays, or
    // all tracks when it had none.
    RangeInfo r = project->pi_RangeInfo;
    r.ri_Left = found->ple_StartZeit;
    r.ri_Right = found->ple_EndZeit;
    if (r.ri_StartChannel < 0 || r.ri_EndChannel < 0) {
      r.ri_StartChannel = 0;
      r.ri_EndChannel = project->pi_Mode - 1;
    }
    ApplyRangeSelection(project, r, 1);
    return found->ple_StartZeit;
  }
  return position;
}

int64_t NextCdTrackRange(ProjektInfo* project, int64_t position) {
  if (project == nullptr) return position;
  // b and e collect the two smallest distinct track starts behind the position, so the markers
  // need no order. For starts read as 300, 100, 200 with position 0: b = 300, then b = 100 and e =
  // 300, then e = 200.
  int64_t b = -1, e = -1;
  for (const MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&project->pi_Markers[0]); m; m = ListNextAs(m)) {
    if (!MarkerTaken(m, 1) || m->ml_Position <= position) continue;
    if (b < 0 || m->ml_Position < b) {
      e = b;
      b = m->ml_Position;
    } else if (m->ml_Position > b && (e < 0 || m->ml_Position < e)) {
      e = m->ml_Position;
    }
  }
  if (b < 0) return position;
  // Without a second track start the marked range stays as it was, but b is still returned.
  if (e > b) {
    RangeInfo r = project->pi_RangeInfo;
    r.ri_Left = b;
    r.ri_Right = e;
    if (r.ri_StartChannel < 0 || r.ri_EndChannel < 0) {
      r.ri_StartChannel = 0;
      r.ri_EndChannel = project->pi_Mode - 1;
    }
    ApplyRangeSelection(project, r, 1);
  }
  return b;
}

int IsTrackFreeAt(const ProjektInfo* project, int32_t trackIndex, int64_t position, int64_t length,
                  SampleInfo** outTrack) {
  if (outTrack) *outTrack = nullptr;
  // pi_Mode serves as the track count; it must be positive here, or the clamp below would get an
  // upper bound under its lower one.
  if (project == nullptr || project->pi_Mode <= 0) return 0;
  trackIndex = std::clamp<int32_t>(trackIndex, 0, project->pi_Mode - 1);
  SampleInfo* t = GetTrack(project, trackIndex);
  // Set before the frozen test, so the caller gets the track even when the answer is 0.
  if (outTrack) *outTrack = t;
  if (t == nullptr || Frozen(t)) return 0;
  return IsTrackFreeInRange(project, trackIndex, position, length, nullptr);
}

int32_t FindFreeTrack(const ProjektInfo* project, int64_t position, int64_t end, SampleInfo** outTrack) {
  if (outTrack) *outTrack = nullptr;
  if (project == nullptr || project->pi_Mode <= 0) return 0;
  const int32_t rangeTrack = project->pi_RangeInfo.ri_StartChannel;
  // The marked range may have no track or a stale one, so its index is checked before it is used.
  if (rangeTrack >= 0 && rangeTrack < project->pi_Mode) {
    SampleInfo* t = GetTrack(project, rangeTrack);
    if (t && !Frozen(t) && IsTrackFreeInRange(project, rangeTrack, position, end - position, nullptr)) {
      if (outTrack) *outTrack = t;
      return rangeTrack;
    }
  }
  // From the last track upwards: the tracks below the lowest busy one are
  // free; the first of them takes the object.
  for (int32_t i = project->pi_Mode - 1; i >= 0; --i) {
    SampleInfo* t = GetTrack(project, i);
    if (t == nullptr || Frozen(t)) continue;
    // Of four unfrozen tracks with track 1 busy and 2 and 3 free, the answer is 2. With track 3
    // busy it is 4, one past the last track, and *outTrack is null.
    if (!IsTrackFreeInRange(project, i, position, end - position, nullptr)) {
      const int32_t after = i + 1;
      if (outTrack) *outTrack = after < project->pi_Mode ? GetTrack(project, after) : nullptr;
      return after;
    }
  }
  if (outTrack) *outTrack = GetTrack(project, 0);
  return 0;
}

// The bounds are only ever widened, so the caller must initialise them and can pass the same pair
// for several tracks to get their common span. Either pointer may be null.
int SelectionBounds(const SampleInfo* track, int64_t* earliest, int64_t* latest) {
  if (track == nullptr) return 0;
  int n = 0;
  ForEachObject(track, [&](const PlayListEntry* o) {
    if (!(o->ple_Flags & kObjectSelected)) return;
    ++n;
    if (earliest && o->ple_StartZeit < *earliest) *earliest = o->ple_StartZeit;
    if (latest && o->ple_EndZeit > *latest) *latest = o->ple_EndZeit;
  });
  return n;
}

int64_t EarliestSelectedStart(const ProjektInfo* project) {
  if (project == nullptr) return 0;
  // Starting from the project length means a selected object that begins behind it cannot raise
  // the result.
  int64_t earliest = project->pi_Length, latest = 0;
  int n = 0;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t)) {
    n += SelectionBounds(t, &earliest, &latest);
  }
  return n > 0 ? earliest : project->pi_Length;
}

int64_t NearestObjectEdge(const ProjektInfo* project, int64_t position, uint32_t skipMask, int fadeAnchors,
                          int noLoopGrid) {
  if (project == nullptr) return position;
  // The distance to 0 is the one to beat.
  int64_t best = -position;
  // Only a strictly smaller distance wins, so of two equally near points the one visited first
  // stays: at position 100 an edge at 90 gives -10, and a later one at 110 changes nothing.
  const auto take = [&](int64_t candidate) {
    const int64_t d = candidate - position;
    if (std::llabs(d) < std::llabs(best)) best = d;
  };
  const bool cdLayout = (project->pi_Flags & 0x8000) != 0;
  const bool loopGrid = !noLoopGrid && !(GetProgramDefaults().mouseMode & 0x2000);
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t)) {
    ForEachObject(t, [&](const PlayListEntry* o) {
      if (o->ple_Flags & skipMask) return;
      // With fade anchors the start of the fade-out replaces both object edges; hotspot, pause and
      // loop points are offered in either case.
      if (fadeAnchors) {
        take(o->ple_EndZeit - o->ple_FadeOut);
      } else {
        take(o->ple_StartZeit);
        take(o->ple_EndZeit);
      }
      const int64_t hot = ObjectHotspot(o);
      if (hot >= 0) take(hot);
      if (cdLayout) take(o->ple_EndZeit + GetProgramDefaults().cdPauseInSamples);
      if (loopGrid && (o->ple_Flags & kObjectLooped) && o->ple_LoopEnd > o->ple_LoopStart) {
        const double speed = o->ple_Stretch > 1e-6f ? o->ple_Stretch : 1.0;
        // Loop points are in source samples; dividing by the speed turns them into project
        // samples. With object start 10000, source offset 500, loop 1000 to 3000 and speed 2, the
        // period is 1000 and the first boundary lies at 10250. For position 12400, k is 2, so
        // 12250 and 13250 are the candidates.
        const int64_t period = static_cast<int64_t>((o->ple_LoopEnd - o->ple_LoopStart) / speed);
        const int64_t first =
            o->ple_StartZeit + static_cast<int64_t>((o->ple_LoopStart - o->ple_SourceOffset) / speed);
        // A period that rounds down to 0 would divide by zero, and a position before the first
        // boundary would give a negative count.
        if (period > 0 && position >= first) {
          const int64_t k = (position - first) / period;
          for (int64_t b : {first + k * period, first + (k + 1) * period}) {
            // Repeats on or beyond the object's edges are not offered as loop boundaries.
            if (b > o->ple_StartZeit && b < o->ple_EndZeit) take(b);
          }
        }
      }
    });
  }
  return best == -position ? position : best;
}

int64_t NextObjectEdge(const ProjektInfo* project, int64_t position) {
  if (project == nullptr) return 0;
  int64_t best = 0;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t)) {
    int64_t edge = -1;
    ForEachObject(t, [&](const PlayListEntry* o) {
      // The first object in list order with an edge behind the position decides for its track.
      // With objects 0 to 100 and 150 to 200 and position 50, that is the end at 100, a distance
      // of 50.
      if (edge >= 0) return;
      int64_t e = std::numeric_limits<int64_t>::max();
      if (o->ple_StartZeit > position) e = o->ple_StartZeit;
      const int64_t hot = ObjectHotspot(o);
      if (hot > position) e = std::min(e, hot);
      const int64_t end = EdgeEnd(o);
      if (end > position) e = std::min(e, end);
      if (e != std::numeric_limits<int64_t>::max()) edge = e;
    });
    // 0 can mean none yet, because an accepted edge lies strictly behind the position and its
    // distance is at least 1.
    if (edge >= 0 && (best == 0 || edge - position < best)) best = edge - position;
  }
  return best;
}

int64_t PreviousObjectEdge(const ProjektInfo* project, int64_t position) {
  if (project == nullptr) return 0;
  int64_t best = 0;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t)) {
    int64_t edge = -1;
    // Runs from the last object backwards and stops at the first one with an edge before the
    // position; of that object's edges the largest counts.
    for (PlayListEntry* o = ListLastAs<PlayListEntry>(&t->si_Objects); o && edge < 0; o = ListPrevAs(o)) {
      if (o->ple_Kind != kEntryObject) continue;
      for (int64_t e : {o->ple_StartZeit, ObjectHotspot(o), EdgeEnd(o)}) {
        // The test against 0 also drops the -1 of an object without a hotspot.
        if (e >= 0 && e < position) edge = std::max(edge, e);
      }
    }
    if (edge >= 0 && (best == 0 || position - edge < best)) best = position - edge;
  }
  return best;
}

int64_t LastMarkerBefore(const ProjektInfo* project, int64_t position, int cdOnly) {
  if (project == nullptr) return -1;
  int64_t found = -1;
  for (const MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&project->pi_Markers[0]); m; m = ListNextAs(m)) {
    // Scans the whole list, so the result does not depend on marker order; -1 loses against
    // positions from 0 on.
    if (MarkerTaken(m, cdOnly) && m->ml_Position < position) found = std::max(found, m->ml_Position);
  }
  return found;
}

int64_t FirstMarkerAfter(const ProjektInfo* project, int64_t position, int cdOnly) {
  if (project == nullptr) return -1;
  int64_t found = -1;
  for (const MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&project->pi_Markers[0]); m; m = ListNextAs(m)) {
    // A negative found means no hit yet and has to be tested first, since no later position would
    // be smaller than -1.
    if (MarkerTaken(m, cdOnly) && m->ml_Position > position && (found < 0 || m->ml_Position < found))
      found = m->ml_Position;
  }
  return found;
}

}  // namespace rx
