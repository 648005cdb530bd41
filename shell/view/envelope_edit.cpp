/*
 * Edits and evaluates the automation curves of tracks, each a list of points sorted by position.
 * Adding, removing and shifting points all rely on that order, and EvaluateEnvelope finds the
 * segment around a position by walking it. A point holds its value and also a figure relative to
 * the track's volume or pan, from which the ApplyTrack functions recompute the value when the
 * track setting changes. Changes to the lists are made under ObjectListEdit and the list lock.
 */
#include "shell/view/envelope_edit.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/lists.h"
#include "engine/core/locks.h"
#include "engine/core/object_list_edit.h"
#include "engine/core/pools.h"
#include "engine/mixing/track_mix.h"

namespace rx {
namespace {

constexpr uint32_t kPointSelectedBit = 0x1;  // pointFlags: selected in the window

int32_t TrackVolume(const SampleInfo* t) { return t->si_MixSettings.volume; }
int32_t TrackPan(const SampleInfo* t) { return t->si_MixSettings.pan; }

RubberListEntry* NewPoint(int64_t position, float value, uint32_t flags, double relative) {
  RubberListEntry* p = CreateRubberListEntry(__FILE__, __LINE__);
  if (p == nullptr) return nullptr;
  p->position = position;
  p->value = value;
  p->pointFlags = flags;
  p->relative = relative;
  return p;
}

// Volume is kept as a ratio and pan as a sum. The extra 0.1 keeps the divisor above zero at a
// track volume of -32768. With track volume 0, a point at 0 gets 1.0 and one at -16384 about 0.5.
double RelativeValue(const SampleInfo* track, int n, int32_t value) {
  if (n == kEnvVolume) return (value + 32768.1) / (TrackVolume(track) + 32768.1);
  if (n == kEnvPan) return static_cast<double>(value) + TrackPan(track);
  return 0.0;
}

}  // namespace

RubberBand* GetTrackEnvelope(SampleInfo* track, int n) {
  if (track == nullptr || n < 0 || n > 3) return nullptr;
  return &track->si_Envelopes[n];
}

// A curve can hold points while its bit in si_MixFlags is clear; the editing functions then leave
// it alone unless told otherwise.
bool IsEnvelopeActive(const SampleInfo* track, int n) {
  return track != nullptr && n >= 0 && n <= 3 && (track->si_MixFlags & kTrackEnvelopeBits[n]) != 0;
}

RubberListEntry* AddEnvelopePoint(RubberBand* e, int64_t position, float value, uint32_t flags, double relative) {
  if (e == nullptr) return nullptr;
  ObjectListEdit edit;
  ListAccess lock(1, kListIndexLists);
  RubberListEntry* after = nullptr;
  int same = 0;
  // Ends with `after` on the last point at or before the position, or null if the new point
  // becomes the first. Among points 0, 100, 100 a new 50 goes behind the 0, and another 100
  // overwrites the second 100.
  for (auto* p = ListFirstAs<RubberListEntry>(&e->points); p != nullptr && p->position <= position;
       p = ListNextAs(p)) {
    if (p->position == position) ++same;
    after = p;
  }
  if (same >= 2) {
    // Two points at one position make a step; a third changes the second.
    after->position = position;
    after->value = value;
    after->pointFlags = flags;
    after->relative = relative;
    return after;
  }
  RubberListEntry* p = NewPoint(position, value, flags, relative);
  if (p == nullptr) return nullptr;
  ListInsert(&e->points, &p->node, after != nullptr ? &after->node : nullptr, &e->count, -1);
  return p;
}

// Appends without looking at the position, so the caller must supply points in ascending order.
RubberListEntry* AddEnvelopePointTail(RubberBand* e, int64_t position, float value, uint32_t flags,
                                      double relative) {
  if (e == nullptr) return nullptr;
  RubberListEntry* p = NewPoint(position, value, flags, relative);
  if (p == nullptr) return nullptr;
  ObjectListEdit edit;
  ListAccess lock(1, kListIndexLists);
  ListAddTail(&e->points, &p->node, &e->count, -1);
  return p;
}

// Returns null for an inactive curve unless `force` is set. The relative figure is worked out from
// the track's setting at this moment.
RubberListEntry* AddTrackEnvelopePoint(SampleInfo* track, int64_t position, int32_t value, uint32_t flags, int n,
                                       bool force) {
  RubberBand* e = GetTrackEnvelope(track, n);
  if (e == nullptr || (!force && !IsEnvelopeActive(track, n))) return nullptr;
  return AddEnvelopePoint(e, position, static_cast<float>(value), flags, RelativeValue(track, n, value));
}

void RemoveEnvelopePoint(RubberBand* e, RubberListEntry* point) {
  if (e == nullptr || point == nullptr) return;
  {
    ObjectListEdit edit;
    ListAccess lock(1, kListIndexLists);
    ListRemove(&point->node, &e->count, -1);
    // cursor and marked may point at the entry being freed; left set, they would dangle.
    if (e->cursor == point) e->cursor = nullptr;
    if (e->marked == point) e->marked = nullptr;
  }
  // Freed only once the entry is out of the list and the lock is released.
  FreeRubberListEntry(point);
}

void DeleteEnvelopePoint(SampleInfo* track, RubberListEntry* point, int n, bool alsoLinked) {
  RubberBand* e = GetTrackEnvelope(track, n);
  if (e == nullptr || point == nullptr) return;
  // The halves of a linked pair carry their points together.
  SampleInfo* partner = alsoLinked ? GetLinkedTrack(track) : nullptr;
  if (RubberBand* pe = GetTrackEnvelope(partner, n)) {
    for (auto* q = ListFirstAs<RubberListEntry>(&pe->points); q != nullptr;) {
      auto* next = ListNextAs(q);
      // Compared with `point` itself, so the partner's twins must go before the point is freed
      // below. Values up to half a unit apart count as equal.
      if (q->position == point->position && std::fabs(q->value - point->value) <= 0.5f) RemoveEnvelopePoint(pe, q);
      q = next;
    }
  }
  RemoveEnvelopePoint(e, point);
}

// The order of a and b matters. With a < b the points from a up to but not including b go;
// otherwise those after the lower and up to the higher position go, and the last of them may be
// kept to hold the curve. kEnvRemoveBothEnds overrides both and includes either end.
void RemoveEnvelopePoints(const ProjektInfo* /*project*/, SampleInfo* track, int64_t a, int64_t b, int n,
                          uint32_t flags) {
  RubberBand* e = GetTrackEnvelope(track, n);
  if (e == nullptr || ((flags & kEnvRemoveInactiveToo) == 0 && !IsEnvelopeActive(track, n))) return;
  const int64_t lo = std::min(a, b), hi = std::max(a, b);
  auto removeWhere = [e](auto&& gone) {
    for (auto* p = ListFirstAs<RubberListEntry>(&e->points); p != nullptr;) {
      // Fetched before the removal, which frees the entry and its links.
      auto* next = ListNextAs(p);
      if (gone(p->position)) RemoveEnvelopePoint(e, p);
      p = next;
    }
  };
  if ((flags & kEnvRemoveBothEnds) != 0) {
    removeWhere([&](int64_t at) { return at >= lo && at <= hi; });
  } else if (a < b) {
    removeWhere([&](int64_t at) { return at >= lo && at < hi; });
  } else {
    // The points passed over go; the last of them may carry the curve on
    // from hi.
    RubberListEntry* kept = nullptr;
    RubberListEntry* before = nullptr;
    RubberListEntry* after = nullptr;
    for (auto* p = ListFirstAs<RubberListEntry>(&e->points); p != nullptr;) {
      auto* next = ListNextAs(p);
      if (p->position <= lo) {
        before = p;
      } else if (p->position <= hi) {
        // Only the latest point passed over is held back; the one before it is removed as soon as
        // a newer one turns up.
        if (kept != nullptr) RemoveEnvelopePoint(e, kept);
        kept = p;
      } else if (after == nullptr) {
        after = p;
      }
      p = next;
    }
    if ((flags & kEnvRemoveKeepCurve) != 0 && after != nullptr) {
      const RubberListEntry* from = kept != nullptr ? kept : before;
      int32_t value = static_cast<int32_t>(after->value);
      // Interpolates where the curve crosses hi. For hi 400, a kept point at 300 with value 600
      // and a following one at 1000 with value 1000, the rise is 400 and 100/700 of it is covered,
      // which gives 657.
      if (from != nullptr && from->position < after->position && from->position <= hi && hi <= after->position) {
        const auto rise = static_cast<int32_t>(after->value - from->value);
        value = static_cast<int32_t>(from->value + rise * (static_cast<double>(hi - from->position) /
                                                           static_cast<double>(after->position - from->position)));
      }
      if (kept != nullptr) {
        ObjectListEdit edit;
        ListAccess lock(1, kListIndexLists);
        // The kept point slides right to hi. The order holds, because no point is left between it
        // and `after`, which lies beyond hi.
        kept->position = hi;
        kept->value = static_cast<float>(value);
        // The value has changed, so the relative figure must follow, or the next change of the
        // track's setting would restore the old level.
        kept->relative = RelativeValue(track, n, value);
      } else {
        (void)AddTrackEnvelopePoint(track, hi, value, 0, n, false);
      }
    } else if (kept != nullptr) {
      RemoveEnvelopePoint(e, kept);
    }
  }
  if ((flags & kEnvRemoveCloseGap) != 0 && hi > lo) {
    ObjectListEdit edit;
    ListAccess lock(1, kListIndexLists);
    for (auto* p = ListFirstAs<RubberListEntry>(&e->points); p != nullptr; p = ListNextAs(p)) {
      if (p->position > hi) p->position -= hi - lo;
    }
  }
}

// Only reaches active curves. The source positions count from 0 and are moved by `offset`.
void PasteEnvelopePoints(SampleInfo* track, int64_t offset, const RubberBand* source, int n) {
  if (source == nullptr) return;
  RubberListEntry* first = nullptr;
  for (auto* p = ListFirstAs<RubberListEntry>(&source->points); p != nullptr; p = ListNextAs(p)) {
    RubberListEntry* added =
        AddTrackEnvelopePoint(track, offset + p->position, static_cast<int32_t>(p->value), p->pointFlags, n, false);
    if (first == nullptr) first = added;
  }
  // Checks only the join: the point in front of the first pasted one goes if it now lies on a flat
  // line.
  if (first != nullptr) RemoveRedundantPoint(track, first, n);
}

// Unlike PasteEnvelopePoints this also fills curves that are switched off. Curves without points
// in the source leave the track's own untouched.
void InsertEnvelopesFrom(const ProjektInfo* project, SampleInfo* track, SampleInfo* source, int64_t position) {
  if (track == nullptr || source == nullptr) return;
  for (const int n : {kEnvVolume, kEnvPan, kEnvSurround}) {
    const RubberBand* from = GetTrackEnvelope(source, n);
    if (from == nullptr || from->count <= 0) continue;
    // The curve before the paste keeps its shape up to the pasted points.
    if (position > 0) {
      const int32_t value = GetTrackEnvelopeValue(project, track, position - 1, n, nullptr, nullptr);
      (void)AddTrackEnvelopePoint(track, position - 1, value, 0, n, true);
    }
    for (auto* p = ListFirstAs<RubberListEntry>(&from->points); p != nullptr; p = ListNextAs(p)) {
      (void)AddTrackEnvelopePoint(track, position + p->position, static_cast<int32_t>(p->value), p->pointFlags, n, true);
    }
  }
}

void PasteEnvelopesAt(ProjektInfo* target, ProjektInfo* source, int64_t position) {
  if (target == nullptr || source == nullptr) return;
  SampleInfo* t = ListFirstAs<SampleInfo>(&target->pi_Samples);
  SampleInfo* s = ListFirstAs<SampleInfo>(&source->pi_Samples);
  // Tracks are paired by their order; surplus tracks on either side are ignored.
  for (; t != nullptr && s != nullptr; t = ListNextAs(t), s = ListNextAs(s)) InsertEnvelopesFrom(target, t, s, position);
}

bool HasSelectedEnvelopePoint(const ProjektInfo* project, int curve) {
  if (project == nullptr || project->pi_Kind != kProjektVirtual || curve < 0 || curve > 3) return false;
  for (const SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t != nullptr; t = ListNextAs(t)) {
    // Two kinds of selection count: the single marked point of a curve and the points carrying the
    // selected bit.
    if (t->si_Envelopes[curve].marked != nullptr) return true;
    for (auto* p = ListFirstAs<RubberListEntry>(&t->si_Envelopes[curve].points); p != nullptr; p = ListNextAs(p)) {
      if ((p->pointFlags & kPointSelectedBit) != 0) return true;
    }
  }
  return false;
}

bool DeleteSelectedEnvelopePoints(ProjektInfo* project, int curve) {
  // Also vouches for the project and for a curve index of 0 to 3, which the loops below rely on.
  if (!HasSelectedEnvelopePoint(project, curve)) return false;
  bool any = false;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t != nullptr; t = ListNextAs(t)) {
    RubberBand* e = GetTrackEnvelope(t, curve);
    RubberListEntry* point = e != nullptr ? e->marked : nullptr;
    if (point == nullptr) continue;
    // A partner with a marked point of its own deletes that one itself.
    const SampleInfo* partner = GetLinkedTrack(t);
    // Deleting the point also clears `marked`, so the second loop cannot meet it again.
    DeleteEnvelopePoint(t, point, curve, partner != nullptr && partner->si_Envelopes[curve].marked == nullptr);
    any = true;
  }
  // Points selected in the window; a linked pair selects its twins together.
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t != nullptr; t = ListNextAs(t)) {
    RubberBand* e = GetTrackEnvelope(t, curve);
    for (auto* p = ListFirstAs<RubberListEntry>(&e->points); p != nullptr;) {
      auto* next = ListNextAs(p);
      if ((p->pointFlags & kPointSelectedBit) != 0) {
        RemoveEnvelopePoint(e, p);
        any = true;
      }
      p = next;
    }
  }
  return any;
}

void RemoveRedundantPoint(SampleInfo* track, RubberListEntry* point, int n) {
  RubberBand* e = GetTrackEnvelope(track, n);
  if (e == nullptr || point == nullptr) return;
  RubberListEntry* p1 = ListPrevAs(point);
  RubberListEntry* p2 = p1 != nullptr ? ListPrevAs(p1) : nullptr;
  if (p2 == nullptr) return;
  // The middle of three points with nearly equal values adds nothing to the curve. With 100, 100.3
  // and 100.4 the 100.3 goes; two points in front of `point` are needed for the test.
  if (std::fabs(p2->value - p1->value) <= 0.5f && std::fabs(p1->value - point->value) <= 0.5f) {
    RemoveEnvelopePoint(e, p1);
  }
}

// Treats the curve as straight lines from startValue at 0 through the points to endValue at
// `limit`. Beyond the limit and the last point the last value holds; prev and next are not written
// then, nor for a null envelope, so a caller that reads them must set them first.
float EvaluateEnvelope(RubberBand* e, int64_t position, int64_t limit, float startValue, float endValue,
                       EnvelopeSegmentEnd* prev, EnvelopeSegmentEnd* next, bool noLock) {
  if (e == nullptr) return startValue;
  ListAccess lock(noLock ? 0 : 1, kListIndexLists);
  // A negative limit means no end.
  if (limit < 0) limit = INT64_MAX;
  const auto* first = ListFirstAs<RubberListEntry>(&e->points);
  const auto* last = first != nullptr ? ListLastAs<RubberListEntry>(&e->points) : nullptr;
  if ((e->laneFlags & kEnvHoldEnds) != 0 && first != nullptr) {
    startValue = first->value;
    endValue = last->value;
  }
  int64_t segPos = 0;
  float segValue = startValue;
  auto decide = [&](int64_t endPos, float endVal, float* out) {
    // Skips segments that end before the position and those without length. At a step with two
    // points at 100, position 100 still gives the first point's value, and from 101 on the line
    // starts at the second.
    if (endPos < position || endPos == segPos) return false;
    if (prev != nullptr) *prev = {segPos, segValue};
    if (next != nullptr) *next = {endPos, endVal};
    if (segPos < position && std::fabs(endVal - segValue) >= 0.5f) {
      // Between 0 with value 0 and 100 with value 1000, position 50 gives a factor of 0.5 and the
      // value 500. Ends closer than half a unit are treated as flat.
      const double f = static_cast<double>(position - segPos) / static_cast<double>(endPos - segPos);
      *out = static_cast<float>(segValue + (endVal - segValue) * f);
    } else {
      *out = segValue;
    }
    return true;
  };
  float result = 0;
  for (const auto* p = first; p != nullptr; p = ListNextAs(p)) {
    if (decide(p->position, p->value, &result)) return result;
    segPos = p->position;
    segValue = p->value;
  }
  if (decide(limit, endValue, &result)) return result;
  return segValue;
}

int32_t GetEnvelopeDefault(const SampleInfo* track, int n) {
  if (track == nullptr) return 0;
  switch (n) {
    case kEnvVolume: return TrackVolume(track);
    // Negated to match the relative figure: value plus track pan is then 0 for a curve at its
    // default.
    case kEnvPan: return -TrackPan(track);
    case kEnvSurround: return 11119;
    default: return 0;
  }
}

float GetEnvelopeStartValue(SampleInfo* track, int n) {
  RubberBand* e = GetTrackEnvelope(track, n);
  if (e == nullptr) return 0;
  const auto* p = ListFirstAs<RubberListEntry>(&e->points);
  return p != nullptr ? p->value : static_cast<float>(GetEnvelopeDefault(track, n));
}

float GetEnvelopeEndValue(SampleInfo* track, int n) {
  RubberBand* e = GetTrackEnvelope(track, n);
  if (e == nullptr) return 0;
  // Tested first because an empty list has no last entry.
  const auto* p = e->points.first != nullptr ? ListLastAs<RubberListEntry>(&e->points) : nullptr;
  return p != nullptr ? p->value : static_cast<float>(GetEnvelopeDefault(track, n));
}

int32_t GetTrackEnvelopeValue(const ProjektInfo* project, SampleInfo* track, int64_t position, int n,
                              EnvelopeSegmentEnd* prev, EnvelopeSegmentEnd* next) {
  if (project == nullptr || track == nullptr || n < 0 || n > 3) {
    // A position of -1 tells the caller that there is no segment.
    if (prev != nullptr) prev->position = -1;
    return 0;
  }
  // With the first and last point's values as the ends, the curve is flat outside its points: a
  // single point of 3000 gives 3000 everywhere. Without points the track's default holds
  // throughout.
  const auto start = static_cast<float>(static_cast<int64_t>(GetEnvelopeStartValue(track, n)));
  const auto end = static_cast<float>(static_cast<int64_t>(GetEnvelopeEndValue(track, n)));
  // Doubles of the 64-bit result: a volume far above unity must not wrap.
  const double v = EvaluateEnvelope(&track->si_Envelopes[n], position, project->pi_Length, start, end, prev, next, false);
  // Limited while still a double, since converting a number that int32_t cannot hold is undefined.
  // A pan of 40000 becomes 32767.
  if (n != kEnvVolume) return static_cast<int32_t>(std::clamp(v, -32768.0, 32767.0));
  return static_cast<int32_t>(std::clamp(v, -32768.0, static_cast<double>(kEnvelopeVolumeMax)));
}

// Moves points along with a cut (1), an insertion (2) or a crop (3) between a and b. For a = 100
// and b = 300, a cut takes 350 to 150 and 200 to 100; an insertion takes 350 to 550; a crop takes
// 50 to 0, 250 to 150 and 350 to the project's length. Points are moved and never removed, so
// several may end up at one position.
void AdjustTrackEnvelopesForEdit(const ProjektInfo* project, SampleInfo* track, int64_t a, int64_t b, int kind) {
  if (track == nullptr) return;
  ObjectListEdit edit;
  ListAccess lock(1, kListIndexLists);
  const int64_t length = project != nullptr ? project->pi_Length : INT64_MAX;
  for (RubberBand& e : track->si_Envelopes) {
    for (auto* p = ListFirstAs<RubberListEntry>(&e.points); p != nullptr; p = ListNextAs(p)) {
      switch (kind) {
        case 1:
          if (p->position > b) p->position -= b - a;
          else if (p->position > a) p->position = a;
          break;
        case 2:
          if (p->position > a) p->position += b - a;
          break;
        case 3:
          if (p->position < a) p->position = 0;
          else if (p->position <= b) p->position -= a;
          else p->position = length;
          break;
        default: break;
      }
    }
  }
}

void AdjustEnvelopesForEdit(ProjektInfo* project, int64_t a, int64_t b, int kind) {
  if (project == nullptr || project->pi_Kind != kProjektVirtual) return;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t)) {
    AdjustTrackEnvelopesForEdit(project, t, a, b, kind);
  }
}

void HalveEnvelopePositions(ProjektInfo* project) {
  if (project == nullptr) return;
  ObjectListEdit edit;
  ListAccess lock(1, kListIndexLists);
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t)) {
    for (RubberBand& e : t->si_Envelopes) {
      // Whole-number division keeps the order, but neighbours can meet: 100 and 101 both become
      // 50.
      for (auto* p = ListFirstAs<RubberListEntry>(&e.points); p; p = ListNextAs(p)) p->position /= 2;
    }
  }
}

// Points already in the target stay and the copies go behind them, so the target should be empty
// for the order to hold. The cursor and the marked point are not taken over.
int CopyEnvelope(RubberBand* target, const RubberBand* source) {
  if (target == nullptr || source == nullptr) return 0;
  target->laneFlags = source->laneFlags;
  std::memcpy(target->laneName, source->laneName, sizeof target->laneName);
  int n = 0;
  for (const auto* p = ListFirstAs<RubberListEntry>(&source->points); p; p = ListNextAs(p)) {
    // When no entry can be had, the copy ends there; the result then is less than the source's
    // count.
    if (AddEnvelopePointTail(target, p->position, p->value, p->pointFlags, p->relative) == nullptr) break;
    ++n;
  }
  return n;
}

void ApplyTrackPanToEnvelope(SampleInfo* track, int32_t pan, int n) {
  RubberBand* e = GetTrackEnvelope(track, n);
  if (e == nullptr || !IsEnvelopeActive(track, n)) return;
  ObjectListEdit edit;
  ListAccess lock(1, kListIndexLists);
  for (auto* p = ListFirstAs<RubberListEntry>(&e->points); p; p = ListNextAs(p)) {
    // Undoes the sum made when the point was set. A point of 2000 at track pan 500 holds 2500, so
    // a new pan of 1500 gives 1000. No limit is applied here; GetTrackEnvelopeValue clamps on
    // reading.
    p->value = static_cast<float>(p->relative - pan);
  }
}

void ApplyTrackLevelToEnvelope(SampleInfo* track, int32_t level, int n) {
  if (n == kEnvPan) {
    ApplyTrackPanToEnvelope(track, level, n);
    return;
  }
  RubberBand* e = GetTrackEnvelope(track, n);
  if (e == nullptr || !IsEnvelopeActive(track, n)) return;
  ObjectListEdit edit;
  ListAccess lock(1, kListIndexLists);
  const double f = level + 32768.1;
  for (auto* p = ListFirstAs<RubberListEntry>(&e->points); p; p = ListNextAs(p)) {
    // A ratio above 10 marks a point without one. It is only taken from levels of -28671 up, where
    // a point at 0 gets at most about 8; at far lower levels the tiny divisor would push ratios
    // past the mark.
    if (p->relative > 10.0) {
      // Not set: taken from the point as it stands.
      if (level >= -28671) p->relative = (p->value + 32768.1) / f;
    } else {
      // The reverse of the ratio: a point with 0.5 at level 0 comes out near -16384.
      p->value = static_cast<float>(f * p->relative - 32768.0);
    }
    p->value = std::clamp(p->value, -32768.0f, kEnvelopeVolumeMax);
  }
}

}  // namespace rx
