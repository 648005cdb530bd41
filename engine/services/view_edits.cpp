/*
 * Moves stored positions along after a project's length has changed; pi_Length must already hold
 * the new length. AdjustViewsForEdit takes the track panes, then range entries, markers and
 * curves, and numbers the CD tracks last, when the positions are final. AdjustSection, AdjustEntry
 * and ScaleRule only compute positions, while AdjustList, AdjustCurves and AdjustCdMarkers walk
 * the lists and free what does not survive. An old length of 0 or below selects a special form of
 * removal.
 */
#include "engine/services/view_edits.h"

#include <algorithm>
#include <functional>

#include "engine/core/lists.h"
#include "engine/core/locks.h"
#include "engine/core/object_list_edit.h"
#include "engine/core/pools.h"
#include "engine/core/records.h"
#include "engine/edit/edit_notify.h"
#include "engine/services/cd_markers.h"

namespace rx {

namespace {

// Rounds toward zero and then clamps: position 1000 with factor 1.5 gives 1500, or 1200 when the
// length is 1200. A negative length counts as 0.
int64_t Scaled(int64_t position, double factor, int64_t length) {
  const double v = static_cast<double>(position) * factor;
  return std::clamp<int64_t>(static_cast<int64_t>(v), 0, std::max<int64_t>(length, 0));
}

// The rule kinds 4 to 6 share for sections, entries and markers.
bool ScaleRule(int kind, double factor, int64_t length, int64_t& a, int64_t& b) {
  switch (kind) {
    // Halving drops the remainder, so 7 becomes 3 and a later doubling gives 6. Unlike scaling,
    // neither is clamped to the length.
    case kViewEditHalved: a /= 2; b /= 2; return true;
    case kViewEditDoubled: a *= 2; b *= 2; return true;
    case kViewEditScale:
      a = Scaled(a, factor, length);
      b = Scaled(b, factor, length);
      return true;
    default: return false;
  }
}

void AdjustSection(int64_t& s, int64_t& e, int64_t oldLength, int64_t from, int64_t to, int kind,
                   double factor, int64_t L) {
  const int64_t d = to - from;
  switch (kind) {
    case kViewEditRemoved:
      if (oldLength < 0) {
        if (s > to) {
          s = std::max<int64_t>(s - d, 0);
          e = std::max<int64_t>(e - d, 0);
        } else {
          e = std::min(e, L);
        }
      } else if (oldLength > 0) {
        // Each end behind `from` moves back by the whole removed length. With [100, 200) removed,
        // a pane of 150 to 400 becomes 50 to 300 and keeps its width.
        if (e > from) e = std::max<int64_t>(e - d, 0);
        if (s > from) s = std::max<int64_t>(s - d, 0);
      } else {
        s = 0;
        e = L;
      }
      // A pane left without width shows the whole project instead: with [100, 200) removed, 50 to
      // 120 would become 50 to 20.
      if (e <= s) {
        s = 0;
        e = L;
      }
      break;
    case kViewEditInserted:
      // Only a pane as wide as the old project grows with it; the others keep their positions.
      if (e - s == oldLength) e = L;
      break;
    case kViewEditKept:
      s = 0;
      e = L;
      break;
    default: ScaleRule(kind, factor, L, s, e); break;
  }
}

// A range entry or marker: false when it is to be deleted (markers only).
bool AdjustEntry(int64_t& a, int64_t& b, int64_t oldLength, int64_t from, int64_t to, int kind,
                 double factor, int64_t L, bool marker, uint32_t options) {
  const int64_t d = to - from;
  switch (kind) {
    case kViewEditRemoved:
      if (oldLength == 0) {
        if (marker) {
          a = b = 0;
        } else {
          a = 0;
          b = L;
        }
        return true;
      }
      if (marker) {
        if (a >= to) {
          if (options & kViewMarkersOnlyBeforeTo) return true;
          a -= d;
          b = std::max<int64_t>(b - d, 0);
          return true;
        }
        // A marker before the span stays. One from `from` up to just before `to` is reported for
        // deletion, which the caller carries out.
        return a < from;
      }
      // Ends inside the span fall on `from` and ends behind it close the gap. With [100, 200)
      // removed, 150 to 300 becomes 100 to 200, while 120 to 180 collapses to nothing and is reset
      // to the whole project below.
      for (int64_t* v : {&a, &b}) {
        if (*v >= to) {
          *v -= d;
        } else if (*v >= from) {
          *v = from;
        }
      }
      if (b <= a) {
        a = 0;
        b = L;
      }
      return true;
    case kViewEditInserted:
      // A range over the whole old project stretches to the new length even when the insertion
      // lies at its very end or start.
      if (!marker && a == 0 && b == oldLength) {
        b = L;
        return true;
      }
      if (a >= from) a += d;
      if (b >= from) b += d;
      return true;
    case kViewEditKept:
      if (b <= from || a >= to) {
        if (marker) return false;
        a = 0;
        b = L;
        return true;
      }
      // Cuts the entry to the kept span and counts from its start: with [100, 200) kept, 50 to 150
      // becomes 0 to 50.
      a = std::max(a, from) - from;
      b = std::min(b, to) - from;
      return true;
    default: ScaleRule(kind, factor, L, a, b); return true;
  }
}

void AdjustList(ProjektInfo* p, ListHeader* list, int32_t* count, bool markers, int64_t oldLength,
                int64_t from, int64_t to, int kind, double factor, uint32_t options) {
  const int64_t L = p->pi_Length;
  bool deleted = false;
  MarkerListEntry* m = ListFirstAs<MarkerListEntry>(list);
  while (m != nullptr) {
    // The successor is fetched first because the entry may be freed below.
    MarkerListEntry* next = ListNextAs(m);
    const bool skip = markers && (options & kViewMarkersKeepRanges) && m->ml_Kind == kEntryRange;
    if (!skip &&
        !AdjustEntry(m->ml_Position, m->ml_End, oldLength, from, to, kind, factor, L, markers, options)) {
      ListRemove(&m->node, count, kListIndexLists);
      // The project's current-entry pointers must let go of the entry before it is freed, or they
      // would dangle.
      if (p->pi_CurrentMarker == m) p->pi_CurrentMarker = nullptr;
      if (p->pi_CurrentRangeEntry == m) p->pi_CurrentRangeEntry = nullptr;
      FreePlayListEntry(m, 0);
      deleted = true;
    }
    m = next;
  }
  if (deleted) NotifyMarkersChanged(p, nullptr, 2);
}

// The envelopes and automation lanes of every track follow the edit the
// way markers do: points in a removed span go, points behind it close the
// gap, points behind an insertion move on, a kept span keeps its own.
void AdjustCurves(ProjektInfo* project, int64_t oldLength, int64_t from, int64_t to, int kind, double factor) {
  // The refill walks the curves' points under PlayBufferLock and takes no
  // list lock: points are moved and freed only while the edit holds it, as
  // the object lists are (list lock 0 alone would let a playing mix read a
  // freed point).
  ObjectListEdit edit;
  const int64_t d = to - from;
  const int64_t L = project->pi_Length;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t)) {
    for (RubberBand& band : t->si_Envelopes) {
      if (band.points.first == nullptr) continue;
      for (auto* pt = ListFirstAs<RubberListEntry>(&band.points); pt != nullptr;) {
        auto* next = ListNextAs(pt);
        bool drop = false;
        // b is only a partner for ScaleRule, which takes two positions; a curve point has one.
        int64_t a = pt->position, b = a;
        switch (kind) {
          case kViewEditRemoved:
            // With an old length of 0 the points stay where they are, whereas markers go to 0.
            if (oldLength == 0) break;
            if (a >= to) pt->position = a - d;
            else if (a >= from) drop = true;
            break;
          case kViewEditInserted:
            if (a >= from) pt->position = a + d;
            break;
          case kViewEditKept:
            if (a >= from && a < to) pt->position = a - from;
            else drop = true;
            break;
          default:
            if (ScaleRule(kind, factor, L, a, b)) pt->position = a;
            break;
        }
        if (drop) {
          ListRemove(&pt->node, &band.count, kListIndexLists);
          FreeRubberListEntry(pt);
        }
        pt = next;
      }
      // The cached points may have been freed or moved.
      band.cursor = nullptr;
      band.marked = nullptr;
    }
  }
}

// Bits 9 to 12 of ml_TypeBits; a marker with at least one of them set takes part.
constexpr uint32_t kCdMarkerBits = 0x1E00;

void AdjustCdMarkers(ProjektInfo* p, int64_t from, int64_t to, int kind, uint32_t options) {
  if (p == nullptr || to <= from) return;
  bool deleted = false, trackStart = false;
  MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&p->pi_Markers[0]);
  while (m != nullptr) {
    MarkerListEntry* next = ListNextAs(m);
    if (m->ml_Kind != kEntryRange && (m->ml_TypeBits & kCdMarkerBits) != 0) {
      const int64_t before = m->ml_Position;
      // An old length of -1 avoids the branch for 0, which would send each marker to position 0.
      // The factor plays no part in the two kinds passed here.
      if (!AdjustEntry(m->ml_Position, m->ml_End, -1, from, to, kind, 1.0, p->pi_Length, true, options)) {
        // Asked before the entry is freed, since the answer is read from it.
        trackStart = trackStart || IsCdTrackMarker(m);
        ListRemove(&m->node, &p->pi_MarkerCount[0], kListIndexLists);
        if (p->pi_CurrentMarker == m) p->pi_CurrentMarker = nullptr;
        FreePlayListEntry(m, 0);
        deleted = true;
      } else if (m->ml_Position != before && IsCdTrackMarker(m)) {
        trackStart = true;
      }
    }
    m = next;
  }
  if (deleted) NotifyMarkersChanged(p, nullptr, 2);
  if (trackStart) SortMarkersAndNumberCdTracks(p);
}

}  // namespace

void AdjustCdMarkersForRemoval(ProjektInfo* project, int64_t from, int64_t to, uint32_t options) {
  AdjustCdMarkers(project, from, to, kViewEditRemoved, options);
}

void AdjustCdMarkersForInsert(ProjektInfo* project, int64_t from, int64_t to, uint32_t options) {
  AdjustCdMarkers(project, from, to, kViewEditInserted, options);
}

int AdjustViewsForEdit(ProjektInfo* project, int64_t oldLength, int64_t from, int64_t to, int kind,
                       double factor, int curves, uint32_t markers) {
  if (project == nullptr || kind < kViewEditRemoved || kind > kViewEditScale) return 0;
  // Written as a negation so that a NaN factor is refused as well as zero and negative ones.
  if (kind == kViewEditScale && !(factor > 0.0)) return 0;
  const int64_t L = project->pi_Length;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t)) {
    // Panes not shown keep positions for when they are shown again.
    for (ViewMapping& v : t->si_Views) {
      AdjustSection(v.vm_First, v.vm_Last, oldLength, from, to, kind, factor, L);
    }
  }
  AdjustList(project, &project->pi_Ranges, &project->pi_RangeCount, false, oldLength, from, to, kind,
             factor, markers);
  if (markers != 0 || kind == kViewEditScale) {
    AdjustList(project, &project->pi_Markers[0], &project->pi_MarkerCount[0], true, oldLength, from, to,
               kind, factor, markers);
  }
  if (kind == kViewEditScale) {
    // A rate change moves every position, the beat grid and the range too.
    AdjustList(project, &project->pi_Markers[1], &project->pi_MarkerCount[1], true, oldLength, from, to,
               kind, factor, markers);
    project->pi_RangeInfo.ri_Left = Scaled(project->pi_RangeInfo.ri_Left, factor, L);
    project->pi_RangeInfo.ri_Right = Scaled(project->pi_RangeInfo.ri_Right, factor, L);
  }
  if (curves != 0) AdjustCurves(project, oldLength, from, to, kind, factor);
  // Moved or deleted CD track markers change the track numbers.
  if (markers != 0 || kind == kViewEditScale) SortMarkersAndNumberCdTracks(project);
  return 1;
}

}  // namespace rx
