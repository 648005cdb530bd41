/*
 * Appends named markers to marker lists, finds the end markers in them, counts beat markers and
 * carries a project's markers over into an effect. CopyMarkersToEffect works through
 * AddEffectMarker, which prepares the context's list and calls AddFillMarker; that takes a record
 * of the context when it has markerRecords and otherwise falls back to AddMarkerToList. The walks
 * over a project's lists stop at the first entry past their range, so they depend on those lists
 * staying sorted by start.
 */
#include "effects/beats/fill_markers.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "effects/beats/beat_markers.h"
#include "effects/framework/fill_context.h"
#include "effects/tempo/fill_engine.h"
#include "engine/core/lists.h"
#include "engine/core/locks.h"
#include "engine/core/pools.h"
#include "engine/core/records.h"

namespace {
// Zero is a real position here, so the test is >= 0. kMarkerNameTravels sets only the flag and
// leaves ml_End alone; kMarkerKeepSecond and other negative values change nothing.
void SetSecondValue(rx::MarkerListEntry* marker, int64_t secondValue) {
  if (secondValue >= 0)
    marker->ml_End = secondValue;
  else if (secondValue == kMarkerNameTravels)
    marker->ml_Flags |= kMarkerFlagNameTravels;
}
}  // namespace

rx::MarkerListEntry* AddMarkerToList(rx::CountedList* holder, int64_t position, const char* name,
                                     int64_t secondValue) {
  if (!holder) return nullptr;
  rx::MarkerListEntry* marker = rx::CreateMarkerListEntry();
  if (!marker) return nullptr;
  marker->ml_Position = position;
  rx::ListAddTail(&holder->list, reinterpret_cast<rx::ListNode*>(marker), &holder->count, rx::kListIndexLists);
  rx::SetMarkerName(marker, (name && *name) ? name : "Beat");
  SetSecondValue(marker, secondValue);
  return marker;
}

rx::MarkerListEntry* AddFillMarker(TAFXFillContext* context, int64_t position, const char* name,
                                   int64_t secondValue) {
  if (!context) return nullptr;
  if (!context->markerRecords) return AddMarkerToList(&context->markers, position, name, secondValue);
  rx::MarkerListEntry* marker = NewFillMarkerRecord(context, (name && *name) ? name : "Beat",
                                                    secondValue == kMarkerNameTravels ? kMarkerFlagNameTravels : 0);
  if (!marker) return nullptr;
  marker->ml_Position = position;
  SetSecondValue(marker, secondValue);
  // The list is the context's own: its owner's thread alone touches it.
  rx::ListAddTail(&context->markers.list, reinterpret_cast<rx::ListNode*>(marker), &context->markers.count, -1);
  return marker;
}

bool FindDataAndLoopEnd(const TAFXFillContext* context, int64_t* dataEnd, int64_t* loopEnd, int64_t* target) {
  if (dataEnd) *dataEnd = -1;
  if (loopEnd) *loopEnd = -1;
  if (target) *target = -1;
  if (!context || !context->markerListReady) return false;
  bool foundData = false, foundLoop = false;
  // The target is read from the same marker as the data end, so asking for either one keeps the
  // search for "Data end" going.
  const bool wantData = dataEnd != nullptr || target != nullptr;
  for (auto* m = rx::ListFirstAs<rx::MarkerListEntry>(&context->markers.list); m; m = rx::ListNextAs(m)) {
    if (!m->ml_Name) continue;
    if (!foundData && std::strcmp(m->ml_Name, "Data end") == 0) {
      if (dataEnd) *dataEnd = m->ml_Position;
      // A second position of 0 or less counts as no target and leaves the -1 set above.
      if (target && m->ml_End > 0) *target = m->ml_End;
      foundData = true;
    } else if (loopEnd && !foundLoop && std::strcmp(m->ml_Name, "Loop end") == 0) {
      *loopEnd = m->ml_Position;
      foundLoop = true;
    }
    // Stops as soon as nothing wanted is outstanding. The first marker of each name wins; later
    // ones with the same name are ignored.
    if ((foundData || !wantData) && (foundLoop || !loopEnd)) break;
  }
  return foundData || foundLoop;
}

void SetTempoEngineDataEnd(TAFXFillContext* context, int64_t position, float factor) {
  // The -1 that FindDataAndLoopEnd gives for a missing marker is refused here, so its result can
  // be handed on unchecked. Negative factors pass, since only the magnitude is tested.
  if (!context || !context->tempoEngine || position < 0 || std::fabs(factor) < 1e-6f) return;
  context->tempoEngine->endPosition = position;
  context->tempoEngine->endFactor = factor;
}

namespace {

bool IsBeatName(const char* name) { return name != nullptr && strcasecmp(name, "Beat") == 0; }

}  // namespace

int CountBeatMarkersInRange(const rx::ProjektInfo* project, int kind, int64_t from, int64_t to) {
  if (!project || kind < 0 || kind > 2) return 0;
  // The negative case has to come first, or it would be widened to the project's end. From 100, a
  // `to` of -1 counts only markers at 100, while a `to` of 50 counts from 100 to pi_Length.
  if (to < 0 && to <= from) to = from;
  else if (to <= from) to = project->pi_Length;
  const rx::ListHeader* list = &project->pi_Markers[kind == 1 ? 1 : 0];
  int n = 0;
  for (auto* m = rx::ListFirstAs<rx::MarkerListEntry>(list); m; m = rx::ListNextAs(m)) {
    if (!IsBeatName(m->ml_Name)) continue;
    if (m->ml_Position > to) break;  // the list is sorted by start
    if (m->ml_Position >= from) ++n;
  }
  return n;
}

rx::MarkerListEntry* AddEffectMarker(TAFXFillContext* context, int64_t position, const char* name, int64_t end) {
  if (!context) return nullptr;
  // Appending needs an initialised list, so this comes before the marker is added.
  PrepareFillMarkerList(context);
  rx::MarkerListEntry* m = AddFillMarker(context, position, name, end);
  if (!m) return nullptr;
  // Settles the end for every case, over what AddFillMarker left: -1 becomes the marker's own
  // position, and kMarkerNameTravels is stored as the end itself besides setting the flag.
  m->ml_End = end >= 0 || end == kMarkerNameTravels ? end : position;
  return m;
}

namespace {

// Which entries of the project's lists a selector carries into an effect.
// The mix asks once with each of 4, 1 and 2: the beat selector takes the
// marker list, 1 the grid entries that start a bar and 2 every other grid
// entry, so each grid entry reaches the effect once.
bool Carries(const rx::MarkerListEntry* m, int selector) {
  // Bit 0x4 wins over the other two, matching the choice of list in CopyMarkersToEffect. Without
  // it, 0x1 and 0x2 together carry the whole grid list.
  if ((selector & 0x4) != 0) return true;
  const bool bar = (GetGridMarkerKind(m) & 0x1) != 0;
  return ((selector & 0x1) != 0 && bar) || ((selector & 0x2) != 0 && !bar);
}

}  // namespace

int CopyMarkersToEffect(TAFXFillContext* context, rx::ProjektInfo* project, int64_t position, int64_t count,
                        int64_t outPosition, int selector) {
  if (!context || !project || count <= 0) return 0;
  const rx::ListHeader* list = &project->pi_Markers[(selector & 0x4) != 0 ? 0 : 1];
  // The end is exclusive, so a marker on the border of two adjoining blocks is copied with the
  // second one only. With position 1000, count 512 and outPosition 0, a marker at 1200 lands at
  // 200 and one at 1512 is left for the next block.
  const int64_t end = position + count;
  int copied = 0;
  for (auto* m = rx::ListFirstAs<rx::MarkerListEntry>(list); m; m = rx::ListNextAs(m)) {
    if (m->ml_Position >= end) break;  // the list is sorted by start
    if (m->ml_Position < position || !Carries(m, selector)) continue;
    // Done on the project's own entry before its type bits are copied below, so that the copy
    // carries the beat bit too.
    MarkIfBeatMarker(m);
    char name[128] = "";
    if (m->ml_Name) std::snprintf(name, sizeof name, "%s", m->ml_Name);
    rx::MarkerListEntry* copy = AddEffectMarker(context, outPosition + (m->ml_Position - position), name, -1);
    // A marker that gets no record is skipped and not counted; the walk goes on with the next.
    if (!copy) continue;
    copy->ml_TypeBits = m->ml_TypeBits;
    ++copied;
  }
  return copied;
}
