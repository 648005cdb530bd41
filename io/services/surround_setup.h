#pragma once
// The surround panner set-up of an object or track.
#include <cstdint>

namespace rx {

struct PlayListEntry;

inline constexpr int kSurroundSetupBytes = 1252;

// The panner's 1252-byte record; its words are what the "tsur" chunk stores.
struct SurroundSetup {
  int32_t words[kSurroundSetupBytes / 4];
};
static_assert(sizeof(SurroundSetup) == kSurroundSetupBytes);

// The object's set-up, created zero-filled when `create` is set; null when
// it is missing (or memory runs out).
SurroundSetup* GetObjectSurroundSetup(PlayListEntry* object, int create);
// Frees the object's set-up and clears the pointer.
void FreeSurroundSetup(PlayListEntry* object);

}  // namespace rx
