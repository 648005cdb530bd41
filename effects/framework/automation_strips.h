#pragma once
// The automation lanes of an object, as the project model frees them.
namespace rx {

struct PlayListEntry;

// Removes every envelope from the object's envelope list, frees its points
// and the envelope record (memory type 44).
void FreeObjectEnvelopes(PlayListEntry* object);

}  // namespace rx
