#include "effects/beats/fill_markers.h"

#include <cmath>
#include <cstring>
#include <strings.h>

#include "effects/framework/fill_context.h"
#include "effects/tempo/fill_engine.h"
#include "engine/core/lists.h"
#include "engine/core/locks.h"
#include "engine/core/pools.h"
#include "engine/core/records.h"

namespace {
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

bool FindDataEndMarker(const TAFXFillContext* context, int64_t* dataEnd, int64_t* loopEnd, int64_t* target) {
  if (dataEnd) *dataEnd = -1;
  if (loopEnd) *loopEnd = -1;
  if (target) *target = -1;
  if (!context || !context->markerListReady) return false;
  bool found = false;
  for (auto* m = rx::ListFirstAs<rx::MarkerListEntry>(&context->markers.list); m; m = rx::ListNextAs(m)) {
    if (!m->ml_Name) continue;
    if (dataEnd && *dataEnd < 0 && std::strcmp(m->ml_Name, "Data end") == 0) {
      *dataEnd = m->ml_Position;
      if (target && m->ml_End > 0) *target = m->ml_End;
      found = true;
    } else if (loopEnd && *loopEnd < 0 && std::strcmp(m->ml_Name, "Loop end") == 0) {
      *loopEnd = m->ml_Position;
      found = true;
    }
  }
  return found;
}

void SetTempoEngineEnd(TAFXFillContext* context, int64_t position, float factor) {
  if (!context || !context->tempoEngine || position < 0 || std::fabs(factor) < 1e-6f) return;
  context->tempoEngine->endPosition = position;
  context->tempoEngine->endFactor = factor;
}

namespace {

bool IsBeatName(const char* name) { return name != nullptr && strcasecmp(name, "Beat") == 0; }

}  // namespace

int CountBeatMarkersInRange(const rx::ProjektInfo* project, int kind, int64_t from, int64_t to) {
  if (!project) return 0;
  if (to < 0) to = from;
  else if (to <= from) to = project->pi_Length;
  const rx::ListHeader* list = &project->pi_Markers[kind == 1 ? 1 : 0];
  int n = 0;
  for (auto* m = rx::ListFirstAs<rx::MarkerListEntry>(list); m; m = rx::ListNextAs(m)) {
    if (m->ml_Position >= from && m->ml_Position <= to && IsBeatName(m->ml_Name)) ++n;
  }
  return n;
}

rx::MarkerListEntry* AddStreamMarker(TAFXFillContext* context, int64_t position, const char* name, int64_t end) {
  if (!context) return nullptr;
  PrepareFillMarkerList(context);
  rx::MarkerListEntry* m = AddFillMarker(context, position, name, end);
  if (!m) return nullptr;
  m->ml_End = end >= 0 || end == kMarkerNameTravels ? end : position;
  return m;
}

int CopyProjectMarkers(TAFXFillContext* context, const rx::ProjektInfo* project, int64_t position, int64_t count,
                       int64_t outPosition, int kind) {
  if (!context || !project || count <= 0) return 0;
  const rx::ListHeader* list = &project->pi_Markers[(kind & 0x4) != 0 ? 0 : 1];
  const int64_t end = position + count;
  int copied = 0;
  for (auto* m = rx::ListFirstAs<rx::MarkerListEntry>(list); m; m = rx::ListNextAs(m)) {
    if (m->ml_Position >= end) break;  // the list is sorted by start
    if (m->ml_Position < position) continue;
    rx::MarkerListEntry* copy = AddStreamMarker(context, outPosition + (m->ml_Position - position), m->ml_Name, -1);
    if (!copy) continue;
    copy->ml_TypeBits = m->ml_TypeBits | (IsBeatName(m->ml_Name) ? kMarkerTypeBeat : 0);
    ++copied;
  }
  return copied;
}
