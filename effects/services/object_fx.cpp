#include "effects/services/object_fx.h"

#include "effects/framework/audio_effect.h"
#include "engine/core/memory.h"
#include "engine/core/records.h"

namespace rx {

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

}  // namespace rx
