#include "effects/services/object_fx.h"

#include "effects/chains/chain_core.h"
#include "effects/framework/audio_effect.h"
#include "engine/core/memory.h"
#include "engine/core/records.h"

namespace rx {

namespace {
constexpr uint32_t kObjectAppliedDestructively = 0x4000000;
}

void DeleteObjectAudioFX(PlayListEntry* object) {
  if (object == nullptr || object->ple_Effects == nullptr) return;
  for (int32_t i = 0; i < object->ple_EffectCount; ++i) {
    if (object->ple_Effects[i] != nullptr) object->ple_Effects[i]->Release();
    object->ple_Effects[i] = nullptr;
  }
  MyGlobalFreeMemPtr(object->ple_Effects,
                     static_cast<int64_t>(sizeof(::CAudioEffect*)) * object->ple_EffectCount,
                     mem::kEffectFramework);
  object->ple_Effects = nullptr;
  object->ple_EffectCount = 0;
}

int32_t CountObjectChainMembers(PlayListEntry* object) {
  if (object == nullptr) return -1;
  if (object->ple_Effects == nullptr) return 0;
  int32_t members = 0;
  for (int32_t i = 0; i < object->ple_EffectCount; ++i) {
    ::CAudioEffect* entry = object->ple_Effects[i];
    if (entry == nullptr) continue;
    if (entry->GetEffectClass() == AFX_CLASS_CHAIN) {
      auto* chain = static_cast<::CAudioEffChain*>(entry);
      // Only an idle tempo/pitch container and the converter that served it
      // go here; whatever else the user put into the chain stays.
      chain->RemoveIdleEffects(1);
      members += chain->GetMemberCount();
    } else {
      // An effect held directly (or a compound) is itself something the
      // object plays through; releasing it would lose the user's setting.
      ++members;
    }
  }
  return members;
}

bool CleanObjectAudioEffects(PlayListEntry* object, int deleteEmpty) {
  if (object == nullptr || (object->ple_State & kObjectAppliedDestructively)) return false;
  if (object->ple_Effects == nullptr) return false;
  if (CountObjectChainMembers(object) != 0 || !deleteEmpty) return false;
  DeleteObjectAudioFX(object);
  return true;
}

}  // namespace rx
