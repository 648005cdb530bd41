#pragma once
// A tempo/pitch effect started as an offline run pulls it: float stereo
// blocks of a fixed length, its input taken from a fill callback.
#include <cstdint>
#include <vector>

#include "effects/framework/fill_context.h"
#include "effects/tempo/tempo_pitch_effect.h"
#include "test_effects.h"

// The effect started and switched on, or null when a start failed (the
// effect is released then); a negative quality leaves the effect's own.
// The caller stops and releases it.
inline CTempoPitchEff* StartOfflineTempoEffect(float algorithm, float tempo, float pitch, float quality, int32_t rate,
                                               int32_t blockFrames, const TAFXSourceDesc& desc,
                                               int (*fill)(TAFXFillContext*)) {
  auto* effect = new CTempoPitchEff();
  effect->SetParameterValueById(kTempoPitchModeParameter, algorithm, false);
  effect->SetParameterValueById(kTempoFactorParameter, tempo, false);
  effect->SetParameterValueById(kPitchFactorParameter, pitch, false);
  if (quality >= 0.0f) effect->SetParameterValueById(kQualityParameter, quality, false);
  effect->SetProperty(1, rate);
  effect->SetProperty(4, 7);
  effect->SetProperty(5, 7);
  TAFXStreamInfo stream;
  stream.flags = 0x10;
  stream.contextKind = 0;
  stream.sampleRate = rate;
  stream.blockLength = blockFrames * 8;
  if (effect->GlobalPlayStart(&stream) < 0 || effect->SetFillSource(&desc, 0, fill) < 0 ||
      effect->LocalPlayStart(0) < 0) {
    effect->GlobalPlayStop();
    effect->Release();
    return nullptr;
  }
  effect->SetOn(true);
  return effect;
}

// The fill source of such a run: interleaved stereo floats, silence after
// them. Desc() and Fill go to StartOfflineTempoEffect.
struct OfflineFloatInput : SelfDescribedSource<OfflineFloatInput> {
  const std::vector<float>* samples = nullptr;
  int64_t next = 0;
  static int Fill(TAFXFillContext* c) {
    auto* self = *static_cast<OfflineFloatInput**>(c->source->data);
    auto* out = reinterpret_cast<float*>(c->destination);
    const int64_t frames = c->destinationLength / 8;
    const int64_t have = static_cast<int64_t>(self->samples->size() / 2);
    for (int64_t i = 0; i < frames; ++i, ++self->next)
      for (int ch = 0; ch < 2; ++ch)
        out[2 * i + ch] = self->next < have ? (*self->samples)[static_cast<size_t>(2 * self->next + ch)] : 0.0f;
    return 1;
  }
};
