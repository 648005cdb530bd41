#include "effects/services/project_objectfx.h"

#include "effects/framework/audio_effect.h"
#include "effects/services/object_fx.h"
#include "engine/core/memory.h"
#include "engine/core/records.h"

namespace rx {

int CopyObjectAudioFX(const PlayListEntry* from, PlayListEntry* to) {
  if (to == nullptr) return 0;
  to->ple_Effects = nullptr;
  to->ple_EffectCount = 0;
  if (from == nullptr || from->ple_Effects == nullptr || from->ple_EffectCount <= 0) return 1;
  const int32_t count = from->ple_EffectCount;
  auto** chains = static_cast<::CAudioEffect**>(MyGlobalAllocMemPtr(
      static_cast<int64_t>(sizeof(::CAudioEffect*)) * count, mem::kEffectFramework));
  if (chains == nullptr) return 0;
  for (int32_t i = 0; i < count; ++i) {
    ::CAudioEffect* chain = from->ple_Effects[i];
    chains[i] = nullptr;
    if (chain == nullptr) continue;
    // A snapshot must keep the chain as it was, so a full copy comes first;
    // a chain that cannot be copied (not opened) is shared by reference,
    // which keeps both objects valid until each lets go of it.
    ::CAudioEffect* copy = chain->Duplicate(0x4);
    chains[i] = copy != nullptr ? copy : chain->Duplicate(0);
  }
  to->ple_Effects = chains;
  to->ple_EffectCount = count;
  return 1;
}

}  // namespace rx
