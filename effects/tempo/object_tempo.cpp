#include "effects/tempo/object_tempo.h"

#include <algorithm>
#include <cmath>

#include "effects/chains/object_audio_state.h"
#include "effects/tempo/tempo_pitch_effect.h"
#include "engine/core/lists.h"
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

int GetObjectStretchState(rx::ProjektInfo* project, float* smallest, float* largest) {
  float low = 1.0f, high = 1.0f;
  int state = 0;
  if (project != nullptr) {
    for (auto* t = rx::ListFirstAs<rx::SampleInfo>(&project->pi_Samples); t; t = rx::ListNextAs(t)) {
      for (auto* o = rx::ListFirstAs<rx::PlayListEntry>(&t->si_Objects); o; o = rx::ListNextAs(o)) {
        if (o->ple_Kind != rx::kEntryObject) continue;
        const CTempoPitchEff* e = FindObjectTempoEffect(o);
        if (e == nullptr) continue;
        const float factor = e->tempoFactor;
        if (state == 0) low = high = factor;
        low = std::min(low, factor);
        high = std::max(high, factor);
        state = std::max(state, std::fabs(factor - 1.0f) > 0.001f ? 2 : 1);
      }
    }
  }
  if (smallest != nullptr) *smallest = low;
  if (largest != nullptr) *largest = high;
  return state;
}
