#pragma once
// The tempo and pitch of an audio object, kept in the tempo/pitch effect of
// its first effect chain; without such an effect an object plays at its
// stored speed with no pitch change.
#include <cstdint>

namespace rx {
struct PlayListEntry;
struct ProjektInfo;
}
class CTempoPitchEff;

// The object's tempo/pitch effect, or null.
CTempoPitchEff* FindObjectTempoEffect(rx::PlayListEntry* object);
float GetObjectTempoFactor(rx::PlayListEntry* object);
float GetObjectPitchFactor(rx::PlayListEntry* object);
float GetObjectFormantFactor(rx::PlayListEntry* object);
// Flags 1 tempo change, 2 pitch change, 4 automation, 16 high-quality grain.
bool GetObjectTempoPitchFlag(rx::PlayListEntry* object, uint32_t flag);
void SetObjectTempoFactor(rx::PlayListEntry* object, float factor);
void SetObjectPitchFactor(rx::PlayListEntry* object, float value);
void SetObjectStretchAlgorithm(rx::PlayListEntry* object, int32_t code, bool apply);
void SetObjectTempoPitchFlag(rx::PlayListEntry* object, uint32_t flag, bool on);
// The effect's algorithm code; without an effect the one the object's
// stretch-mode bits name.
int32_t GetObjectStretchAlgorithm(rx::PlayListEntry* object);

// Over the objects of an arrangement that play through a tempo/pitch
// effect: 0 there is none, 1 every tempo factor lies within 0.001 of 1.0,
// 2 one lies further away. The smallest and largest factor when asked (1.0
// without such objects).
int GetObjectStretchState(rx::ProjektInfo* project, float* smallest, float* largest);
