/*
 * Starts and ends edit copies of effect chains, holding the PlayLock around each call that swaps a
 * chain and its copy. The array functions run the one-holder functions over each slot, and those
 * decide between accepting and reverting from the copy's changed and reset marks. The scope class
 * does the same for chain 0 of an object, accepting on destruction only a copy that was not there
 * at construction.
 */
#include "effects/services/chain_edit_copies.h"

#include "effects/framework/audio_effect.h"
#include "engine/core/locks.h"
#include "engine/core/records.h"

namespace rx::effects {

CAudioEffect* BeginChainEditCopy(CAudioEffect** holder) {
  if (!holder || !*holder) return nullptr;
  PlayLock play(1);
  return (*holder)->BeginEditCopy(holder, false);
}

CAudioEffect* BeginMemberEditCopy(CAudioEffect* effect, CAudioEffect* chain) {
  if (!effect || !chain) return nullptr;
  PlayLock play(1);
  return effect->BeginEditCopyInChain(chain, false);
}

bool AcceptChainEditCopy(CAudioEffect* copy) {
  if (!copy) return false;
  PlayLock play(1);
  return copy->CommitEditCopy() >= 0;
}

CAudioEffect* RevertChainEditCopy(CAudioEffect** holder) {
  if (!holder || !*holder) return nullptr;
  PlayLock play(1);
  return (*holder)->CancelEditCopy(holder);
}

// True says that the holder had a chain, not that a copy could be begun. TestParamsChanged is
// called only for its clearing of the mark; its answer is dropped.
bool BeginOneChainEditCopy(CAudioEffect** holder, bool clearChanged) {
  if (!holder || !*holder) return false;
  if (CAudioEffect* copy = BeginChainEditCopy(holder)) copy->TestParamsChanged(clearChanged, 1);
  return true;
}

void EndOneChainEditCopy(CAudioEffect** holder, bool accept, int mode, bool clearChanged) {
  if (!holder || !*holder || !(*holder)->HasEditCopy()) return;
  CAudioEffect* copy = *holder;
  // With accept set or mode 0 the marks are neither read nor cleared. A copy that was reset but
  // not changed is reverted in mode 1 and kept in mode 2.
  if (!accept && mode != 0) {
    const bool changed = copy->TestParamsChanged(clearChanged, 1);
    const bool reset = mode > 1 && copy->TestWasReset(clearChanged);
    accept = changed || reset;
  }
  if (accept)
    AcceptChainEditCopy(copy);
  else
    RevertChainEditCopy(holder);
}

bool BeginChainEditCopies(CAudioEffect** chains, int32_t count, bool clearChanged) {
  bool any = false;
  // The call stands left of the `||` so that it runs for every slot; the other way round, the
  // first success would skip the rest.
  for (int32_t i = 0; chains && i < count; ++i) any = BeginOneChainEditCopy(&chains[i], clearChanged) || any;
  return any;
}

void EndChainEditCopies(CAudioEffect** chains, int32_t count, bool acceptAll, int mode, bool clearChanged) {
  for (int32_t i = 0; chains && i < count; ++i) EndOneChainEditCopy(&chains[i], acceptAll, mode, clearChanged);
}

// Chain() reads object_, so object_ must stay declared before editing_ in the class.
ObjectEditCopyScope::ObjectEditCopyScope(PlayListEntry* object)
    : object_(object), editing_(Chain() && Chain()->HasEditCopy()) {}

ObjectEditCopyScope::~ObjectEditCopyScope() {
  // The chain is fetched anew because beginning a copy puts another pointer into the slot.
  CAudioEffect* chain = Chain();
  if (!editing_ && chain && chain->HasEditCopy()) AcceptChainEditCopy(chain);
}

CAudioEffect* ObjectEditCopyScope::Chain() const {
  return object_ && object_->ple_Effects && object_->ple_EffectCount > 0 ? object_->ple_Effects[0] : nullptr;
}

}  // namespace rx::effects
