#pragma once
// Editing a chain on a live copy: the copy plays in the holder while the
// chain it was made from waits aside as the backup; the edit ends by keeping
// the copy (accept) or by putting the backup back (revert). The one-chain
// operations take the PlayLock around the chain's own edit-copy slots.
// Not on the audio thread.
#include <cstdint>

class CAudioEffect;

namespace rx {
struct PlayListEntry;
}

namespace rx::effects {

// The live copy now in the holder, or null (holder unchanged).
CAudioEffect* BeginChainEditCopy(CAudioEffect** holder);
// The copy that replaced `effect` inside `chain`, or null.
CAudioEffect* BeginMemberEditCopy(CAudioEffect* effect, CAudioEffect* chain);
// Keeps the copy and releases the backup; false without an edit copy.
bool AcceptChainEditCopy(CAudioEffect* copy);
// Puts the backup back into the holder and releases the copy; the backup,
// or null when it could not be put back (then the copy stays).
CAudioEffect* RevertChainEditCopy(CAudioEffect** holder);

// Begins a copy of every chain of the array; with clearChanged each copy
// starts with its changed mark cleared, so only the edit's changes count.
// True when any entry held a chain.
bool BeginChainEditCopies(CAudioEffect** chains, int32_t count, bool clearChanged);
// Ends the copy of every entry that has one: acceptAll keeps them all; else
// mode 0 reverts every one, mode 1 keeps those changed since the start, mode
// 2 also those that were reset.
void EndChainEditCopies(CAudioEffect** chains, int32_t count, bool acceptAll, int mode, bool clearChanged);
// The same for one holder; BeginOneChainEditCopy is false for an empty one.
bool BeginOneChainEditCopy(CAudioEffect** holder, bool clearChanged);
void EndOneChainEditCopy(CAudioEffect** holder, bool accept, int mode, bool clearChanged);

// Settings written on an object's chain 0 outside any editor: a copy begun
// while the scope lives is kept when it ends (a copy left behind would let a
// later editor's cancel bring back the chain from before); a copy an editor
// already holds stays the editor's.
class ObjectEditCopyScope {
 public:
  explicit ObjectEditCopyScope(PlayListEntry* object);
  ~ObjectEditCopyScope();
  ObjectEditCopyScope(const ObjectEditCopyScope&) = delete;
  ObjectEditCopyScope& operator=(const ObjectEditCopyScope&) = delete;

 private:
  CAudioEffect* Chain() const;
  PlayListEntry* object_;
  bool editing_;
};

}  // namespace rx::effects
