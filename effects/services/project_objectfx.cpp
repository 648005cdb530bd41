#include "effects/services/project_objectfx.h"

#include "effects/framework/audio_effect.h"
#include "engine/core/memory.h"
#include "engine/core/records.h"

namespace rx {

::CAudioEffect** CopyEffectChainArray(::CAudioEffect* const* chains, int32_t count, bool* ok,
                                      uint32_t duplicateFlags) {
  if (ok != nullptr) *ok = true;
  if (chains == nullptr || count <= 0) return nullptr;
  auto** copy = static_cast<::CAudioEffect**>(MyGlobalAllocMemPtr(
      static_cast<int64_t>(sizeof(::CAudioEffect*)) * count, mem::kEffectFramework));
  if (copy == nullptr) {
    if (ok != nullptr) *ok = false;
    return nullptr;
  }
  for (int32_t i = 0; i < count; ++i) copy[i] = nullptr;
  for (int32_t i = 0; i < count; ++i) {
    ::CAudioEffect* chain = chains[i];
    if (chain == nullptr) continue;
    // A snapshot must keep the chain as it was, so a full copy comes first;
    // a chain that cannot be copied (not opened) is shared by reference,
    // which keeps both holders valid until each lets go of it.
    ::CAudioEffect* dup = (duplicateFlags & 0x4) != 0 ? chain->Duplicate(0x4) : nullptr;
    copy[i] = dup != nullptr ? dup : chain->Duplicate(0);
    if (copy[i] == nullptr) {
      // A holder with one chain missing would play without that effect:
      // the copy fails as a whole.
      int32_t made = count;
      ReleaseEffectChainArray(copy, made);
      if (ok != nullptr) *ok = false;
      return nullptr;
    }
  }
  return copy;
}

void ReleaseEffectChainArray(::CAudioEffect**& chains, int32_t& count) {
  if (chains != nullptr) {
    for (int32_t i = 0; i < count; ++i) {
      if (chains[i] != nullptr) chains[i]->Release();
      chains[i] = nullptr;
    }
    MyGlobalFreeMemPtr(chains, static_cast<int64_t>(sizeof(::CAudioEffect*)) * count,
                       mem::kEffectFramework);
  }
  chains = nullptr;
  count = 0;
}

int CopyObjectAudioFX(const PlayListEntry* from, PlayListEntry* to) {
  if (to == nullptr) return 0;
  to->ple_Effects = nullptr;
  to->ple_EffectCount = 0;
  if (from == nullptr) return 1;
  bool ok = true;
  to->ple_Effects = CopyEffectChainArray(from->ple_Effects, from->ple_EffectCount, &ok);
  if (to->ple_Effects != nullptr) to->ple_EffectCount = from->ple_EffectCount;
  return ok ? 1 : 0;
}

}  // namespace rx
