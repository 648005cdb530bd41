/*
 * Edits the point lists of a track's four envelopes, which are kept in position order so that
 * walks can stop at the first point beyond their range. Points come from a pool, are linked into a
 * band's list and go back to the pool once unlinked. A list whose first pointer is null has not
 * been set up, so the adding functions call ListInit before they insert. A band also caches two of
 * its points, cursor and marked; code that frees a point must drop them, or they would dangle.
 */
#include "engine/storage/envelope_range.h"

#include "engine/core/lists.h"
#include "engine/core/locks.h"
#include "engine/core/object_list_edit.h"
#include "engine/core/pools.h"
#include "engine/core/records.h"
#include "engine/services/effproc_envelope.h"

namespace rx {

RubberListEntry* AddLanePoint(RubberBand* band, int64_t position, float value) {
  if (band == nullptr) return nullptr;
  if (band->points.first == nullptr) ListInit(&band->points, &band->count);
  RubberListEntry* point = CreateRubberListEntry(__FILE__, __LINE__);
  if (point == nullptr) return nullptr;
  point->position = position;
  point->value = value;
  point->pointFlags = 0;
  point->clickMark = 0;
  point->relative = 0.0;
  RubberListEntry* before = nullptr;
  // The walk passes equal positions too, so a point added at an occupied position lands behind
  // those already there. If before stays null, no point lies at or before the position and the new
  // one becomes the first.
  for (auto* p = ListFirstAs<RubberListEntry>(&band->points); p != nullptr && p->position <= position;
       p = ListNextAs(p))
    before = p;
  ListInsert(&band->points, &point->node, before != nullptr ? &before->node : nullptr, &band->count,
             kListIndexLists);
  return point;
}

int SetEnvelopeRange(ProjektInfo* project, SampleInfo* track, int64_t start, int64_t end, int envelope,
                     float value) {
  if (project == nullptr || track == nullptr || envelope < 0 || envelope > 3 || end < start) return 0;
  RubberBand* band = &track->si_Envelopes[envelope];
  if (band->points.first == nullptr) ListInit(&band->points, &band->count);
  // Both old values must be read before the removal below, because the points about to go shape
  // the curve at start and end.
  const bool hadPoints = !ListIsEmpty(&band->points);
  // Without points the envelope has no value of its own to keep.
  const float oldStart =
      hadPoints ? static_cast<float>(GetEnvelopeValue(band, start, 0, value, nullptr)) : value;
  const float oldEnd = hadPoints ? static_cast<float>(GetEnvelopeValue(band, end, 0, value, nullptr)) : value;

  for (auto* p = ListFirstAs<RubberListEntry>(&band->points); p != nullptr;) {
    // Fetched first, since p may be freed before the loop moves on.
    auto* next = ListNextAs(p);
    if (p->position >= start && p->position <= end) {
      ListRemove(&p->node, &band->count, kListIndexLists);
      FreeRubberListEntry(p);
    }
    p = next;
  }
  // The cached points may have been freed.
  band->cursor = nullptr;
  band->marked = nullptr;

  // Each edge gets a pair of points one sample apart, which makes a step. With start 1000, end
  // 2000, an old value of 1.0 and a new one of 0.5, the points are (1000, 1.0), (1001, 0.5),
  // (1999, 0.5) and (2000, 1.0). If the pool runs out, the removal and the points already added
  // stand.
  bool ok = true;
  if (start > 0 && value != oldStart) ok = AddLanePoint(band, start, oldStart) && AddLanePoint(band, start + 1, value);
  if (ok && end < project->pi_Length && value != oldEnd)
    ok = AddLanePoint(band, end - 1, value) && AddLanePoint(band, end, oldEnd);
  return ok ? 1 : 0;
}

int CopyTrackEnvelopeSpan(const SampleInfo* from, SampleInfo* to, int64_t start, int64_t end, int64_t shift) {
  // One track cannot be both source and destination: the walk would meet the copies it had just
  // inserted and could copy them again.
  if (from == nullptr || to == nullptr || from == to || end < start) return 0;
  for (int e = 0; e < 4; ++e) {
    const RubberBand& src = from->si_Envelopes[e];
    RubberBand* dest = &to->si_Envelopes[e];
    if (dest->points.first == nullptr) ListInit(&dest->points, &dest->count);
    // The end is exclusive here, unlike in SetEnvelopeRange. With start 1000, end 2000 and shift
    // -1000, a point at 1500 is copied to 500 and one at 2000 is left out.
    for (const auto* p = ListFirstAs<RubberListEntry>(&src.points); p != nullptr && p->position < end;
         p = ListNextAs(p)) {
      if (p->position < start) continue;
      RubberListEntry* c = AddLanePoint(dest, p->position + shift, p->value);
      if (c == nullptr) return 0;
      c->pointFlags = p->pointFlags;
      c->clickMark = p->clickMark;
      c->relative = p->relative;
    }
    dest->cursor = nullptr;
    dest->marked = nullptr;
  }
  return 1;
}

void RemoveTrackEnvelopeSpan(SampleInfo* track, int64_t start, int64_t end, int closeGap) {
  if (track == nullptr || end <= start) return;
  ObjectListEdit edit;  // the refill's volume slot walks these points without a list lock
  for (RubberBand& band : track->si_Envelopes) {
    if (band.points.first == nullptr) continue;
    for (RubberListEntry* p = ListFirstAs<RubberListEntry>(&band.points); p;) {
      RubberListEntry* next = ListNextAs(p);
      if (p->position >= start && p->position < end) {
        // The edit object above lives until the function returns and covers the whole walk, so -1
        // is passed here instead of the list index used elsewhere.
        ListRemove(&p->node, &band.count, -1);
        FreeRubberListEntry(p);
      } else if (closeGap && p->position >= end) {
        // The points behind the range all move by the same amount and land at start or later, so
        // the order holds without sorting. Removing [1000, 2000) takes a point at 2000 to 1000 and
        // one at 2500 to 1500.
        p->position -= end - start;
      }
      p = next;
    }
    band.cursor = nullptr;
    band.marked = nullptr;
  }
}

RubberListEntry* AddTrackEnvelopePoint(SampleInfo* track, int envelope, int64_t position, float value) {
  if (track == nullptr || envelope < 0 || envelope > 3) return nullptr;
  RubberBand* band = &track->si_Envelopes[envelope];
  // Only the cursor is reset: no point is freed, so marked stays valid.
  band->cursor = nullptr;
  return AddLanePoint(band, position, value);
}

int AddTrackEnvelopeRun(SampleInfo* track, int envelope, const std::vector<std::pair<int64_t, float>>& run) {
  if (track == nullptr || envelope < 0 || envelope > 3) return 0;
  RubberBand* band = &track->si_Envelopes[envelope];
  band->cursor = nullptr;
  if (band->points.first == nullptr) ListInit(&band->points, &band->count);
  int added = 0;
  RubberListEntry* before = nullptr;
  for (const auto& [position, value] : run) {
    // The walk resumes from the point added last, which is why the run must rise: a lower position
    // would still go in behind its predecessor and break the order. With points at 100 and 300, a
    // run of 200 and 300 puts 200 between them and the new 300 behind the old one.
    for (auto* p = before != nullptr ? ListNextAs(before) : ListFirstAs<RubberListEntry>(&band->points);
         p != nullptr && p->position <= position; p = ListNextAs(p))
      before = p;
    RubberListEntry* point = CreateRubberListEntry(__FILE__, __LINE__);
    if (point == nullptr) break;
    point->position = position;
    point->value = value;
    point->pointFlags = 0;
    point->clickMark = 0;
    point->relative = 0.0;
    ListInsert(&band->points, &point->node, before != nullptr ? &before->node : nullptr, &band->count,
               kListIndexLists);
    before = point;
    ++added;
  }
  return added;
}

RubberListEntry* FindTrackEnvelopePoint(SampleInfo* track, int envelope, int64_t position, int64_t tolerance) {
  if (track == nullptr || envelope < 0 || envelope > 3) return nullptr;
  RubberBand* band = &track->si_Envelopes[envelope];
  if (band->points.first == nullptr) return nullptr;
  RubberListEntry* best = nullptr;
  int64_t bestDistance = tolerance;
  for (auto* p = ListFirstAs<RubberListEntry>(&band->points); p != nullptr; p = ListNextAs(p)) {
    const int64_t distance = p->position > position ? p->position - position : position - p->position;
    // A point exactly tolerance away still counts, and on a tie the later one in the list wins:
    // for position 100 and tolerance 10, points at 95 and 105 give 105. A negative tolerance finds
    // nothing.
    if (distance <= bestDistance) {
      best = p;
      bestDistance = distance;
    }
  }
  return best;
}

void RemoveTrackEnvelopePoint(SampleInfo* track, int envelope, RubberListEntry* point) {
  if (track == nullptr || envelope < 0 || envelope > 3 || point == nullptr) return;
  RubberBand* band = &track->si_Envelopes[envelope];
  // The point must belong to this envelope, because this band's count is the one handed over with
  // it.
  ListRemove(&point->node, &band->count, kListIndexLists);
  FreeRubberListEntry(point);
  band->cursor = nullptr;
  // Unlike the range edits, this keeps a mark that sits on another point.
  if (band->marked == point) band->marked = nullptr;
}

}  // namespace rx
