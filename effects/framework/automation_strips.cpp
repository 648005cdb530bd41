/*
 * Takes each lane off the list head before freeing its points and then its record, so the list
 * never links to a freed lane.
 */
#include "effects/framework/automation_strips.h"

#include "engine/core/locks.h"
#include "engine/core/memory.h"
#include "engine/core/pools.h"
#include "engine/core/records.h"

namespace rx {

void FreeObjectEnvelopes(PlayListEntry* object) {
  if (object == nullptr || object->ple_Envelopes.first == nullptr) return;
  while (ListNode* n = ListRemHeadLocked(&object->ple_Envelopes, &object->ple_EnvelopeCount,
                                         kListIndexLists)) {
    auto* lane = reinterpret_cast<RubberBand*>(n);
    // Needs the lane still intact, so it comes before the record is freed.
    FreeEnvelopePoints(lane);
    FreeRecord(lane, mem::kEffectRecord);
  }
}

}  // namespace rx
