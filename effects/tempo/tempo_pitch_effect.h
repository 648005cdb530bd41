#pragma once
// The identity of the tempo/pitch effect and of its three factory variants.
// Parameter id 3 selects the mode (0 invalid, 1 standard, 2 beat markers).
#include "effects/framework/audio_effect.h"

class CTempoPitchEff : public CAudioEffect {
 public:
  explicit CTempoPitchEff(const TAFXStreamInfo* stream = nullptr);
  const char* GetEffectName() override { return "Tempo-Pitch effect"; }
  int GetObjectSize() override { return static_cast<int>(sizeof(*this)); }

  // What the object tempo/pitch interface keeps in the effect.
  float tempoFactor = 1.0f;
  float pitchFactor = 0.0f;
  float formantFactor = 0.0f;
  int32_t algorithmCode = 0;
  uint32_t tempoPitchFlags = 0;  // 1 tempo change, 2 pitch change, 4 automation, 16 high-quality grain
};

class CTempoPitchInvalid : public CTempoPitchEff {
 public:
  CTempoPitchInvalid() : CTempoPitchEff(nullptr) {}
};
class CTempoPitchStandard : public CTempoPitchEff {
 public:
  CTempoPitchStandard() : CTempoPitchEff(nullptr) {}
};
class CTempoPitchBeatMarker : public CTempoPitchEff {
 public:
  CTempoPitchBeatMarker() : CTempoPitchEff(nullptr) {}
};

constexpr int32_t kTempoPitchModeParameter = 3;
