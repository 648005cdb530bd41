// Taking over the members of another chain: assignment with its merge rules
// and the replacement of matching members.
#include <vector>

#include "effects/chains/chain_core.h"
#include "engine/services/effproc_playback.h"

namespace {

// True only for a non-null chain, which is what makes the casts to CAudioEffChain below valid.
bool IsPlain(CAudioEffect* e) { return e && e->GetEffectClass() == AFX_CLASS_CHAIN; }

bool IsTempoFamily(int32_t family) { return family == 148 || family == 149; }

}  // namespace

// Flattens nested chains depth first, in member order. Each leaf carries the chain directly
// holding it, so a caller can replace or remove it there. No references are taken: the pointers
// last only as long as something else holds the effects.
void CAudioEffChain::CollectLeaves(std::vector<Leaf>* out) {
  ReadScope lock(this, 70);
  for (CAudioEffect* m : members_) {
    if (IsPlain(m)) {
      static_cast<CAudioEffChain*>(m)->CollectLeaves(out);
    } else if (m->GetEffectClass() == AFX_CLASS_FACADE && m->GetCompoundChain()) {
      out->push_back({m->GetCompoundChain(), this});
    } else {
      out->push_back({m, this});
    }
  }
}

// Only members that have a counterpart here are copied over; the others are skipped, so this never
// adds a new kind of effect.
int CAudioEffChain::ReplaceMatchingFrom(CAudioEffect* other) {
  if (!IsPlain(other)) return afx::kNotSupported;
  auto* source = static_cast<CAudioEffChain*>(other);
  if (source == this) return 0;
  ChangeScope lock(this, 71);
  std::vector<CAudioEffect*> theirs;
  CAudioEffect* echo = nullptr;
  CAudioEffect* reverb = nullptr;
  {
    EffectLockScope sourceLock(source, 72);
    source->LockMembers();
    echo = source->FindEffect(40, 0x40);
    reverb = source->FindEffect(21, 0x40);
    source->UnlockMembers();
    // The list is copied and each member referenced under the source's lock, so the duplicating
    // below can run after that lock is released.
    theirs = source->members_;
    for (CAudioEffect* m : theirs) m->AddReference();
  }
  for (CAudioEffect* m : theirs) {
    // What FindEffect returned for 40 and 21 is looked up here under those ids, whatever its own
    // id is.
    const AudioEffectId wanted = m == echo ? 40 : (m == reverb ? 21 : m->GetEffectId());
    CAudioEffect* mine = FindEffect(wanted, 0x40);
    if (mine && mine != m) {
      CAudioEffect* copy = m->Duplicate(4);
      // A successful replacement takes over the copy's reference; after a failed one it has to be
      // released here.
      if (copy && !ReplaceEffect(mine, copy, true, true)) copy->Release();
    }
    m->Release();
  }
  return 0;
}

// Merges on a duplicate of the source, then moves the result into this chain, so the source's
// members are never rearranged. Flag 0x10 transfers parameter values only. 0x1 prefers this
// chain's effects over unchanged ones of the source, and 0x2 cancels it. 0x4 gives up this chain's
// extra leaves and its compounds, and 0x8 drops leaves this chain lacks. Assigning itself or a
// source that is no plain chain returns 0 without a change.
int CAudioEffChain::AssignFrom(CAudioEffect* source, uint32_t flags) {
  if (!source) return afx::kBadArgument;
  if (source == this) return 0;
  if (flags & 0x2) flags &= ~0x1u;
  if (!IsPlain(source)) return 0;

  if (flags & 0x10) {
    {
      EffectLockScope sourceLock(source, 73);
      for (int i = 0; i < GetParameterCount(); ++i) {
        // Parameters are matched by id, not by index; those the source lacks keep their values.
        const int at = source->FindParameterIndex(ParameterIdAt(i));
        if (at >= 0) SetParameterValue(i, source->ParameterAt(at)->GetValue(), false, false);
      }
    }
    OnParametersChanged(-1);
    return 0;
  }

  CAudioEffect* duplicate = source->Duplicate(0x14);
  if (!duplicate) return afx::kNoMemory;
  if (!IsPlain(duplicate)) {
    duplicate->Release();
    return afx::kNoMemory;
  }
  auto* copy = static_cast<CAudioEffChain*>(duplicate);
  ChangeScope lock(this, 74);

  std::vector<Leaf> mine;
  CollectLeaves(&mine);
  auto findMine = [&mine](int32_t family) -> CAudioEffect* {
    for (const Leaf& l : mine)
      if (rx::GetEffectFamilyKind(l.effect->GetEffectId()) == family) return l.effect;
    return nullptr;
  };
  // Puts an effect of this chain in the copy's place of `leaf`; the copy
  // holds a reference of its own on it.
  auto keepMine = [](const Leaf& leaf, CAudioEffect* kept) {
    // This chain still holds its own reference until step 3, so the effect sits in both chains for
    // a while.
    kept->AddReference();
    if (!leaf.parent->ReplaceEffect(leaf.effect, kept, true, true)) kept->Release();
  };

  // 1. The leaves of the copy against this chain.
  std::vector<Leaf> theirs, originals;
  copy->CollectLeaves(&theirs);
  static_cast<CAudioEffChain*>(source)->CollectLeaves(&originals);
  // Whether a leaf changed is the source's state: copies start unchanged.
  auto unchanged = [&](size_t i) {
    // Pairing by index only holds while both collections have the same length.
    CAudioEffect* asked = originals.size() == theirs.size() ? originals[i].effect : theirs[i].effect;
    return !asked->TestParamsChanged(false, 1);
  };
  int stuckTempoLeaves = 0;
  bool dropContainer = false;
  for (size_t i = 0; i < theirs.size(); ++i) {
    const Leaf& leaf = theirs[i];
    const int32_t family = rx::GetEffectFamilyKind(leaf.effect->GetEffectId());
    CAudioEffect* present = findMine(family);
    if (!present) {
      const bool drop = (flags & 0x8) || ((flags & 0x1) && unchanged(i)) ||
                        ((flags & 0x80) && IsTempoFamily(family));
      if (!drop) continue;
      // Only direct members of the copy are removed. A leaf in a nested chain stays, but the
      // second such tempo leaf marks the container to be left out in step 3.
      if (leaf.parent == copy) {
        copy->RemoveEffect(leaf.effect, true);
      } else if (IsTempoFamily(family) && ++stuckTempoLeaves == 2) {
        dropContainer = true;
      }
    } else if (leaf.effect->GetEffectClass() == AFX_CLASS_COMPOUND) {
      if (!(flags & 0x4)) {
        // The present compound takes over the contents and stays as an object, instead of being
        // exchanged for the copied one.
        present->AssignFrom(leaf.effect, flags);
        keepMine(leaf, present);
      }
    } else if ((flags & 0x1) &&
               (unchanged(i) || ((flags & 0x80) && IsTempoFamily(family)))) {
      keepMine(leaf, present);
    }
  }

  // 2. Leaves of this chain whose family the copy lacks stay, in their order.
  if (!(flags & 0x4)) {
    // Step 1 may have replaced or removed leaves, so the old pointers can no longer be used.
    theirs.clear();
    copy->CollectLeaves(&theirs);
    auto findTheirs = [&theirs](int32_t family) -> const Leaf* {
      for (const Leaf& l : theirs)
        if (rx::GetEffectFamilyKind(l.effect->GetEffectId()) == family) return &l;
      return nullptr;
    };
    const bool ownChanged = TestParamsChanged(false, 0);
    for (size_t i = 0; i < mine.size(); ++i) {
      const int32_t family = rx::GetEffectFamilyKind(mine[i].effect->GetEffectId());
      if (findTheirs(family)) continue;
      if (ownChanged && source->editRecord_ && source->editRecord_->untouched &&
          source->editRecord_->untouched->FindEffect(family, 0x50))
        continue;
      // The anchor is the next own leaf whose family the copy has. With own leaves A, B, C and a
      // copy of C, D, A goes in front of C, then B in front of C: A, B, C, D. Without an anchor
      // the leaf goes to the end.
      const Leaf* anchor = nullptr;
      for (size_t j = i + 1; j < mine.size() && !anchor; ++j)
        anchor = findTheirs(rx::GetEffectFamilyKind(mine[j].effect->GetEffectId()));
      mine[i].effect->AddReference();
      if (anchor)
        anchor->parent->InsertEffect(mine[i].effect, anchor->effect, false, nullptr);
      else
        copy->InsertEffect(mine[i].effect, nullptr, true, nullptr);
      // Collected again only after the insertion, as `anchor` points into this list. A second own
      // leaf of the same family now finds the first and is skipped.
      theirs.clear();
      copy->CollectLeaves(&theirs);
    }
  }

  // 3. The copy's members become this chain's.
  std::vector<CAudioEffect*> taken;
  {
    EffectLockScope copyLock(copy, 75);
    for (CAudioEffect* m : copy->members_) {
      if (dropContainer && m->GetEffectId() == 150) continue;
      // These references carry the members through the removal below and the copy's release, and
      // pass to this chain with AppendEffect.
      m->AddReference();
      taken.push_back(m);
    }
  }
  RemoveAllEffects(false);
  for (CAudioEffect* m : taken) AppendEffect(m);
  copy->Release();
  return 0;
}
