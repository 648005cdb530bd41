#pragma once
// The tempo and pitch of an audio object. The audible work is done by the
// time-stretch effects of the object's first chain: the tempo/pitch/resample
// container (150) with its tempo/pitch effect (148) and resampler (149), or
// the inverse resampler (156). The object keeps mirrors of their settings in
// its own fields, read while the chain has no such effect and handed to a
// container when one is made. Readers prefer the chain; setters write the
// chain (on an edit copy the caller ends) and keep the fields in step.
//
// User-interface thread, except where a function says otherwise; the
// playback thread reads the effects while it mixes, so a chain's members
// are only touched under its member lock.
#include <cstdint>

namespace rx {
struct PlayListEntry;
struct ProjektInfo;
}
class CAudioEffect;

// Option bits of the getters and setters.
// The object's long-transition hint (second flag word).
inline constexpr uint32_t kObjectLongTransitionHint = 0x2000000;
inline constexpr uint32_t kTempoOptCreate = 0x1;          // create the effect; switch on exactly when audible
inline constexpr uint32_t kTempoOptKeepTempo = 0x2;       // leave the tempo factor unchanged
inline constexpr uint32_t kTempoOptKeepPitch = 0x4;       // leave the pitch factor unchanged
inline constexpr uint32_t kTempoOptSelectResampler = 0x8;  // container parameter 5 = 1
inline constexpr uint32_t kTempoOptSelectTempoPitch = 0x10;  // container parameter 5 = 0 (0x20 too)
inline constexpr uint32_t kTempoOptSelectTempoPitch2 = 0x20;
inline constexpr uint32_t kTempoOptAnyState = 0x40;       // switched-off and bypassed effects count too
inline constexpr uint32_t kTempoOptGroup = 0x100;         // every effect of group 140
inline constexpr uint32_t kTempoOptContainer = 0x200;     // only the container 150
inline constexpr uint32_t kTempoOptInverse = 0x400;       // only the inverse resampler 156
inline constexpr uint32_t kTempoOptForce = 0x1000;        // apply even an unchanged value
inline constexpr uint32_t kTempoOptRedraw = 0x2000;       // redraw the arrangement after a length change
inline constexpr uint32_t kTempoOptKeepLength = 0x4000;   // the object's length stays
inline constexpr uint32_t kTempoOptNoFlagDefault = 0x8000;  // no algorithm from the object's mode bits

// Tempo/pitch switch bits (the object's stored flag word) and the parameters
// of the tempo/pitch effect they mirror.
inline constexpr uint32_t kTempoFlagAutoPatched = 0x1;     // parameter 6
inline constexpr uint32_t kTempoFlagFormantCorrection = 0x2;  // parameter 9
inline constexpr uint32_t kTempoFlagAutomation = 0x4;      // parameter 17
inline constexpr uint32_t kTempoFlagSliceResampling = 0x8;  // parameter 18
inline constexpr uint32_t kTempoFlagHqGrains = 0x10;       // parameter 22
// The parameter a single switch bit mirrors; -1 for any other value.
int32_t TempoFlagParameter(uint32_t bit);
// The object's second flag word carries the first two switches as its
// tempo change (0x40) and pitch change (0x100000) bits in the project file.
inline constexpr uint32_t kObjectTempoChangeOn = 0x40;
inline constexpr uint32_t kObjectPitchChangeOn = 0x100000;

// The speeds an object can play at: the widest range of the container's
// members (the resampler's lowest, the highest of both). Beyond it the
// object's length would be made from a speed no member plays.
inline constexpr float kMinimumObjectTempo = 0.00001f;
inline constexpr float kMaximumObjectTempo = 10.0f;

// Effects of the object chain that stretch.
inline constexpr int32_t kTempoContainerId = 150;
inline constexpr int32_t kInverseResamplerId = 156;
inline constexpr int32_t kStretchGroupId = 140;
inline constexpr int32_t kShortFloatConverterId = 15;
// Chain state flag: the tempo factor, algorithm or automation changed; the
// mix restarts the chain.
inline constexpr uint32_t kChainTempoChanged = 0x10000;

// Arguments of the parameter setters that mean "no change".
inline constexpr int32_t kKeepAlgorithm = -1;
inline constexpr float kKeepFormant = -100.0f;
inline constexpr float kKeepSmoothing = -100.0f;
inline constexpr int32_t kKeepVoices = -1;
inline constexpr float kKeepOffset = -1.0f;

// Object algorithm code and the algorithm parameter (3) value of the working
// effect: codes 1 and 256 work in the resampler, the others in the
// tempo/pitch effect. False for a code without a value.
bool StretchCodeToParameter(int32_t code, bool* resampler, float* value);
// The code of a tempo/pitch effect's parameter 3 (0 for 0; -1 for 6 and
// values outside the table); of a resampler's: 256 for 1, else 1.
int32_t StretchParameterToCode(float value, bool resampler);

// ---- chain level (chain = an object's chain 0, holder = its slot) -------------------

// Product of the tempo factors and sum of the pitch factors of the working
// time-stretch effects; true when any of them is active and not bypassed.
// `effect` receives the last effect visited.
bool GetChainTempoPitchFactors(CAudioEffect* chain, float* tempo, float* pitch, uint32_t options,
                               CAudioEffect** effect);
// Writes the factors into the working effect of the chain's edit copy; true
// when anything changed.
bool SetChainTempoPitchFactor(CAudioEffect** holder, float tempo, float pitch, uint32_t options);
// The algorithm code of the working time-stretch effect (0 when none).
[[nodiscard]] int32_t GetChainStretchAlgorithm(CAudioEffect* chain);
// Algorithm, formant, smoothing, one switch bit, voices and time offset
// into the container of the chain's edit copy; the kKeep values and bits 0
// mean no change. True when anything changed.
bool SetChainTempoPitchParams(CAudioEffect** holder, int32_t code, float formant, float smoothing, int32_t bits,
                              int32_t voices, float offset, bool flagValue, uint32_t options);
float GetChainFormantFactor(CAudioEffect* chain, uint32_t options, CAudioEffect** effect);
float GetChainAutomationSmoothing(CAudioEffect* chain, uint32_t options, CAudioEffect** effect);
// `effect` is set only when a tempo/pitch effect answered.
bool GetChainTempoPitchFlag(CAudioEffect* chain, uint32_t bit, uint32_t options, CAudioEffect** effect);
// -1 when the chain has no tempo/pitch effect.
int32_t GetChainHarmonizerVoices(CAudioEffect* chain, uint32_t options, CAudioEffect** effect);
// The algorithm of a chain's new tempo/pitch effect (parameter 3 still 0)
// chosen from the object's source material; false when there is none to
// choose for.
bool SetChainStretchAlgorithm(CAudioEffect** holder, rx::PlayListEntry* object, CAudioEffect* chain);
// Keeps the short/float converter right behind the container or inverse
// resampler, and takes it out of a chain that has neither. False when the
// converter could not be put in its place.
bool EnsureTempoConverter(CAudioEffect* chain);

// ---- object level -----------------------------------------------------------------------

// Defaults 1 and 0; returns the chain's active answer (false without one).
bool GetObjectTempoPitchFactors(rx::PlayListEntry* object, float* tempo, float* pitch, uint32_t options,
                                CAudioEffect** effect);
[[nodiscard]] float GetObjectTempoFactor(rx::PlayListEntry* object, uint32_t options);
[[nodiscard]] float GetObjectPitchFactor(rx::PlayListEntry* object, uint32_t options);
[[nodiscard]] float GetObjectFormantFactor(rx::PlayListEntry* object, uint32_t options);
[[nodiscard]] float GetObjectAutomationSmoothing(rx::PlayListEntry* object, uint32_t options);
[[nodiscard]] int32_t GetObjectHarmonizerVoices(rx::PlayListEntry* object, uint32_t options);
[[nodiscard]] bool GetObjectTempoPitchFlag(rx::PlayListEntry* object, uint32_t bit, uint32_t options);
// The chain's code; when that is 0 the code of the object's mode bits (0
// with kTempoOptNoFlagDefault); 0 for an object that is not audio.
[[nodiscard]] int32_t GetObjectStretchAlgorithm(rx::PlayListEntry* object, uint32_t options);

// Over the objects of an arrangement that play through a tempo/pitch
// effect: 0 there is none, 1 every tempo factor lies within 0.001 of 1.0,
// 2 one lies further away. The smallest and largest factor when asked (1.0
// without such objects).
int GetObjectStretchState(rx::ProjektInfo* project, float* smallest, float* largest);

// Setters: true when anything changed (chain or stored fields).
bool SetObjectTempoPitch(rx::PlayListEntry* object, float tempo, float pitch, uint32_t options);
bool SetObjectTempoPitchParams(rx::PlayListEntry* object, int32_t code, float formant, float smoothing, int32_t bits,
                               int32_t voices, float offset, bool flagValue, uint32_t options);
bool SetObjectTempoFactor(rx::PlayListEntry* object, float tempo, uint32_t options);
bool SetObjectPitchFactor(rx::PlayListEntry* object, float pitch, uint32_t options);
bool SetObjectStretchAlgorithm(rx::PlayListEntry* object, int32_t code, uint32_t options);
bool SetObjectFormantFactor(rx::PlayListEntry* object, float formant, uint32_t options);
bool SetObjectAutomationSmoothing(rx::PlayListEntry* object, float time, uint32_t options);
bool SetObjectTempoPitchFlag(rx::PlayListEntry* object, uint32_t bits, bool value, uint32_t options);
bool SetObjectHarmonizerVoices(rx::PlayListEntry* object, int32_t count, uint32_t options);
bool SetObjectHarmonizerOffset(rx::PlayListEntry* object, float offset, uint32_t options);
// Direction 0: the stored fields into the chain; 1: the chain's values into
// the stored fields. Takes the PlayLock. False for another direction.
bool ApplyObjectTempoPitchState(rx::PlayListEntry* object, int direction, uint32_t options);
// Sets the object's algorithm mode bit from its source's material kind,
// unless a mode bit is set already. Called when an object is inserted.
void MarkObjectSourceKind(rx::PlayListEntry* object);

// Lets the project file write and restore an object's tempo, pitch,
// stretch algorithm and formant through these settings.
void InstallObjectTempoRecordHooks();
