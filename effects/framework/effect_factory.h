#pragma once
// The effect factory: every effect is made from its type id.
#include <cstdint>

#include "effects/framework/audio_effect.h"

// Factory flag bit 0 allows the facade ids 200-202, 350-352 and 360-362.
constexpr uint32_t kFactoryAllowFacades = 0x1;

// A new effect with one reference, or null for an unknown id, a facade id
// without permission or when memory ran out.
CAudioEffect* CreateAudioEffect(AudioEffectId id, const TAFXStreamInfo* stream = nullptr, uint32_t flags = 0);

// Makes the object of one class; the factory applies presets and stream
// settings afterwards.
using AudioEffectConstructor = CAudioEffect* (*)(AudioEffectId id, const TAFXStreamInfo* stream);
// Binds the class of an effect id whose code lives outside the framework
// (the concrete effects). Replaces an earlier binding; null removes it.
void RegisterAudioEffectConstructor(AudioEffectId id, AudioEffectConstructor make);
// The class bound to an id, null when none is.
AudioEffectConstructor FindAudioEffectConstructor(AudioEffectId id);

// Puts `replacement` into the holder in place of the effect it holds, giving
// it the old effect's formats and play state; stops the old effect's play and
// releases it when asked. False for no holder, an empty holder or no
// replacement.
bool ReplaceChainKeepingPlayState(CAudioEffect** holder, CAudioEffect* replacement, bool releaseOld);
