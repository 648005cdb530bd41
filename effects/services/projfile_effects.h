#pragma once
// Chains read from a project file, brought up to date with the effects this
// program has now: a stereo enhancer stored by an older program becomes the
// multiband enhancer, spectral buffers the denoisers stored too large shrink
// back to what their engine takes, and the settings of older spectral
// effects move to the effects that replaced them.

#include "effects/framework/audio_effect.h"
#include "effects/services/project_chains.h"
#include "effects/stored/stored_chains.h"

namespace rx::effects {

// Inserts an effect by id after the last member that precedes it in the
// kind's default order (at the front when none does). The member already
// there, the new one, or null on failure. Borrowed.
CAudioEffect* InsertEffectAtDefaultPlace(CAudioEffect* chain, AudioEffectId id, int kind);

// Replaces every stereo enhancer (171) stored before the current data
// version by a multiband enhancer (235) carrying its settings; one that
// cannot be made is removed. The number replaced.
int ReplaceOldEnhancers(CAudioEffect* chain, const TAFXStreamInfo* stream);

// Shrinks the spectral buffers (ids 11 to 16) of the denoisers inside
// compound chains to 32768 elements. The number of buffers shrunk.
int ShrinkSpectralBuffers(CAudioEffect* chain);

// Moves the settings of the older denoiser (200) and FFT filter (202) to the
// kept ones (350, 362) and marks the older spectral members as retired
// (capability 0x80). True when settings were moved.
bool ConvertSpectralEffectsAfterLoad(CAudioEffect* chain, int kind);

// Marks every spectral member other than the denoiser 350, the dehisser 201
// and the FFT filter 362 as retired (capability 0x80), as the conversion
// leaves them, so that no later conversion moves their settings over the
// members in use.
void RetireOlderSpectralMembers(CAudioEffect* chain);

// What UpgradeLoadedChain did with the older spectral members of a chain
// read from an effect-chain file.
struct LoadedChainUpgrade {
  // Stand-alone members whose compound already used its own member of that
  // id: they stay where they stood.
  int leftOver = 0;
  // A switched-on FFT filter moved to the FFT-filter compound (363).
  bool filterMoved = false;
};

// A chain read from an effect-chain file (kind 6 master, 0 object): every
// stand-alone denoiser, dehisser or FFT filter (200-202, 350-352) becomes
// the member of its compound (203, 353; inserted at its default place when
// the chain has none) with its settings copied whole, as the compound's
// members have the same record; then ConvertSpectralEffectsAfterLoad.
LoadedChainUpgrade UpgradeLoadedChain(CAudioEffect* chain, int kind);

// All three, in the order a read applies them.
bool UpdateLoadedChain(CAudioEffect* chain, int kind, const TAFXStreamInfo* stream);

}  // namespace rx::effects
