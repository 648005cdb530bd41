#include "effects/beats/fill_markers.h"

#include <cmath>
#include <cstring>

#include "effects/framework/fill_context.h"
#include "effects/tempo/fill_engine.h"
#include "engine/core/lists.h"
#include "engine/core/locks.h"
#include "engine/core/pools.h"
#include "engine/core/records.h"

rx::MarkerListEntry* AddMarkerToList(rx::CountedList* holder, int64_t position, const char* name,
                                     int64_t secondValue) {
  if (!holder) return nullptr;
  rx::MarkerListEntry* marker = rx::CreateMarkerListEntry();
  if (!marker) return nullptr;
  marker->ml_Position = position;
  rx::ListAddTail(&holder->list, reinterpret_cast<rx::ListNode*>(marker), &holder->count, rx::kListIndexLists);
  rx::SetMarkerName(marker, (name && *name) ? name : "Beat");
  if (secondValue >= 0)
    marker->ml_End = secondValue;
  else if (secondValue == kMarkerNameTravels)
    marker->ml_Flags |= kMarkerFlagNameTravels;
  return marker;
}

bool FindFillEndMarkers(const TAFXFillContext* context, int64_t* dataEnd, int64_t* loopEnd, int64_t* target) {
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
