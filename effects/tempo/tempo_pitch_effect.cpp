#include "effects/tempo/tempo_pitch_effect.h"

CTempoPitchEff::CTempoPitchEff(const TAFXStreamInfo* stream) : CAudioEffect(0, 0x3, stream) {
  SetEffectIdField(148);
  AddParameter(kTempoPitchModeParameter, "mode", 0.0f, 2.0f, 1.0f, 0);
}
