/*
 * Carries automation from a project object into a fill context and reads it back for an effect.
 * EnableAutomation adds lanes to the context or claims the click marker lane, and
 * FeedObjectAutomation and CollectClickMarkers then copy envelope points and markers in, window by
 * window. GetAutomatedValue goes the other way: it finds the chain for a source kind, then
 * evaluates a lane or counts markers. Both lists live in the context and must be prepared before
 * use. A restart request raised on the effect side is taken up by SetFillAutomationPosition or
 * cleared by StartFillAutomation.
 */
#include "effects/automation/effect_automation.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "effects/framework/audio_effect.h"
#include "effects/framework/fill_context.h"
#include "engine/core/lists.h"
#include "engine/core/locks.h"
#include "engine/core/memory.h"
#include "engine/core/pools.h"
#include "engine/core/records.h"
#include "engine/services/effproc_envelope.h"

using rx::ListFirstAs;
using rx::ListNextAs;
using rx::MarkerListEntry;
using rx::RubberBand;
using rx::RubberListEntry;

namespace {

constexpr int kListLock = rx::kListIndexLists;

void EmptyClickMarkers(TAFXFillContext* c) {
  if (!c->automationListsReady) return;
  while (rx::ListNode* n = rx::ListRemHeadLocked(&c->clickMarkers, &c->clickMarkerCount, kListLock))
    rx::FreeMarkerListEntry(reinterpret_cast<MarkerListEntry*>(n));
  // The cursor may point at an entry that was just freed, so it goes with the list.
  c->markerCursor = nullptr;
}

void FreeLane(RubberBand* lane) {
  rx::FreeEnvelopePoints(lane);
  rx::FreeRecord(lane, rx::mem::kEffectRecord);
}

// A lane the context no longer needs: kept in its owner's room when it has
// one, since an object's chain stops and starts again on the playing thread
// at every pass of a loop; freed otherwise.
void DropLane(TAFXFillContext* c, RubberBand* lane) {
  if (!c->spareLanes) {
    FreeLane(lane);
    return;
  }
  // The points go before the lane is parked, because MakeLane overwrites the whole record and
  // would lose them.
  rx::FreeEnvelopePoints(lane);
  rx::ListAddTail(&c->spareLanes->list, reinterpret_cast<rx::ListNode*>(lane), &c->spareLanes->count, kListLock);
}

// Takes a spare lane first and allocates when there is none. The caller must still initialise the
// point list and set the number; null means the allocation failed.
RubberBand* MakeLane(TAFXFillContext* c) {
  if (c->spareLanes) {
    if (rx::ListNode* n = rx::ListRemHeadLocked(&c->spareLanes->list, &c->spareLanes->count, kListLock)) {
      auto* lane = reinterpret_cast<RubberBand*>(n);
      *lane = RubberBand{};
      return lane;
    }
  }
  return rx::AllocRecord<RubberBand>(rx::mem::kEffectRecord);
}

RubberBand* FindContextLane(TAFXFillContext* c, int32_t laneId) {
  if (!c->automationListsReady) return nullptr;
  for (auto* lane = ListFirstAs<RubberBand>(&c->lanes); lane; lane = ListNextAs(lane))
    if (lane->number == laneId) return lane;
  return nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// Fill-context lists

void PrepareFillAutomationLists(TAFXFillContext* context) {
  // The ready flag makes repeated calls harmless: a second ListInit would drop the entries already
  // held.
  if (!context || context->automationListsReady) return;
  rx::ListInit(&context->lanes, &context->laneCount);
  rx::ListInit(&context->clickMarkers, &context->clickMarkerCount);
  context->automationListsReady = 1;
}

// Empties both lists but leaves them prepared, so the context can take lanes again without another
// set-up. A markerLaneId of -1 means that no lane has claimed the click markers.
void FreeFillAutomation(TAFXFillContext* context) {
  if (!context || !context->automationListsReady) return;
  while (rx::ListNode* n = rx::ListRemHeadLocked(&context->lanes, &context->laneCount, kListLock))
    DropLane(context, reinterpret_cast<RubberBand*>(n));
  EmptyClickMarkers(context);
  context->markerLaneId = -1;
}

// Markers are freed in either case; lanes move to the spares when a list is given, stripped of
// their points as in DropLane.
void FreeSetAsideFillLists(FillSetAside* aside, rx::CountedList* spares) {
  if (!aside) return;
  while (rx::ListNode* n = rx::ListRemHeadLocked(&aside->markers.list, &aside->markers.count, kListLock))
    rx::FreeMarkerListEntry(reinterpret_cast<MarkerListEntry*>(n));
  while (rx::ListNode* n = rx::ListRemHeadLocked(&aside->lanes.list, &aside->lanes.count, kListLock)) {
    auto* lane = reinterpret_cast<RubberBand*>(n);
    if (!spares) {
      FreeLane(lane);
      continue;
    }
    rx::FreeEnvelopePoints(lane);
    rx::ListAddTail(&spares->list, n, &spares->count, kListLock);
  }
}

void FreeSpareAutomationLanes(rx::CountedList* spares) {
  if (!spares) return;
  while (rx::ListNode* n = rx::ListRemHeadLocked(&spares->list, &spares->count, kListLock))
    FreeLane(reinterpret_cast<RubberBand*>(n));
}

// ---------------------------------------------------------------------------
// Values

float MapAutomationValue(float v, float minimum, float maximum) {
  // Raw values run from -16384 (minimum) over 0 (middle) to 16384 (maximum). With a range of 0 to
  // 10, 8192 gives (0.25 + 0.5) * 10 = 7.5. Nothing is clamped, so a raw value beyond those ends
  // leaves the range.
  return minimum + (v / 32768.0f + 0.5f) * (maximum - minimum);
}

// Without a value buffer it evaluates one position and returns the mapped value. With a buffer it
// fills one value per sample, and the return value is just the default: the caller reads values,
// written and result from the query. A missing lane returns the default and leaves the query
// untouched.
float EvaluateAutomationLane(RubberBand* lane, TAFXAutomationQuery* query, int64_t endBound) {
  const float fallback = query ? query->def : 0.0f;
  if (!lane || !query) return fallback;
  // Bits 0x60 report that the envelope gave no usable value. They are cleared here so that those
  // of an earlier call don't count again.
  uint32_t working = query->flags & ~0x60u;
  float result = fallback;
  if (!query->values || query->capacity < 1) {
    uint32_t f = working;
    const double e = rx::GetEnvelopeValue(lane, query->position, endBound, fallback, &f);
    working = f;
    if (f & 0x60u)
      result = fallback;
    else
      result = MapAutomationValue(static_cast<float>(static_cast<int32_t>(std::trunc(e))), query->minimum, query->maximum);
    query->result = result;
    // Just the two status bits are replaced; the caller's other flags stay as they were.
    query->flags = (query->flags & ~0x60u) | (working & 0x60u);
    return result;
  }
  // endBound is exclusive. With position 100, capacity 8 and endBound 104, samples 100 to 103 are
  // evaluated and the other four slots get the default. A position at or past the bound evaluates
  // nothing.
  const int64_t first = std::min<int64_t>(query->position, endBound);
  const int64_t last = std::min<int64_t>(query->position + query->capacity, endBound);
  int32_t written = 0;
  for (int64_t s = first; s < last && written < query->capacity; ++s) {
    // Flags start at zero for each sample, so one without a value doesn't spoil the next; working
    // gathers the bits of the whole block.
    uint32_t f = 0;
    const double e = rx::GetEnvelopeValue(lane, s, endBound, fallback, &f);
    working |= f & 0x60u;
    query->values[written++] =
        (f & 0x60u) ? fallback : MapAutomationValue(static_cast<float>(static_cast<int32_t>(std::trunc(e))), query->minimum, query->maximum);
  }
  query->written = written;
  if (written > 0) query->result = query->values[0];
  for (int32_t i = written; i < query->capacity; ++i) query->values[i] = fallback;
  if (written == 0) working |= 0x40u;
  query->flags = (query->flags & ~0x60u) | (working & 0x60u);
  return fallback;
}

RubberListEntry* AppendAutomationPoint(RubberBand* lane, int64_t position, float value, uint32_t flags,
                                       uint32_t word1, double word2, int64_t lowest) {
  if (!lane) return nullptr;
  // The lower bound counts only once the lane has points; an empty lane takes any position.
  if (!rx::ListIsEmpty(&lane->points) && position < lowest) return nullptr;
  RubberListEntry* p = rx::CreateRubberListEntry("AudioFXAutomation", __LINE__);
  if (!p) return nullptr;
  p->position = position;
  p->value = value;
  p->pointFlags = flags;
  p->clickMark = word1;
  p->relative = word2;
  rx::ListAddTail(&lane->points, reinterpret_cast<rx::ListNode*>(p), &lane->count, kListLock);
  lane->marked = p;  // the resume point
  return p;
}

// Counts the markers of the query's lane from position up to, but not including, position +
// length. For 1000 and 100, markers at 1000 and 1099 count and one at 1100 does not.
int CountClickMarkers(MarkerListEntry* first, int count, const TAFXAutomationQuery* query) {
  if (!query) return 0;
  const int64_t from = query->position, to = query->position + query->length;
  int n = 0;
  int i = 0;
  for (MarkerListEntry* m = first; m && i < count; m = ListNextAs(m), ++i) {
    // In these copies ml_End holds the lane id, not an end position.
    if (m->ml_End != static_cast<int64_t>(query->laneId)) continue;
    // Stopping here relies on ascending positions, the order in which CollectClickMarkers appends
    // them.
    if (m->ml_Position >= to) break;
    if (m->ml_Position >= from) ++n;
  }
  return n;
}

// ---------------------------------------------------------------------------
// Fill routines

bool StartFillAutomation(TAFXFillContext* context, double startOffset, double speedRatio, double thirdValue) {
  if (!context) return false;
  PrepareFillAutomationLists(context);
  context->startOffset = startOffset;
  context->restartRequest = 0;
  // CollectClickMarkers continues after the last marker held, so markers left from a later
  // position would keep out those of an earlier start.
  EmptyClickMarkers(context);
  context->speedRatio = speedRatio;
  context->thirdValue = thirdValue;
  return true;
}

// Acts only on a pending restart request and uses it up; otherwise the running fill keeps its
// offset and markers.
void SetFillAutomationPosition(TAFXFillContext* context, double startOffset) {
  if (!context || !context->restartRequest) return;
  PrepareFillAutomationLists(context);
  context->startOffset = startOffset;
  context->restartRequest = 0;
  EmptyClickMarkers(context);
}

// The window end is exclusive. Bounds of -1 stand for no object, and a block query at a position
// from 0 up then yields defaults throughout.
bool SetFillWindow(TAFXFillContext* context, rx::PlayListEntry* object, int64_t start, int32_t length) {
  if (!context) return false;
  context->windowStart = static_cast<double>(start);
  context->windowEnd = static_cast<double>(start + length);
  // The window counts source samples (the chain reads the source), so do
  // the object's bounds.
  context->objectSourceStart = object ? static_cast<double>(object->ple_SourceInSamples) : -1.0;
  context->objectSourceEnd = object ? static_cast<double>(object->ple_SourceOutSamples) : -1.0;
  return true;
}

// Copies into each context lane the points of the object's lane of the same number that lie in the
// window, plus the neighbour on either side, so that the envelope is defined up to both edges.
// With points at 200, 900, 1200, 1800 and 2500 and a window from 1000 to 1500, it passes on 900,
// 1200 and 1800. The result counts the attempts, including points that AppendAutomationPoint
// refuses.
int FeedObjectAutomation(TAFXFillContext* context, rx::PlayListEntry* object, int64_t start, int32_t length) {
  if (!context || !object || !context->automationListsReady) return 0;
  const int64_t end = start + length;
  // Source positions become relative to the start offset; a negative offset counts as 0.
  const auto offset = static_cast<int64_t>(std::trunc(std::max(context->startOffset, 0.0)));
  int calls = 0;
  for (auto* lane = ListFirstAs<RubberBand>(&context->lanes); lane; lane = ListNextAs(lane)) {
    if (lane->number < 0) continue;
    RubberBand* source = rx::FindAutomationLane(object, lane->number);
    if (!source) continue;
    // Neighbouring windows offer the same points again. If 1800 was the last one fed, the bound is
    // 1801, and 1200 and 1800 are refused the next time. It is fixed before the walk, so several
    // points at one position within a single pass are all kept.
    const int64_t lowest = lane->marked ? lane->marked->position + 1 : 0;
    RubberListEntry* previous = nullptr;
    bool inside = false;
    auto append = [&](RubberListEntry* p) {
      ++calls;
      AppendAutomationPoint(lane, p->position - offset, p->value, p->pointFlags, p->clickMark, p->relative, lowest);
    };
    for (auto* p = ListFirstAs<RubberListEntry>(&source->points); p; p = ListNextAs(p)) {
      if (p->position >= start && p->position < end) {
        if (previous && !inside) append(previous);
        append(p);
        inside = true;
      } else if (p->position >= end) {
        // A window that contains no point still gets the points around it.
        if (previous && !inside) append(previous);
        append(p);
        break;
      }
      if (p->position >= 0) previous = p;
    }
  }
  return calls;
}

// Copies the project's click markers in and around the window, and only while lane 0 holds the
// marker claim. It returns the number added.
int CollectClickMarkers(TAFXFillContext* context, rx::ProjektInfo* project, int64_t start, int32_t length) {
  if (!context || !project) return 0;
  if (context->markerLaneId != 0) return 0;
  PrepareFillAutomationLists(context);
  // Half a second on each side, 22050 samples at a rate of 44100. The range is then cut to the
  // project, and both of its ends are inclusive.
  const auto margin = static_cast<int32_t>(std::trunc(project->pi_Rate * 0.5));
  context->marginBefore = context->marginAfter = margin;
  const int64_t from = std::max<int64_t>(start - margin, 0);
  const int64_t to = std::min<int64_t>(start + length + margin, project->pi_Length);
  const MarkerListEntry* remembered = ListLastAs<MarkerListEntry>(&context->clickMarkers);
  int64_t after = remembered ? remembered->ml_Position : 0;
  // Kept apart from the position, since otherwise a first marker at position 0 would look as if it
  // had been copied already.
  bool haveRemembered = remembered != nullptr;
  int added = 0;
  if (!project->pi_Markers[0].first) return 0;
  for (auto* m = ListFirstAs<MarkerListEntry>(&project->pi_Markers[0]); m; m = ListNextAs(m)) {
    if (m->ml_Position < from || m->ml_Position > to) continue;
    if (haveRemembered && m->ml_Position <= after) continue;
    if (!m->ml_Name || std::strcmp(m->ml_Name, kClickMarkerName) != 0) continue;
    MarkerListEntry* copy = rx::CreateMarkerListEntry();
    if (!copy) continue;
    copy->ml_Kind = rx::kEntryMarker;
    copy->ml_Position = m->ml_Position;
    // This is the lane id that CountClickMarkers compares with; lane 0 is the one collected for.
    copy->ml_End = 0;
    rx::SetMarkerName(copy, kClickMarkerName);
    rx::ListAddTail(&context->clickMarkers, reinterpret_cast<rx::ListNode*>(copy), &context->clickMarkerCount,
                    kListLock);
    after = m->ml_Position;
    haveRemembered = true;
    ++added;
  }
  return added;
}

// ---------------------------------------------------------------------------
// Effect side

int CAudioEffect::EnableAutomation(int32_t laneId, int kind, bool on) {
  TAFXFillContext* c = fillContext_;
  if (!c || (kind != 0 && kind != 1)) return -1;
  PrepareFillAutomationLists(c);
  if (kind == 1) {
    const int32_t before = c->markerLaneId;
    if (on) {
      // The first lane to claim the markers keeps them. A later one gets the holder's id back,
      // which EnableSourceAutomation reads as a refusal.
      if (c->markerLaneId == -1) {
        c->markerLaneId = laneId;
        c->restartRequest = 1;
      }
    } else {
      c->markerLaneId = -1;
    }
    c->windowStart = c->windowEnd = -1.0;
    // Markers gathered under another claim are dropped; if the claim is unchanged they stay and
    // the cursor moves to the last one.
    if (c->clickMarkerCount > 0 && before != c->markerLaneId) EmptyClickMarkers(c);
    if (c->clickMarkerCount > 0) c->markerCursor = ListLastAs<MarkerListEntry>(&c->clickMarkers);
    return c->markerLaneId;
  }
  RubberBand* lane = FindContextLane(c, laneId);
  int result;
  if (on) {
    if (lane) {
      lane->marked = ListLastAs<RubberListEntry>(&lane->points);
      result = laneId;
    } else {
      lane = MakeLane(c);
      if (!lane) {
        result = -1;
      } else {
        // The lane is completed before it joins the list, since a new or reused record has no
        // usable point list yet.
        rx::ListInit(&lane->points, &lane->count);
        lane->number = laneId;
        rx::ListAddTail(&c->lanes, reinterpret_cast<rx::ListNode*>(lane), &c->laneCount, kListLock);
        c->restartRequest = 1;
        result = laneId;
      }
    }
  } else if (!lane) {
    result = -1;
  } else if (rx::ListIsEmpty(&lane->points)) {
    rx::ListRemove(reinterpret_cast<rx::ListNode*>(lane), &c->laneCount, kListLock);
    DropLane(c, lane);
    result = -1;
  } else {
    lane->marked = ListLastAs<RubberListEntry>(&lane->points);
    result = laneId;
  }
  c->windowStart = c->windowEnd = -1.0;
  return result;
}

const TAFXSourceDesc* CAudioEffect::CurrentFillSource() const {
  return (fillContext_ && fillContext_->source) ? fillContext_->source : fillSource_;
}

// Finds the chain effect whose source is of the wanted kind. Kinds 0, 3 and 4 are matched on this
// effect itself; kind 5 carries a pair of effect pointers, and the search goes on in the first.
CAudioEffect* CAudioEffect::FindEffectBySourceKind(int sourceKind) {
  const TAFXSourceDesc* source = CurrentFillSource();
  if (!source) return nullptr;
  if (source->kind == 0 || source->kind == 3 || source->kind == 4)
    return (source->kind == sourceKind && GetEffectClass() == AFX_CLASS_CHAIN) ? this : nullptr;
  if (source->kind == 5 && source->data && source->dataLength >= static_cast<int32_t>(2 * sizeof(void*))) {
    auto* const* pair = static_cast<CAudioEffect* const*>(source->data);
    // The comparison with this stops a source that names its own effect from recursing without
    // end.
    return pair[0] && pair[0] != this ? pair[0]->FindEffectBySourceKind(sourceKind) : nullptr;
  }
  return nullptr;
}

// A negative laneId switches the lanes of all this effect's parameters that have flag 0x2 and an
// automation index. The lanes themselves are made in the member found, and one success is enough
// for true.
bool CAudioEffect::EnableSourceAutomation(int32_t laneId, int kind, int sourceKind, bool on) {
  CAudioEffect* member = FindEffectBySourceKind(sourceKind);
  if (!member) return false;
  if (laneId >= 0) return member->EnableAutomation(laneId, kind, on) == laneId;
  bool any = false;
  for (CAudioParameter* p : params_) {
    if (!(p->GetFlags() & 0x2) || p->GetAutomationIndex() < 0) continue;
    if (member->EnableAutomation(p->GetAutomationIndex(), kind, on) == p->GetAutomationIndex()) any = true;
  }
  return any;
}

void CAudioEffect::RequestAutomationRestart() {
  if (fillContext_) fillContext_->restartRequest = 1;
}

// Returns 0 when the query is refused or no member matches, so 0 can't be told from a real value
// or an empty count.
float CAudioEffect::GetAutomatedValue(TAFXAutomationQuery* query) {
  if (!query || query->laneId < 0) return 0.0f;
  CAudioEffect* member = FindEffectBySourceKind(query->sourceKind);
  if (!member) return 0.0f;
  if (query->kind == 0) return member->GetAutomationLaneValue(query);
  if (query->kind == 1) return static_cast<float>(member->CountQueryClickMarkers(query));
  return 0.0f;
}

float CAudioEffect::GetAutomationLaneValue(TAFXAutomationQuery* query) {
  if (!query || query->kind != 0 || query->laneId < 0 || !fillContext_) return 0.0f;
  RubberBand* lane = FindContextLane(fillContext_, query->laneId);
  // A lane that isn't enabled yields the query's default here, not 0. The object's source end is
  // the exclusive limit for the evaluation.
  return EvaluateAutomationLane(lane, query, static_cast<int64_t>(std::trunc(fillContext_->objectSourceEnd)));
}

int CAudioEffect::CountQueryClickMarkers(TAFXAutomationQuery* query) {
  TAFXFillContext* c = fillContext_;
  if (!query || !c || query->kind != 1 || query->laneId < 0 || query->laneId != c->markerLaneId) return 0;
  if (!c->automationListsReady || c->clickMarkerCount < 1) return 0;
  return CountClickMarkers(ListFirstAs<MarkerListEntry>(&c->clickMarkers), c->clickMarkerCount, query);
}
