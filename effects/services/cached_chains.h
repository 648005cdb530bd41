#pragma once
// Effect chains kept by key for offline work that runs again and again
// (the automatic cleaning's declick pass and analysis): made on first use
// from a list of effect ids, held until released. UI thread.
#include <cstdint>

#include "effects/framework/audio_effect.h"

namespace rx::effects {

inline constexpr int kCachedChainSlots = 16;

// The chain kept under `key`; without one and with `create`, a chain made
// from `ids` at `sampleRate` (0: 44100). A single id that is a member of a
// compound effect makes that compound, with the member switched on. The
// table keeps the reference: callers borrow the chain until they release
// the key. Null when nothing is kept and nothing could be made (or the
// table is full).
CAudioEffect* GetCachedEffectChain(int key, bool create, int sampleRate, int idCount, const int32_t* ids);
// Gives up the chain of `key` (nothing when none is kept).
void ReleaseCachedEffectChain(int key);
// Program end.
void ReleaseAllCachedEffectChains();

}  // namespace rx::effects
