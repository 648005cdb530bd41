#pragma once
// Copies of the effect chains of objects and tracks for snapshots, object
// copies and the apply of a snapshot, and their release.
#include <cstdint>

class CAudioEffect;

namespace rx {

struct PlayListEntry;

// A new chain array (memory type 27) holding a copy of every chain of
// `chains`: with duplicateFlags 0x4 a full duplicate where the chain can be
// duplicated, else (and with 0) one more reference to the same chain. Null
// for no chains or when memory runs out (then *ok is false when given).
::CAudioEffect** CopyEffectChainArray(::CAudioEffect* const* chains, int32_t count,
                                      bool* ok = nullptr, uint32_t duplicateFlags = 0x4);
// Releases every chain of the array (one reference each) and frees it;
// the pointer and the count are cleared.
void ReleaseEffectChainArray(::CAudioEffect**& chains, int32_t& count);

// Gives `to` its own copy of every effect chain of `from`. `to` must have no
// chain array of its own. 0 when memory runs out (then `to` has no chains).
int CopyObjectAudioFX(const PlayListEntry* from, PlayListEntry* to);

}  // namespace rx
