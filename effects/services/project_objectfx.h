#pragma once
// Copies of an object's effect chains for snapshots and object copies.
#include <cstdint>

namespace rx {

struct PlayListEntry;

// Gives `to` its own copy of every effect chain of `from` (a full duplicate
// where the chain can be duplicated, else one more reference to the same
// chain), in a new chain array. `to` must have no chain array of its own.
// 0 when memory runs out (then `to` has no chains), else 1.
int CopyObjectAudioFX(const PlayListEntry* from, PlayListEntry* to);

}  // namespace rx
