#include "engine/mixing/dynamics_edit.h"

#include "engine/core/locks.h"
#include "engine/core/play_lock_within.h"

bool PutDynamicsState(DynamicsState* slot, DynamicsState* second, const DynamicsState& values, int32_t rate) {
  if (slot == nullptr) return false;
  const DynamicsEnvironment env = CurrentDynamicsEnvironment();
  DynamicsState next = *slot;
  next.Attack = values.Attack;
  next.Release = values.Release;
  next.Threshold = values.Threshold;
  next.Ratio = values.Ratio;
  next.Gate = values.Gate;
  next.Type = values.Type;
  next.Gain = values.Gain;
  next.Distortion = values.Distortion;
  next.DistDB = values.DistDB;
  // The table is rebuilt only when the distortion changed, and then as a
  // new table: the one the mix reads stays whole until the exchange.
  const bool newTable = next.Distortion != 0 && (next.Distortion != slot->Distortion ||
                                                  next.DistDB != slot->DistDB || slot->distortionTable == nullptr);
  if (newTable) {
    next.distortionTable = nullptr;
  } else {
    next.Distortion = 0;  // the set-up leaves the held table alone
  }
  SetupDynamicsState(&next, 0, rate, 0);
  next.Distortion = values.Distortion;
  if (newTable && next.distortionTable == nullptr) {
    // No memory for a new table: the slot keeps the distortion it has.
    next.Distortion = slot->Distortion;
    next.DistDB = slot->DistDB;
    next.distortionTable = slot->distortionTable;
  }
  void* oldTable = slot->distortionTable;
  void* oldSecond = second != nullptr ? second->distortionTable : nullptr;
  const bool shareSecond = second != nullptr && next.distortionTable != nullptr && oldSecond != next.distortionTable;
  if (shareSecond && env.addDistortionCurveRef != nullptr) env.addDistortionCurveRef(next.distortionTable);
  auto release = [&env](void* table) {
    if (table != nullptr && env.buildDistortionCurve != nullptr) (void)env.buildDistortionCurve(0, 0, table);
  };
  {
    // A plug-in hung in its processing keeps the lock for good: the slot
    // then keeps the values it had, and what was made for it goes.
    const rx::PlayLockWithin lock(rx::kPlugInWaitMs);
    if (!lock.Held()) {
      if (shareSecond) release(next.distortionTable);
      if (next.distortionTable != oldTable) release(next.distortionTable);
      rx::TellPlugInsDoNotAnswer("the dynamics are left as they were");
      return false;
    }
    *slot = next;
    if (second != nullptr) *second = next;
  }
  if (oldTable != next.distortionTable) release(oldTable);
  if (second != nullptr && oldSecond != next.distortionTable) release(oldSecond);
  return true;
}
