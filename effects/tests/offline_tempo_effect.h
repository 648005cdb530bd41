#pragma once
// A tempo/pitch effect started as an offline run pulls it: float stereo
// blocks of a fixed length, its input taken from a fill callback.
#include <cstdint>

#include "effects/framework/fill_context.h"
#include "effects/tempo/tempo_pitch_effect.h"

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
