#pragma once
// The effect chains of an object, as the project model frees them and the
// end of playback cleans them.
#include <cstdint>

namespace rx {

struct PlayListEntry;

// Releases every effect chain of an object, frees the object's chain array
// (memory type 27) and clears its count; nothing when it has no chains.
void DeleteObjectAudioFX(PlayListEntry* object);

// The effects the object's chains still hold once idle tempo/pitch
// containers and their converters are taken out: the members of each plain
// chain, and one for every entry that is an effect of its own. -1 without
// an object, 0 without chains.
int32_t CountObjectChainMembers(PlayListEntry* object);

// Releases the object's chains when they hold no effect any more and
// deleteEmpty is set. Nothing while the object's effects are being applied
// destructively (ple_State 0x4000000). True when the chains were released.
bool CleanObjectAudioEffects(PlayListEntry* object, int deleteEmpty);

}  // namespace rx
