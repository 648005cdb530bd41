/*
 * Carries old master settings over into the parameters of a chain's members. The members are
 * looked up while the chain is locked; each one found is then filled by parameter id and, as the
 * last step, switched on or bypassed from a bit of the old flag word. A lookup that gives null
 * skips just that member's block.
 */
#include "engine/projectfile/old_master_settings.h"

#include "effects/framework/audio_effect.h"
#include "effects/framework/audio_parameter.h"

namespace rx::projectfile {

namespace {

void Set(CAudioEffect* e, int32_t id, float value) { e->SetParameterValueById(id, value, true, false); }

void Switch(CAudioEffect* e, bool on) {
  if (on) e->SetOn(true);
  else e->SetBypass(true);
}

}  // namespace

bool ConvertOldMasterSettings(CAudioEffect* chain, const OldMasterSettings& o) {
  if (!chain) return false;
  chain->LockMembers();
  CAudioEffect* dehisser = chain->FindEffect(201, 8);
  CAudioEffect* filter = chain->FindEffect(362, 8);
  CAudioEffect* enhancer = chain->FindEffect(235, 8);
  chain->UnlockMembers();

  if (dehisser) {
    Set(dehisser, 0, static_cast<float>(o.dehiss1));
    Set(dehisser, 1, static_cast<float>(o.dehiss2));
    Set(dehisser, 20, 1.0f);
    Set(dehisser, 21, 1.0f);
    Set(dehisser, 22, 2.0f);
    Set(dehisser, 23, 2.0f);
    Set(dehisser, 17, 0.0f);
    Set(dehisser, 15, o.dehissMode == 1 ? 1.0f : 2.0f);
    Set(dehisser, 18, 713.0f);
    // With either value 0, or dehissOff at 1, the member is neither switched on nor bypassed here
    // and keeps its state.
    if (o.dehiss1 != 0 && o.dehiss2 != 0 && o.dehissOff != 1) Switch(dehisser, (o.flags & (1u << 18)) != 0);
  }
  if (filter) {
    Set(filter, 20, 1.0f);
    Set(filter, 21, 1.0f);
    Set(filter, 22, 2.0f);
    Set(filter, 23, 2.0f);
    Set(filter, 17, 0.0f);
    switch (o.filterMode) {
      case 1: Set(filter, 19, 1.0f), Set(filter, 16, 1.0f); break;
      case 2: Set(filter, 19, 69.0f), Set(filter, 16, 1.0f); break;
      case 3: Set(filter, 19, 26.0f), Set(filter, 16, 1000.0f); break;
      // Other modes leave parameters 19 and 16 as they were.
      default: break;
    }
    Set(filter, 7, static_cast<float>(o.filter1));
    Set(filter, 9, o.filter2);
    bool curveUsed = false;
    if (CAudioParameterBuffer* b = filter->GetParameterBuffer(10)) {
      // All 1024 floats (4096 bytes) must fit; with a smaller buffer nothing is written and
      // curveUsed stays false.
      if (b->Size() >= static_cast<int32_t>(sizeof(float) * o.filterCurve.size())) {
        b->Write(o.filterCurve.data(), static_cast<int32_t>(sizeof(float) * o.filterCurve.size()), 0, 1, false,
                 false);
        // 1.0 is the neutral point, so a curve of zeros counts as used.
        for (float v : o.filterCurve) curveUsed = curveUsed || v != 1.0f;
      }
      b->Release();
    }
    // The filter was on in the old file when it had a setting or a curve.
    if ((o.filter1 != 0 || curveUsed) && o.filterOff != 1) Switch(filter, (o.flags & (1u << 18)) != 0);
  }
  if (enhancer) {
    const auto& e = o.enhancer;
    // Indexed by position in e: e[0] goes to parameter 3, e[4] to 7, e[10] to 12.
    static const int32_t kIds[] = {3, 1, 2, 6, 7, 10, 11, 9, 4, 5, 12};
    for (int i = 0; i < 11; ++i) Set(enhancer, kIds[i], e[i]);
    Set(enhancer, 13, e[4] != 0.0f ? e[11] : e[13]);
    Set(enhancer, 14, e[12]);
    Set(enhancer, 15, e[14]);
    Set(enhancer, 16, e[15]);
    Set(enhancer, 17, e[16]);
    Set(enhancer, 19, 1.0f);
    // Unlike the other two, this switch has no further condition: a clear bit 19 bypasses.
    Switch(enhancer, (o.flags & (1u << 19)) != 0);
  }
  return true;
}

}  // namespace rx::projectfile
