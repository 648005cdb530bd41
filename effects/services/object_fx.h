#pragma once
// The effect chains of an object, as the project model frees them.
namespace rx {

struct PlayListEntry;

// Releases every effect chain of an object, frees the object's chain array
// (memory type 27) and clears its count; nothing when it has no chains.
void DeleteObjectAudioFX(PlayListEntry* object);

}  // namespace rx
