#include "effects/services/cached_chains.h"

#include "effects/chains/effect_chain.h"
#include "effects/framework/control_scales.h"

namespace rx::effects {

namespace {

struct Slot {
  int key = 0;
  CAudioEffect* chain = nullptr;
};

Slot g_slots[kCachedChainSlots];

Slot* Find(int key) {
  for (Slot& s : g_slots)
    if (s.chain && s.key == key) return &s;
  return nullptr;
}

CAudioEffect* Make(int sampleRate, int idCount, const int32_t* ids) {
  TAFXStreamInfo stream;
  stream.sampleRate = sampleRate > 0 ? sampleRate : 44100;
  const AudioEffectId compound = idCount == 1 && ids ? GetCompoundIdOfMember(ids[0]) : 3;
  if (compound == 3) return CreateAudioEffectChain(ids, idCount, &stream);
  // The member alone is a facade of its compound: the compound goes into
  // the chain and the member asked for is the one that is on.
  const int32_t made[1] = {compound};
  CAudioEffChain* chain = CreateAudioEffectChain(made, 1, &stream);
  CAudioEffect* member = chain ? chain->FindEffect(ids[0], 0) : nullptr;
  if (!member) {
    if (chain) chain->Release();
    return nullptr;
  }
  member->SetOn(true);
  return chain;
}

}  // namespace

CAudioEffect* GetCachedEffectChain(int key, bool create, int sampleRate, int idCount, const int32_t* ids) {
  if (Slot* s = Find(key)) return s->chain;
  if (!create || idCount <= 0 || !ids) return nullptr;
  Slot* free = nullptr;
  for (Slot& s : g_slots)
    if (!s.chain) {
      free = &s;
      break;
    }
  if (!free) return nullptr;
  CAudioEffect* chain = Make(sampleRate, idCount, ids);
  if (!chain) return nullptr;
  *free = {key, chain};
  return chain;
}

void ReleaseCachedEffectChain(int key) {
  if (Slot* s = Find(key)) {
    CAudioEffect* chain = s->chain;
    *s = {};
    chain->Release();
  }
}

void ReleaseAllCachedEffectChains() {
  for (Slot& s : g_slots)
    if (s.chain) ReleaseCachedEffectChain(s.key);
}

}  // namespace rx::effects
