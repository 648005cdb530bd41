#include "effects/simple/register_simple_effects.h"

#include <new>

#include "effects/framework/effect_factory.h"
#include "effects/mixer/mixer_wrappers.h"
#include "effects/simple/compressor_effects.h"
#include "effects/simple/echo_effects.h"
#include "effects/simple/equalizers.h"
#include "effects/simple/filter_effects.h"
#include "effects/simple/reverb_effects.h"
#include "effects/simple/volume_effect.h"

namespace {

CAudioEffect* MakeSimple(AudioEffectId id, const TAFXStreamInfo* s) {
  if (const CEchoDelay::Kind* echo = FindEchoKind(id)) return new (std::nothrow) CEchoDelay(*echo, s);
  if (const CParametricEQ::Kind* filter = FindFilterKind(id)) return new (std::nothrow) CParametricEQ(*filter, s);
  switch (id) {
    case 22: return new (std::nothrow) CReverb(true, s);
    case 81: return new (std::nothrow) CCompressor(s);
    case 101: return new (std::nothrow) CGraphicEQ(s);
    case 102: return new (std::nothrow) CParamEQ(s);
    case 192: return new (std::nothrow) CVolume(1.0f, 1.0f, s);
    default: break;
  }
  if (id >= 24 && id <= 30) return new (std::nothrow) CReverbNone(s);
  if (id >= 84 && id <= 88) return new (std::nothrow) CCompressorNone(s);
  return nullptr;
}

constexpr AudioEffectId kIds[] = {22, 24, 25, 26, 27, 28, 29, 30, 40, 43, 44, 45, 46, 47, 48, 49, 50, 51, 53,
                                  55, 81, 84, 85, 86, 87, 88, 101, 102, 120, 121, 122, 123, 124, 125, 126, 127, 192};

}  // namespace

void RegisterSimpleEffects() {
  for (AudioEffectId id : kIds) RegisterAudioEffectConstructor(id, MakeSimple);
  RegisterMixerWrappers();
}
