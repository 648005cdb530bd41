/*
 * Registers one maker function for a list of effect ids, then lets the mixer, resample and tempo
 * groups register their own. When the factory calls the maker, it picks the class from the id and
 * passes on the stream description.
 */
#include "effects/simple/register_simple_effects.h"

#include <new>

#include "effects/framework/effect_factory.h"
#include "effects/mixer/mixer_wrappers.h"
#include "effects/resample/resample_effect.h"
#include "effects/simple/compressor_effects.h"
#include "effects/simple/echo_effects.h"
#include "effects/simple/equalizers.h"
#include "effects/simple/filter_effects.h"
#include "effects/simple/reverb_kinds.h"
#include "effects/simple/stereo_enhancer.h"
#include "effects/tempo/tempo_container.h"
#include "effects/simple/volume_kind.h"

namespace {

// Returns null both for an id it does not know and when memory runs out, so callers have to check
// the result.
CAudioEffect* MakeSimple(AudioEffectId id, const TAFXStreamInfo* s) {
  switch (id) {
    case 40:
    case 46: return new (std::nothrow) CEchoNone(s);
    case 43: return new (std::nothrow) CUltraShortEF(s);
    case 44: return new (std::nothrow) CMediumEF(s);
    case 45: return new (std::nothrow) CLongEF(s);
    case 47: return new (std::nothrow) CEcho8(s);
    case 48: return new (std::nothrow) CEcho4(s);
    case 49: return new (std::nothrow) CEcho2(s);
    case 50: return new (std::nothrow) CEchoNormal(s);
    case 51: return new (std::nothrow) CEchoMetallic(s);
    case 53: return new (std::nothrow) COneDelayNormal(s);
    case 55: return new (std::nothrow) CMultiTapNormal(s);
    case 120:
    // An effect made for 120 reports 122 afterwards, because its id comes from the shared table
    // row.
    case 122: return new (std::nothrow) CFilterNone(s);
    // 121 has no named alias, so it is built straight from its row.
    case 121: return new (std::nothrow) CParametricEQ(*FindFilterKind(121), s);
    case 123: return new (std::nothrow) CFilterWah(s);
    case 124: return new (std::nothrow) CFilterLowCut(s);
    case 125: return new (std::nothrow) CFilterHighCut(s);
    case 126: return new (std::nothrow) CFilterMidBoost(s);
    case 127: return new (std::nothrow) CFilterHighBoost(s);
    case 22: return new (std::nothrow) CReverb(true, s);
    case 81: return new (std::nothrow) CCompressor(s);
    case 101: return new (std::nothrow) CGraphicEQ(s);
    case 102: return new (std::nothrow) CParamEQ(s);
    case 171: return new (std::nothrow) CEnhancer(s);
    case 172: return new (std::nothrow) CKaraoke(s);
    case 192: return new (std::nothrow) CVolume(1.0f, 1.0f, s);
    default: break;
  }
  // The whole range shares one class: asking for 27 gives an object whose GetEffectId returns 24,
  // so the requested id cannot be read back from it.
  if (id >= 24 && id <= 30) return new (std::nothrow) CReverbNone(s);
  if (id >= 84 && id <= 88) return new (std::nothrow) CCompressorNone(s);
  return nullptr;
}

// Must agree with MakeSimple: an id listed here without a branch there yields null, and a branch
// whose id is not listed is not registered by the loop below.
constexpr AudioEffectId kIds[] = {22, 24, 25, 26, 27, 28, 29, 30, 40, 43, 44, 45, 46, 47, 48, 49, 50, 51, 53,
                                  55, 81, 84, 85, 86, 87, 88, 101, 102, 120, 121, 122, 123, 124, 125, 126, 127, 171, 172, 192};

}  // namespace

void RegisterSimpleEffects() {
  for (AudioEffectId id : kIds) RegisterAudioEffectConstructor(id, MakeSimple);
  RegisterMixerWrappers();
  RegisterResampleEffects();
  RegisterTempoPitchEffects();
}
