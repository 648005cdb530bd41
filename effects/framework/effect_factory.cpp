/*
 * Turns an effect id into a configured effect object and lets callers swap one chain for another
 * during play. CreateAudioEffect first needs a row for the id in kEntries, then takes the
 * registered constructor or, without one, the built-in class, and finally applies stream settings
 * and a start preset. The binding table is shared by all callers and guarded by one mutex.
 * Bindings must be in place before the first creation of ids that have no built-in class.
 */
#include "effects/framework/effect_factory.h"

#include "effects/chains/chain_core.h"
#include "effects/declick/declick_chain.h"
#include "effects/dynamics/dynamics_effects.h"
#include "effects/dynamics/multiband_effect.h"
#include "effects/enhancers/brilliance_effect.h"
#include "effects/enhancers/multiband_enhancer.h"
#include "effects/enhancers/fft_designer_effect.h"

#include <mutex>
#include <new>

#include "effects/framework/framework_effects.h"
#include "effects/restoration/restoration_effects.h"
#include "effects/tempo/tempo_pitch_effect.h"

namespace {

// What the factory applies after creation.
enum PresetRule { kNoPreset, kPresetOne, kFixed, kIdMinus };

// One inclusive id range with its start preset rule; a facade row is refused unless the caller
// passes kFactoryAllowFacades.
struct FactoryEntry {
  AudioEffectId first, last;
  PresetRule rule;
  int value;  // preset index (kFixed) or the id it is counted from (kIdMinus)
  bool facade;
};

// The ranges do not overlap, so their order is free. An id without a row cannot be created, even
// when a constructor is registered for it.
constexpr FactoryEntry kEntries[] = {
    {1, 1, kPresetOne, 0, false},       {3, 3, kPresetOne, 0, false},       {15, 15, kPresetOne, 0, false},
    {17, 17, kPresetOne, 0, false},     {22, 22, kPresetOne, 0, false},     {24, 30, kIdMinus, 24, false},
    {40, 40, kFixed, 0, false},         {46, 46, kFixed, 0, false},         {43, 45, kPresetOne, 0, false},
    {47, 51, kPresetOne, 0, false},     {53, 53, kPresetOne, 0, false},     {55, 55, kPresetOne, 0, false},
    {81, 81, kPresetOne, 0, false},     {84, 88, kIdMinus, 84, false},      {101, 101, kFixed, 0, false},
    {102, 102, kNoPreset, 0, false},    {120, 127, kPresetOne, 0, false},   {142, 144, kPresetOne, 0, false},
    {147, 150, kPresetOne, 0, false},   {156, 156, kPresetOne, 0, false},   {171, 172, kPresetOne, 0, false},
    {192, 193, kPresetOne, 0, false},   {200, 202, kPresetOne, 0, true},    {350, 352, kPresetOne, 0, true},
    {360, 362, kPresetOne, 0, true},    {203, 203, kPresetOne, 0, false},   {353, 353, kPresetOne, 0, false},
    {363, 363, kPresetOne, 0, false},   {210, 210, kPresetOne, 0, false},   {212, 212, kPresetOne, 0, false},
    {222, 222, kPresetOne, 0, false},   {235, 235, kPresetOne, 0, false},   {237, 237, kFixed, 0, false},
    {400, 400, kFixed, 0, false},       {238, 239, kNoPreset, 0, false},    {243, 243, kNoPreset, 0, false},
    {302, 312, kPresetOne, 0, false},
};

// The reverb kind of the default object chain: silent until a room is picked.
constexpr AudioEffectId kNoReverbId = 24;

const FactoryEntry* FindEntry(AudioEffectId id) {
  for (const FactoryEntry& e : kEntries)
    if (id >= e.first && id <= e.last) return &e;
  return nullptr;
}

// Guards both the table and its count. Entries 0 to g_registered - 1 are in use, with at most one
// per id.
std::mutex g_registryLock;
struct Registered {
  AudioEffectId id;
  AudioEffectConstructor make;
};
Registered g_registry[256];
int g_registered = 0;

// The pointer is copied out under the lock and called after it is released, so a constructor may
// create further effects without blocking on this mutex.
AudioEffectConstructor RegisteredConstructor(AudioEffectId id) {
  std::lock_guard<std::mutex> g(g_registryLock);
  for (int i = 0; i < g_registered; ++i)
    if (g_registry[i].id == id) return g_registry[i].make;
  return nullptr;
}

// Ids 142, 143 and 144 differ in class and in the mode set here (0, 1 and 2). A failed allocation
// passes through as null.
CAudioEffect* MakeTempoVariant(CTempoPitchEff* e, float mode) {
  if (e) e->SetParameterValueById(kTempoPitchModeParameter, mode, false, true);
  return e;
}

// Three ids share each facade class, so the object has to be told which one it was made for: 200,
// 350 and 360 all give a CVirtualDenoiser.
CAudioEffect* StandAlone(CVirtualAudioEffect* facade, AudioEffectId id) {
  if (facade) facade->SetStandAloneId(id);
  return facade;
}

// The classes of the framework itself; the concrete effects are registered.
CAudioEffect* MakeBuiltIn(AudioEffectId id, const TAFXStreamInfo* stream) {
  // Ids that have a table row but no case, such as 24 to 30, give null here and depend on a
  // registered constructor.
  switch (id) {
    case 1: return CreateAudioEffectChain(stream);
    case 3: return new (std::nothrow) CNULLEffect();
    case 15: return new (std::nothrow) CAFXShortFloatConverter(stream);
    case 17: return new (std::nothrow) CAFXMonoStereoConverter();
    case 142: return MakeTempoVariant(new (std::nothrow) CTempoPitchInvalid(), 0.0f);
    case 143: return MakeTempoVariant(new (std::nothrow) CTempoPitchStandard(), 1.0f);
    case 144: return MakeTempoVariant(new (std::nothrow) CTempoPitchBeatMarker(), 2.0f);
    case 148: return new (std::nothrow) CTempoPitchEff(stream);
    case 193: return new (std::nothrow) CAEDeclipper(stream);
    case 237: case 400: return new (std::nothrow) CVelDynamics(id, stream);
    case 235: return new (std::nothrow) CMultibandEnhancer(stream);
    case 238: return new (std::nothrow) CMultibandDynAdv(stream);
    case 239: return new (std::nothrow) CBrillianceEnhancer(stream);
    case 243: return new (std::nothrow) CSpectrInt(stream);
    case 210: return new (std::nothrow) CDeclickDecrackChain(stream);
    case 203: case 353: case 363: return new (std::nothrow) CCompoundDenoisDehiss(id, stream);
    case 200: case 350: case 360: return StandAlone(new (std::nothrow) CVirtualDenoiser(nullptr, stream), id);
    case 201: case 351: case 361: return StandAlone(new (std::nothrow) CVirtualDehisser(nullptr, stream), id);
    case 202: case 352: case 362:
      return StandAlone(new (std::nothrow) CVirtualFFT_Filter(nullptr, stream, false), id);
    case 212: return new (std::nothrow) CDeclicker(stream, true);
    case 222: return new (std::nothrow) CDecrackler(stream, true);
    default: return nullptr;
  }
}

}  // namespace

void RegisterAudioEffectConstructor(AudioEffectId id, AudioEffectConstructor make) {
  std::lock_guard<std::mutex> g(g_registryLock);
  for (int i = 0; i < g_registered; ++i) {
    if (g_registry[i].id != id) continue;
    if (make) {
      g_registry[i].make = make;
    } else {
      // The last entry fills the gap, so the used part stays dense: removing slot 2 of 5 moves
      // slot 4 there and leaves 4 entries.
      g_registry[i] = g_registry[--g_registered];
    }
    return;
  }
  // A new id is stored only while one of the 256 slots is free; replacing a bound id needs no free
  // slot.
  if (make && g_registered < static_cast<int>(sizeof g_registry / sizeof *g_registry))
    g_registry[g_registered++] = {id, make};
}

AudioEffectConstructor FindAudioEffectConstructor(AudioEffectId id) { return RegisteredConstructor(id); }

CAudioEffect* CreateAudioEffect(AudioEffectId id, const TAFXStreamInfo* stream, uint32_t flags) {
  const FactoryEntry* entry = FindEntry(id);
  if (!entry) return nullptr;
  if (entry->facade && !(flags & kFactoryAllowFacades)) return nullptr;
  CAudioEffect* effect = nullptr;
  // A registered constructor takes precedence over the built-in class of the same id.
  if (AudioEffectConstructor make = RegisteredConstructor(id))
    effect = make(id, stream);
  else
    effect = MakeBuiltIn(id, stream);
  if (!effect) return nullptr;

  if (stream) {
    if (stream->sampleRate > 0) effect->SetProperty(1, stream->sampleRate);
    // The bit is merged into the effect's own description so that its other fields stay.
    // GlobalPlayStart carries this bit over when it takes a new description.
    if (stream->flags & 0x400) {
      TAFXStreamInfo info = effect->GetStreamInfo();
      info.flags |= 0x400;
      effect->SetStreamInfo(info);
    }
    if ((stream->contextKind == 0 || stream->contextKind == 3) && effect->GetEffectClass() != AFX_CLASS_CHAIN &&
        !effect->IsOn())
      effect->SetFlags(EFFECT_DORMANT);
  }

  // Preset 0 is a real index, so -1 means that none is applied. Under kIdMinus the id picks the
  // preset: 86 counted from 84 gives 2.
  int preset = -1;
  switch (entry->rule) {
    case kNoPreset: break;
    case kPresetOne: preset = 1; break;
    case kFixed: preset = entry->value; break;
    case kIdMinus: preset = id - entry->value; break;
  }
  // Id 24 is the chains' "no reverb" kind, and preset 0 stands for the
  // neutral setting; the room list's first entry is a 45 % room, so applying
  // it would give every default chain a reverb nobody asked for. The
  // declared defaults (dry/wet 0) are the neutral setting.
  if (id == kNoReverbId) preset = -1;
  if (preset >= 0) {
    // When the chosen index has no preset, preset 1 is tried; if that is absent too, the effect
    // keeps its declared defaults.
    if (!effect->GetPreset(preset)) preset = 1;
    if (effect->GetPreset(preset)) {
      effect->ApplyPreset(preset);
      effect->TestParamsChanged(true);
    }
  }
  // This chain's two members get their own first presets, apart from the preset of the chain
  // itself.
  if (id == 210) {
    if (CAudioEffect* m = effect->FindEffect(211, 8)) m->ApplyPreset(1);
    if (CAudioEffect* m = effect->FindEffect(221, 8)) m->ApplyPreset(1);
  }
  return effect;
}

// Swapping an effect for itself succeeds without touching play or releasing anything, even with
// releaseOld set.
bool ReplaceChainKeepingPlayState(CAudioEffect** holder, CAudioEffect* replacement, bool releaseOld) {
  if (!holder || !*holder || !replacement) return false;
  CAudioEffect* old = *holder;
  if (old == replacement) return true;
  // The formats go over first: LocalPlayStart fails without them, and the old effect's
  // LocalPlayStop clears its own.
  if (old->GetInputFormat()) replacement->SetProperty(4, old->GetInputFormat());
  if (old->GetOutputFormat()) replacement->SetProperty(5, old->GetOutputFormat());
  // Both states are read before anything stops, because the stops below clear these flags.
  const bool global = old->HasFlag(EFFECT_GLOBAL_PLAYING);
  const bool local = old->HasFlag(EFFECT_LOCAL_PLAYING);
  if (global && !replacement->HasFlag(EFFECT_GLOBAL_PLAYING)) {
    TAFXStreamInfo info = old->GetStreamInfo();
    replacement->GlobalPlayStart(&info);
  }
  // An asynchronous fill starts the new chain's local play itself.
  if (local && !old->HasFlag(EFFECT_HAS_ASYNCH_FILL_FUNC) && !replacement->HasFlag(EFFECT_LOCAL_PLAYING))
    replacement->LocalPlayStart(0);
  // The new chain plays before the old one stops, so playback never meets
  // an empty holder.
  *holder = replacement;
  // Local play ends before global play, the reverse of the start order, and a calculation still
  // running is waited for first.
  if (local) {
    old->WaitWhileCalculating();
    old->LocalPlayStop();
  }
  if (global) old->GlobalPlayStop();
  if (releaseOld) old->Release();
  return true;
}
