#include "effects/services/projfile_effects.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <vector>

#include "effects/chains/chain_core.h"
#include "effects/framework/audio_parameter.h"
#include "effects/framework/control_scales.h"
#include "effects/framework/effect_factory.h"
#include "effects/stored/stored_chains.h"

namespace rx::effects {

namespace {

constexpr int32_t kCurrentDataVersion = 192009001;

const std::vector<int32_t> kMasterList(std::begin(kMasterChainIds), std::end(kMasterChainIds));
const std::vector<int32_t> kObjectList(std::begin(kObjectChainIds), std::end(kObjectChainIds));
const std::vector<int32_t> kTrackList(std::begin(kTrackChainIds), std::end(kTrackChainIds));

const std::vector<int32_t>* OrderOf(int kind) {
  switch (kind) {
    case kChainKindObject: return &kObjectList;
    case kChainKindTrack: return &kTrackList;
    case kChainKindMaster: return &kMasterList;
    default: return nullptr;
  }
}

bool IsSpectral(AudioEffectId id) {
  return (id >= 200 && id <= 202) || (id >= 350 && id <= 352) || (id >= 360 && id <= 362);
}

CAudioEffChain* AsChain(CAudioEffect* e) {
  if (e == nullptr) return nullptr;
  const int cls = e->GetEffectClass();
  return (cls == AFX_CLASS_CHAIN || cls == AFX_CLASS_COMPOUND) ? dynamic_cast<CAudioEffChain*>(e) : nullptr;
}

// Visits every member, depth first, with the chain that holds it.
void ForEachMember(CAudioEffect* effect, const std::function<void(CAudioEffChain*, CAudioEffect*)>& visit) {
  CAudioEffChain* chain = AsChain(effect);
  if (chain == nullptr) return;
  std::vector<CAudioEffect*> members;
  chain->LockMembers();
  const int n = chain->GetMemberCount();
  for (int i = 0; i < n; ++i) {
    if (CAudioEffect* m = chain->MemberAt(i)) members.push_back(m);
  }
  chain->UnlockMembers();
  for (CAudioEffect* m : members) {
    visit(chain, m);
    ForEachMember(m, visit);
  }
}

CAudioEffect* FindDeep(CAudioEffect* chain, AudioEffectId id) {
  CAudioEffect* found = nullptr;
  ForEachMember(chain, [&](CAudioEffChain*, CAudioEffect* m) {
    if (found == nullptr && m->GetEffectId() == id) found = m;
  });
  return found;
}

}  // namespace

CAudioEffect* InsertEffectAtDefaultPlace(CAudioEffect* effect, AudioEffectId id, int kind) {
  CAudioEffChain* chain = AsChain(effect);
  const std::vector<int32_t>* order = OrderOf(kind);
  if (chain == nullptr || order == nullptr) return nullptr;
  if (CAudioEffect* there = FindDeep(chain, id)) return there;
  const AudioEffectId placed = ChainMemberIdOf(id);
  const auto self = std::find(order->begin(), order->end(), placed);
  CAudioEffect* reference = nullptr;
  chain->LockMembers();
  const int n = chain->GetMemberCount();
  for (int i = 0; i < n; ++i) {
    CAudioEffect* m = chain->MemberAt(i);
    if (m == nullptr) continue;
    const auto at = std::find(order->begin(), order->end(), m->GetEffectId());
    if (at != order->end() && self != order->end() && at < self) reference = m;
  }
  chain->UnlockMembers();
  if (reference == nullptr && n > 0) {
    if (chain->InsertEffectById(placed, chain->MemberAt(0), false, nullptr) < 0) return nullptr;
  } else if (chain->InsertEffectById(placed, reference, true, nullptr) < 0) {
    return nullptr;
  }
  return FindDeep(chain, id);
}

int ReplaceOldEnhancers(CAudioEffect* root, const TAFXStreamInfo* stream) {
  std::vector<std::pair<CAudioEffChain*, CAudioEffect*>> old;
  ForEachMember(root, [&](CAudioEffChain* holder, CAudioEffect* m) {
    if (m->GetEffectId() == 171 && m->GetDataVersion() < kCurrentDataVersion) old.emplace_back(holder, m);
  });
  int replaced = 0;
  for (auto& [holder, enhancer] : old) {
    enhancer->AddReference();  // the one ReplaceOldEnhancer gives up
    CAudioEffect* multiband = ReplaceOldEnhancer(enhancer, stream);
    if (multiband == nullptr) {
      // A record whose replacement cannot be made yields no effect.
      holder->RemoveEffect(enhancer, true);
      continue;
    }
    if (holder->ReplaceEffect(enhancer, multiband, true, false) == nullptr) {
      multiband->Release();
      continue;
    }
    ++replaced;
  }
  return replaced;
}

int ShrinkSpectralBuffers(CAudioEffect* root) {
  int shrunk = 0;
  ForEachMember(root, [&](CAudioEffChain* holder, CAudioEffect* m) {
    const AudioEffectId id = m->GetEffectId();
    if (holder->GetEffectClass() != AFX_CLASS_COMPOUND || !(id == 200 || id == 350 || id == 360)) return;
    shrunk += ShrinkSpectralBufferParameters(m);
  });
  return shrunk;
}

bool ConvertSpectralEffectsAfterLoad(CAudioEffect* chain, int kind) {
  if (AsChain(chain) == nullptr) return false;
  struct Move {
    AudioEffectId old, kept;
  };
  static const Move kMoves[2] = {{200, 350}, {202, 362}};
  bool moved = false;
  for (const Move& mv : kMoves) {
    if (moved || !IsDefaultEffectId(mv.kept, kind)) continue;
    CAudioEffect* old = FindDeep(chain, mv.old);
    if (old == nullptr) continue;
    CAudioEffect* kept = FindDeep(chain, mv.kept);
    if (kept == nullptr) {
      kept = InsertEffectAtDefaultPlace(chain, mv.kept, kind);
      if (kept != nullptr) kept->SetOn(false);
    }
    if (kept == nullptr) continue;
    if (!(old->AddCapabilityFlags(0) & 0x80) && !kept->IsOn()) {
      kept->AssignFrom(old, 0x40);
      kept->SetOn(old->IsOn());
      kept->RemoveCapabilityFlags(0x80);
      old->SetOn(false);
      old->AddCapabilityFlags(0x80);
      moved = true;
    } else if (kept->IsOn()) {
      old->AddCapabilityFlags(0x80);
    }
  }
  RetireOlderSpectralMembers(chain);
  return moved;
}

void RetireOlderSpectralMembers(CAudioEffect* chain) {
  ForEachMember(chain, [](CAudioEffChain*, CAudioEffect* m) {
    const AudioEffectId id = m->GetEffectId();
    if (!IsSpectral(id) || id == 350 || id == 201 || id == 362) return;
    if (m->GetEffectClass() == 4 || (m->AddCapabilityFlags(0) & 0x80)) return;
    m->AddCapabilityFlags(0x80);
  });
}

LoadedChainUpgrade UpgradeLoadedChain(CAudioEffect* chain, int kind) {
  LoadedChainUpgrade result;
  if (AsChain(chain) == nullptr) return result;
  // Older programs could store these as members of their own; the cleaning
  // and mastering filters keep only the compounds, so a member left alone
  // would be lost there.
  // A chain takes a facade into the first compound it holds, so one read
  // after a compound sits there beside that compound's own members.
  std::vector<std::pair<CAudioEffChain*, CAudioEffect*>> alone;
  ForEachMember(chain, [&](CAudioEffChain* holder, CAudioEffect* m) {
    const AudioEffectId id = m->GetEffectId();
    if (!((id >= 200 && id <= 202) || (id >= 350 && id <= 352))) return;
    if (holder->GetEffectClass() == AFX_CLASS_COMPOUND && GetCompoundIdOfMember(id) == holder->GetEffectId()) {
      CAudioEffect* first = nullptr;
      for (int i = 0; CAudioEffect* own = holder->MemberAt(i); ++i) {
        if (own->GetEffectId() == id) {
          first = own;
          break;
        }
      }
      if (first == m) return;
    }
    alone.emplace_back(holder, m);
  });
  for (auto& [holder, old] : alone) {
    const AudioEffectId id = old->GetEffectId();
    const AudioEffectId compoundId = GetCompoundIdOfMember(id);
    CAudioEffect* compound = nullptr;
    ForEachMember(chain, [&](CAudioEffChain*, CAudioEffect* m) {
      if (compound == nullptr && m->GetEffectClass() == AFX_CLASS_COMPOUND && m->GetEffectId() == compoundId)
        compound = m;
    });
    const bool fresh = compound == nullptr;
    if (fresh) compound = InsertEffectAtDefaultPlace(chain, compoundId, kind);
    CAudioEffect* member = nullptr;
    if (compound != nullptr && compound->GetEffectClass() == AFX_CLASS_COMPOUND) {
      compound->LockMembers();
      member = compound->FindEffect(id, 0);
      compound->UnlockMembers();
    }
    // A compound the file stored with that member switched on holds the
    // newer settings; the older ones are not pressed over them.
    if (member == nullptr || member == old || (!fresh && member->IsOn()) || member->AssignFrom(old, 0x40) != 0) {
      ++result.leftOver;
      // Inside a compound it would be stored as a fourth member that no
      // later read takes back; the user hears of it instead.
      if (holder->GetEffectClass() == AFX_CLASS_COMPOUND) holder->RemoveEffect(old, true);
      continue;
    }
    holder->RemoveEffect(old, true);
    if (!fresh) continue;
    // The other members of a compound made here came from no file: retired
    // like the older members the conversion below finds, so that it moves
    // the settings that were loaded and not a default.
    CAudioEffChain* inner = AsChain(compound);
    for (int i = 0; CAudioEffect* other = inner->MemberAt(i); ++i) {
      const AudioEffectId otherId = other->GetEffectId();
      const bool kept = otherId == 350 || otherId == 201 || otherId == 362;
      if (other != member && !kept && !(other->AddCapabilityFlags(0) & 0x80)) other->AddCapabilityFlags(0x80);
    }
  }
  CAudioEffect* filter = FindDeep(chain, 362);
  const bool filterWasOn = filter != nullptr && filter->IsOn();
  if (ConvertSpectralEffectsAfterLoad(chain, kind)) {
    filter = FindDeep(chain, 362);
    result.filterMoved = !filterWasOn && filter != nullptr && filter->IsOn();
  }
  return result;
}

bool UpdateLoadedChain(CAudioEffect* chain, int kind, const TAFXStreamInfo* stream) {
  if (chain == nullptr) return false;
  // Every record read already did these two; chains from the older list
  // form and chains assembled in memory did not.
  ReplaceOldEnhancers(chain, stream);
  ShrinkSpectralBuffers(chain);
  if (kind == kChainKindObject || kind == kChainKindMaster) return ConvertSpectralEffectsAfterLoad(chain, kind);
  return false;
}

}  // namespace rx::effects
