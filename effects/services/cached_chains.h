#pragma once
// Effect chains kept by key for offline work that runs again and again:
// the rack effects applied destructively (keyed by their effect id) and the
// automatic cleaning's declick pass. A table of 20 entries, each a key, the
// chain (made on first use) and up to five effect ids; the rack's entries
// are listed from the start, further keys take a free entry. UI thread.
#include <cstdint>

#include "effects/framework/audio_effect.h"

namespace rx::effects {

inline constexpr int kCachedChainSlots = 20;
inline constexpr int kCachedChainMaxIds = 5;

// The table as the program starts (also after FreeEffectChainCache).
void InitEffectChainCache();

// The entry's chain pointer for `key`, or null when the key is not in the
// table, or when it holds no chain and `create` is false. With `create` a
// missing chain is made at `sampleRate` (0: 44100) from `ids` (count > 0
// replaces the entry's ids) or the entry's own ids; a key not listed takes
// a free entry when ids are given. A single id that is a member of a
// compound effect makes that compound, with the member switched on. The
// table keeps the reference: callers borrow the chain until the key is
// released. Writing through the pointer puts another chain in the entry
// (the table then owns that reference).
CAudioEffect** GetCachedEffectChainSlot(int key, bool create, int sampleRate, int idCount, const int32_t* ids);
// The chain itself, or null.
CAudioEffect* GetCachedEffectChain(int key, bool create, int sampleRate, int idCount, const int32_t* ids);
// Gives up the chain of `key` (nothing when none is kept); an unlisted key
// frees its entry.
void ReleaseCachedEffectChain(int key);
// Program end: every chain released once, also when two entries hold it.
void FreeEffectChainCache();
void ReleaseAllCachedEffectChains();

}  // namespace rx::effects
