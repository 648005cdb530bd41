#include "effects/tempo/object_tempo.h"

#include "effects/chains/object_audio_state.h"
#include "effects/tempo/tempo_pitch_effect.h"
#include "engine/core/records.h"

CTempoPitchEff* FindObjectTempoEffect(rx::PlayListEntry* object) {
  if (!object || !object->ple_Effects || object->ple_EffectCount < 1 || !object->ple_Effects[0]) return nullptr;
  CAudioEffect* chain = object->ple_Effects[0];
  chain->LockMembers();
  CAudioEffect* found = chain->FindEffect(140, 0x50);
  while (found && !dynamic_cast<CTempoPitchEff*>(found)) found = chain->FindNextEffect(140, 0x50);
  chain->UnlockMembers();
  return dynamic_cast<CTempoPitchEff*>(found);
}

float GetObjectTempoFactor(rx::PlayListEntry* object) {
  CTempoPitchEff* e = FindObjectTempoEffect(object);
  return e ? e->tempoFactor : (object ? object->ple_Stretch : 1.0f);
}

float GetObjectPitchFactor(rx::PlayListEntry* object) {
  CTempoPitchEff* e = FindObjectTempoEffect(object);
  return e ? e->pitchFactor : 0.0f;
}

float GetObjectFormantFactor(rx::PlayListEntry* object) {
  CTempoPitchEff* e = FindObjectTempoEffect(object);
  return e ? e->formantFactor : 0.0f;
}

bool GetObjectTempoPitchFlag(rx::PlayListEntry* object, uint32_t flag) {
  CTempoPitchEff* e = FindObjectTempoEffect(object);
  return e && (e->tempoPitchFlags & flag) != 0;
}

void SetObjectTempoFactor(rx::PlayListEntry* object, float factor) {
  if (CTempoPitchEff* e = FindObjectTempoEffect(object)) e->tempoFactor = factor;
}

void SetObjectPitchFactor(rx::PlayListEntry* object, float value) {
  if (CTempoPitchEff* e = FindObjectTempoEffect(object)) e->pitchFactor = value;
}

void SetObjectStretchAlgorithm(rx::PlayListEntry* object, int32_t code, bool) {
  if (CTempoPitchEff* e = FindObjectTempoEffect(object)) e->algorithmCode = code;
}

void SetObjectTempoPitchFlag(rx::PlayListEntry* object, uint32_t flag, bool on) {
  if (CTempoPitchEff* e = FindObjectTempoEffect(object)) {
    if (on)
      e->tempoPitchFlags |= flag;
    else
      e->tempoPitchFlags &= ~flag;
  }
}

int32_t GetObjectStretchAlgorithm(rx::PlayListEntry* object) {
  if (CTempoPitchEff* e = FindObjectTempoEffect(object)) return e->algorithmCode;
  return object ? GetStretchModeAlgorithm(object) : 0;
}
