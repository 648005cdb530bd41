/*
 * Reads and sets the tempo, pitch, formant, algorithm and harmonizer settings of audio objects on
 * two levels: in the effects of a chain and in the stored fields of the play-list entry that owns
 * it. The object setters funnel into SetObjectTempoPitch or SetObjectTempoPitchParams, which find
 * or create the stretch effect, pass the chain's holder to the chain-level setter and bring the
 * entry's fields in line. Chain setters work on an edit copy begun through that holder, so a chain
 * pointer taken earlier is not used after them. The object getters ask the chain first and use the
 * stored fields when there is no chain or, for some settings, when the chain has no answer.
 * ApplyObjectTempoPitchState copies the whole set in one direction and also fills a container that
 * was just created.
 */
#include "effects/tempo/object_tempo.h"

#include <algorithm>
#include <cmath>

#include "effects/chains/chain_core.h"
#include "effects/chains/object_play_state.h"
#include "effects/services/chain_edit_copies.h"
#include "effects/services/project_beats.h"
#include "effects/services/project_chains.h"
#include "effects/tempo/tempo_container.h"
#include "effects/tempo/tempo_pitch_effect.h"
#include "effects/tempo/tempo_setup.h"
#include "engine/core/locks.h"
#include "engine/core/records.h"
#include "engine/edit/arr_hooks.h"
#include "engine/edit/wave_chunks.h"
#include "engine/mixing/effect_slots.h"
#include "engine/playback/object_positions.h"
#include "engine/projectfile/project_binding.h"
#include "engine/project/projects.h"

namespace {

constexpr float kTolerance = 1e-6f;
// Searches that do not create members the chain's id list names.
constexpr uint32_t kFindOnly = 0x40;
// Search flag of active effects only.
constexpr uint32_t kActiveOnly = 0x20;
// Samples with either flag cannot follow tempo automation.
constexpr uint32_t kNoAutomationSampleFlags = 0x8 | 0x8000;

// A NaN on either side makes the comparison false and so reads as "no difference".
bool Differs(float a, float b) { return std::fabs(a - b) >= kTolerance; }

// The range query serves only as a test that the id exists; the three values are thrown away. Null
// gives false, so the result of a lookup can be passed in unchecked.
bool HasParameter(CAudioEffect* e, int32_t id) {
  float lo = 0.0f, hi = 0.0f, def = 0.0f;
  return e && e->GetParameterRangeById(id, &lo, &hi, &def);
}

// Null and effects of another class both give null, so callers need one test for "no chain to
// walk".
CAudioEffChain* AsChain(CAudioEffect* e) {
  return e && e->GetEffectClass() == AFX_CLASS_CHAIN ? dynamic_cast<CAudioEffChain*>(e) : nullptr;
}

// The first direct member of the chain with the id, or null.
CAudioEffect* FindDirect(CAudioEffect* chain, int32_t id) {
  CAudioEffChain* c = AsChain(chain);
  if (!c) return nullptr;
  // Callers such as SetChainTempoPitchFactor already hold this lock on the same chain, so it has
  // to allow being taken twice by one thread. It ends with the return: from then on the member
  // found is covered only by a lock the caller holds.
  MemberLockScope members(c);
  for (int i = 0; i < c->GetMemberCount(); ++i)
    if (CAudioEffect* m = c->MemberAt(i); m && m->GetEffectId() == id) return m;
  return nullptr;
}

// Unlike FindDirect this asks the container itself, and a null container gives null. Merely
// reading a setting must not build a member that is not there yet.
CAudioEffect* Member(CAudioEffect* container, int32_t id) {
  return container ? container->FindEffect(id, kFindOnly) : nullptr;
}

// The selection is a float parameter, 0 for the tempo/pitch member and 1 for the resampler. Select
// writes exactly these two values, for which this half-way test and the kTolerance test in the
// readers agree.
bool ResamplerSelected(CAudioEffect* container) {
  return container->GetParameterValueById(kEffectSelectionParameter) > 0.5f;
}

// Call it after the new parameters are written, since the on state follows from them: an effect
// without an audible setting is switched off, not on. The bypass is lifted only from an effect
// that ends up on.
void SwitchToAudibleState(CAudioEffect* e) {
  const bool audible = e->HasAudibleSetting(0);
  if (e->IsOn() != audible) e->SetOn(audible);
  if (e->IsOn() && e->IsBypassed()) e->SetBypass(false);
}

// Selects the resampler or the tempo/pitch member of the container and lets
// it hand the tempo over; the member left is switched off. True when the
// selection changed.
bool Select(CAudioEffect* chain, CAudioEffect* container, bool resampler) {
  const float want = resampler ? 1.0f : 0.0f;
  // Already selected: no hand-over is run and the chain is not marked as changed.
  if (!Differs(container->GetParameterValueById(kEffectSelectionParameter), want)) return false;
  container->SetParameterValueById(kEffectSelectionParameter, want, false);
  if (auto* c = dynamic_cast<CTempoPitchResampleEffContainer*>(container)) c->ApplyPendingChanges(0, 1);
  chain->SetFlags(kChainTempoChanged);
  // The selection is read back after the hand-over. The member being left is switched off only if
  // the container really holds the wanted value; otherwise it stays as it was.
  if (!Differs(container->GetParameterValueById(kEffectSelectionParameter), want)) {
    CAudioEffect* other = Member(container, resampler ? kTempoPitchId : kResamplerId);
    if (other && other->IsOn()) other->SetOn(false);
  }
  return true;
}

// Sets a parameter the effect has when it differs by the tolerance or more.
bool SetIfDiffers(CAudioEffect* e, int32_t id, float value) {
  if (!HasParameter(e, id) || !Differs(e->GetParameterValueById(id), value)) return false;
  e->SetParameterValueById(id, value, true, true);
  return true;
}

// The chain of the holder to edit: its edit copy, begun when it has none.
CAudioEffect* EditedChain(CAudioEffect** holder) {
  if (!holder || !*holder) return nullptr;
  // An edit copy already begun is used again, so several setters in a row collect their changes in
  // the same one.
  if ((*holder)->HasEditCopy()) return *holder;
  return rx::effects::BeginChainEditCopy(holder);
}

// Gives the address of the slot, not the chain in it, because BeginChainEditCopy works through the
// holder. Null when the entry has no effect array, a count of 0 or an empty first slot.
CAudioEffect** ObjectHolder(rx::PlayListEntry* object) {
  return object && object->ple_Effects && object->ple_EffectCount > 0 && object->ple_Effects[0]
             ? &object->ple_Effects[0]
             : nullptr;
}

// Fetch the chain anew after a setter has run, as SetObjectTempoPitchParams does: the setters
// begin an edit copy through the holder, and what was read before may no longer be the chain in
// it.
CAudioEffect* ObjectChain(rx::PlayListEntry* object) {
  CAudioEffect** holder = ObjectHolder(object);
  return holder ? *holder : nullptr;
}

// The first tempo/pitch effect of the chain (inside a container too).
CAudioEffect* FindTempoPitch(CAudioEffect* chain, uint32_t search) {
  return chain ? chain->FindEffect(kTempoPitchId, search | kFindOnly) : nullptr;
}

// The container option wins when both are set, the same precedence GetChainTempoPitchFactors uses.
bool UsesInverse(uint32_t options) { return (options & kTempoOptInverse) && !(options & kTempoOptContainer); }

// The object's time-stretch effect of the options, created with the
// stored settings when `create` is set and it is missing.
CAudioEffect* ObjectStretchEffect(rx::PlayListEntry* object, uint32_t options, bool create, bool* created) {
  const int32_t id = UsesInverse(options) ? kInverseResamplerId : kTempoContainerId;
  CAudioEffect* effect = FindDirect(ObjectChain(object), id);
  // `created` stays untouched here, so callers set it to false beforehand.
  if (effect || !create) return effect;
  effect = rx::GetOrCreateObjectEffect(object, id, true, nullptr);
  // A new container knows nothing of the object yet, so it gets the chain's formats and then the
  // stored fields. The setters called for that come back to this function, find the container
  // among the direct members and do not create another.
  if (effect && id == kTempoContainerId) {
    rx::effects::SyncObjectChainFormats(object, nullptr, effect);
    ApplyObjectTempoPitchState(object, 0, options);
  }
  if (created) *created = effect != nullptr;
  return effect;
}

}  // namespace

// Takes exactly one bit. A mask of two flags matches no case and gives -1, which is why
// ApplyObjectTempoPitchState passes the flags one by one.
int32_t TempoFlagParameter(uint32_t bit) {
  switch (bit) {
    case kTempoFlagAutoPatched: return kAutoPatchedParameter;
    case kTempoFlagFormantCorrection: return kFormantCorrectionParameter;
    case kTempoFlagAutomation: return kAutomationParameter;
    case kTempoFlagSliceResampling: return kSliceResamplingParameter;
    case kTempoFlagHqGrains: return kHqGrainParameter;
    default: return -1;
  }
}

bool StretchCodeToParameter(int32_t code, bool* resampler, float* value) {
  bool r = false;
  float v = 0.0f;
  // Codes 1 and 256 are the two modes of the resampler, parameter 0 and 1. All others are looked
  // up in the table of the tempo/pitch member.
  if (code == 1 || code == 256) {
    r = true;
    v = code == 256 ? 1.0f : 0.0f;
  } else {
    const rx::tempo::StretchCodeInfo* row = rx::tempo::FindStretchCode(code);
    // An unknown code, or a row without a parameter value, fails before either output is written.
    if (!row || row->parameter < 0) return false;
    v = static_cast<float>(row->parameter);
  }
  if (resampler) *resampler = r;
  if (value) *value = v;
  return true;
}

// The way back from StretchCodeToParameter. A resampler yields 256 at 1.0 and 1 at any other
// value. For the tempo/pitch member 0 stays 0, which the getters treat as "no algorithm set", and
// a value without a code gives -1.
int32_t StretchParameterToCode(float value, bool resampler) {
  if (resampler) return std::fabs(value - 1.0f) < kTolerance ? 256 : 1;
  if (std::fabs(value) < kTolerance) return 0;
  const int32_t code = rx::tempo::AlgorithmParameterToCode(value);
  return code < 0 ? -1 : code;
}

// ---- chain level ----------------------------------------------------------------------------

bool GetChainTempoPitchFactors(CAudioEffect* chain, float* tempo, float* pitch, uint32_t options,
                               CAudioEffect** effect) {
  // Tempos multiply and pitches add, so these are the neutral starts. Two direct stretch effects
  // with tempo 1.5 and 0.5 and pitch 2 and -1 give 0.75 and 1 in group mode.
  float t = 1.0f, p = 0.0f;
  bool active = false;
  CAudioEffect* last = nullptr;
  const bool anyState = (options & kTempoOptAnyState) != 0;
  // Leaves exactly one way of searching: group beats container, container beats inverse, and with
  // none of the three given the group is taken.
  if (options & kTempoOptGroup)
    options &= ~(kTempoOptContainer | kTempoOptInverse);
  else if (options & kTempoOptContainer)
    options &= ~kTempoOptInverse;
  else if (!(options & kTempoOptInverse))
    options |= kTempoOptGroup;
  // Container and inverse mode look at the first match alone; group mode gathers over the whole
  // chain.
  const bool firstOnly = (options & (kTempoOptContainer | kTempoOptInverse)) != 0;
  // Bypass is not looked at here: a bypassed but active effect still matches and is reported to
  // the caller, even where its factors are left out.
  auto matches = [anyState](CAudioEffect* e) { return e && (anyState || e->IsActive()); };
  // `last` is set before the factors are tested, so the caller can tell a chain with a neutral or
  // bypassed effect from one with none; GetObjectStretchState relies on this.
  auto visit = [&](CAudioEffect* e, bool working) {
    last = e;
    // The selected member of a container counts even while bypassed, a direct stretch effect only
    // with kTempoOptAnyState.
    if ((working || anyState || !e->IsBypassed()) && HasParameter(e, 0) && HasParameter(e, 1)) {
      t *= e->GetParameterValueById(0);
      p += e->GetParameterValueById(1);
    }
    // The return value is stricter than the factors: it needs an effect that is both active and
    // not bypassed, so factors other than neutral can come with false.
    if (e->IsActive() && !e->IsBypassed()) active = true;
  };
  if (CAudioEffChain* c = AsChain(chain)) {
    MemberLockScope members(c);
    for (int i = 0; i < c->GetMemberCount(); ++i) {
      CAudioEffect* m = c->MemberAt(i);
      if (!m) continue;
      const int32_t id = m->GetEffectId();
      if (id == kTempoContainerId) {
        if (!(options & (kTempoOptGroup | kTempoOptContainer))) continue;
        MemberLockScope inner(m);
        CAudioEffect* tp = Member(m, kTempoPitchId);
        CAudioEffect* rs = Member(m, kResamplerId);
        // In container mode the container's own state decides; in group mode one matching inner
        // member is enough, even if it is not the selected one.
        const bool found = (options & kTempoOptContainer) ? matches(m) : (matches(tp) || matches(rs));
        if (!found) continue;
        // Only the member the selection names works.
        CAudioEffect* working = m->GetParameterValueById(kEffectSelectionParameter) > kTolerance ? rs : tp;
        if (working) visit(working, true);
      } else if (((options & kTempoOptGroup) && EffectIdMatchesGroup(id, kStretchGroupId)) ||
                 ((options & kTempoOptInverse) && id == kInverseResamplerId)) {
        if (!matches(m)) continue;
        visit(m, false);
      } else {
        continue;
      }
      // Also reached when the container matched but its selected member is missing. Container mode
      // then ends with neutral factors and a null effect.
      if (firstOnly) break;
    }
  }
  if (tempo) *tempo = t;
  if (pitch) *pitch = p;
  if (effect) *effect = last;
  return active;
}

bool SetChainTempoPitchFactor(CAudioEffect** holder, float tempo, float pitch, uint32_t options) {
  CAudioEffect* chain = EditedChain(holder);
  if (!chain) return false;
  // Held to the end, so that the members found below stay in place while they are changed.
  MemberLockScope members(chain);
  // Values within the tolerance are snapped to exactly neutral, because the comparisons further
  // down are exact: 1.0000003 is written as 1.
  if (!Differs(tempo, 1.0f)) tempo = 1.0f;
  if (!Differs(pitch, 0.0f)) pitch = 0.0f;
  bool changed = false;
  CAudioEffect* effect = nullptr;
  if (UsesInverse(options)) {
    effect = FindDirect(chain, kInverseResamplerId);
  } else {
    CAudioEffect* container = FindDirect(chain, kTempoContainerId);
    if (!container) return false;
    bool resampler = ResamplerSelected(container);
    // With both kinds of selection given the resampler wins. Without one the values go to the
    // member selected now.
    if (options & kTempoOptSelectResampler) {
      changed |= Select(chain, container, true);
      resampler = true;
    } else if (options & (kTempoOptSelectTempoPitch | kTempoOptSelectTempoPitch2)) {
      changed |= Select(chain, container, false);
      resampler = false;
    }
    // Looked up after the selection, so the factors land in the member that will play.
    effect = Member(container, resampler ? kResamplerId : kTempoPitchId);
  }
  // The selection may have changed already, hence `changed` and not false.
  if (!effect) return changed;
  // An exact comparison on purpose of precision: a step smaller than kTolerance still reaches the
  // effect. A tempo change also marks the chain, while the pitch change below does not.
  if (!(options & kTempoOptKeepTempo) && HasParameter(effect, 0) && effect->GetParameterValueById(0) != tempo) {
    effect->SetParameterValueById(0, tempo, true, true);
    chain->SetFlags(kChainTempoChanged);
    changed = true;
  }
  if (!(options & kTempoOptKeepPitch) && HasParameter(effect, 1) && effect->GetParameterValueById(1) != pitch) {
    effect->SetParameterValueById(1, pitch, true, true);
    changed = true;
  }
  // Last, because the on state is judged by the values just written. It does not count as a change
  // in the result.
  if (options & kTempoOptCreate) SwitchToAudibleState(effect);
  return changed;
}

int32_t GetChainStretchAlgorithm(CAudioEffect* chain) {
  CAudioEffect* working = nullptr;
  if (CAudioEffChain* c = AsChain(chain)) {
    MemberLockScope members(c);
    // The first stretch member found decides. A container whose selected member is missing leaves
    // `working` null, so the search goes on behind it.
    for (int i = 0; i < c->GetMemberCount() && !working; ++i) {
      CAudioEffect* m = c->MemberAt(i);
      if (!m) continue;
      const int32_t id = m->GetEffectId();
      if (id == kTempoContainerId) {
        MemberLockScope inner(m);
        working = Member(m, m->GetParameterValueById(kEffectSelectionParameter) > kTolerance ? kResamplerId : kTempoPitchId);
      } else if (id == kTempoPitchId || id == kResamplerId || id == kInverseResamplerId) {
        working = m;
      }
    }
  }
  if (!working || !HasParameter(working, kTempoPitchModeParameter)) return 0;
  // Anything but the tempo/pitch effect, the inverse resampler included, is read as a resampler
  // and so gives 1 or 256.
  const int32_t code = StretchParameterToCode(working->GetParameterValueById(kTempoPitchModeParameter),
                                              working->GetEffectId() != kTempoPitchId);
  // An unknown value becomes 0, so that GetObjectStretchAlgorithm turns to the object's flags.
  return code < 0 ? 0 : code;
}

bool SetChainTempoPitchParams(CAudioEffect** holder, int32_t code, float formant, float smoothing, int32_t bits,
                              int32_t voices, float offset, bool flagValue, uint32_t options) {
  CAudioEffect* chain = EditedChain(holder);
  if (!chain) return false;
  MemberLockScope members(chain);
  CAudioEffect* container = FindDirect(chain, kTempoContainerId);
  if (!container) return false;
  bool changed = false;
  bool resampler = ResamplerSelected(container);
  bool haveValue = false;
  float value = 0.0f;
  // Code 0 resets the mode of the member selected now without switching members, and a negative
  // code leaves the mode alone. With the resampler selected, a reset mode reads back as code 1,
  // not 0.
  if (code == 0) {
    haveValue = true;
  } else if (code > 0) {
    bool codeResampler = false;
    haveValue = StretchCodeToParameter(code, &codeResampler, &value);
    // The code alone decides the selection: 1 and 256 take the resampler, every other positive
    // code the tempo/pitch member, even one for which no parameter value was found.
    const bool wantResampler = code == 1 || code == 256;
    if (wantResampler != resampler) changed |= Select(chain, container, wantResampler);
    resampler = wantResampler;
  }
  // The member is fetched only now, since Select may have changed which one the mode belongs to.
  CAudioEffect* member = Member(container, resampler ? kResamplerId : kTempoPitchId);
  if (haveValue && member && HasParameter(member, kTempoPitchModeParameter) &&
      Differs(member->GetParameterValueById(kTempoPitchModeParameter), value)) {
    member->SetParameterValueById(kTempoPitchModeParameter, value, true, true);
    chain->SetFlags(kChainTempoChanged);
    changed = true;
  }
  // The kKeep values are lower limits: a setting at or below its limit means "leave it". For the
  // voices this is any negative number, so 0 is a real value.
  const bool settings = formant > kKeepFormant || smoothing > kKeepSmoothing || bits != 0 || voices >= 0 ||
                        offset > kKeepOffset;
  if (settings) {
    // These settings exist for the tempo/pitch member and go there even while the resampler is
    // selected, ready for a later switch back.
    if (CAudioEffect* tp = Member(container, kTempoPitchId)) {
      if (formant > kKeepFormant) changed |= SetIfDiffers(tp, kFormantParameter, formant);
      if (smoothing > kKeepSmoothing) changed |= SetIfDiffers(tp, kSmoothingTimeParameter, smoothing);
      const int32_t parameter = TempoFlagParameter(static_cast<uint32_t>(bits));
      // Only a single flag has a parameter, so a combined mask changes nothing in the chain.
      if (bits != 0 && parameter >= 0 && SetIfDiffers(tp, parameter, flagValue ? 1.0f : 0.0f)) {
        if (bits == static_cast<int32_t>(kTempoFlagAutomation)) chain->SetFlags(kChainTempoChanged);
        changed = true;
      }
      if (voices >= 0) changed |= SetIfDiffers(tp, kHarmonizerVoicesParameter, static_cast<float>(voices));
      if (offset > kKeepOffset) changed |= SetIfDiffers(tp, kHarmonizerOffsetParameter, offset);
    }
  }
  if ((options & kTempoOptCreate) && member) SwitchToAudibleState(member);
  return changed;
}

// `effect` is filled even when 0 is returned because of the bypass, so a caller can tell "found
// but silent" from "not there".
float GetChainFormantFactor(CAudioEffect* chain, uint32_t options, CAudioEffect** effect) {
  const bool anyState = (options & kTempoOptAnyState) != 0;
  CAudioEffect* tp = FindTempoPitch(chain, anyState ? 0 : kActiveOnly);
  if (effect) *effect = tp;
  if (!tp || (tp->IsBypassed() && !anyState) || !HasParameter(tp, kFormantParameter)) return 0.0f;
  return tp->GetParameterValueById(kFormantParameter);
}

// Without regard to the options only an active effect is asked, and a bypassed one answers 0.
float GetChainAutomationSmoothing(CAudioEffect* chain, uint32_t, CAudioEffect** effect) {
  CAudioEffect* tp = FindTempoPitch(chain, kActiveOnly);
  if (effect) *effect = tp;
  if (!tp || tp->IsBypassed() || !HasParameter(tp, kSmoothingTimeParameter)) return 0.0f;
  return tp->GetParameterValueById(kSmoothingTimeParameter);
}

// `effect` is written only when there is a real answer and keeps its value otherwise.
// GetObjectTempoPitchFlag uses this to tell "switched off" from "nobody to ask".
bool GetChainTempoPitchFlag(CAudioEffect* chain, uint32_t bit, uint32_t, CAudioEffect** effect) {
  const int32_t parameter = TempoFlagParameter(bit);
  if (parameter < 0) return false;
  CAudioEffect* tp = FindTempoPitch(chain, kActiveOnly);
  if (!tp || tp->IsBypassed() || !HasParameter(tp, parameter)) return false;
  if (effect) *effect = tp;
  return tp->GetParameterValueById(parameter) > 0.5f;
}

int32_t GetChainHarmonizerVoices(CAudioEffect* chain, uint32_t options, CAudioEffect** effect) {
  CAudioEffect* tp = FindTempoPitch(chain, (options & kTempoOptAnyState) ? 0 : kActiveOnly);
  if (effect) *effect = tp;
  if (!tp || !HasParameter(tp, kHarmonizerVoicesParameter)) return -1;
  // The count is kept as a float, so it is rounded: 2.9999 gives 3, where a plain cast would give
  // 2. The -1 above means no answer, as 0 is a valid count.
  return static_cast<int32_t>(std::lround(tp->GetParameterValueById(kHarmonizerVoicesParameter)));
}

bool SetChainStretchAlgorithm(CAudioEffect** /*holder*/, rx::PlayListEntry* object, CAudioEffect* chain) {
  CAudioEffect* tp = FindTempoPitch(chain, 0);
  // Works only while no algorithm is set (mode exactly 0), so a choice already made is kept and a
  // second call returns false.
  if (!tp || tp->GetParameterValueById(kTempoPitchModeParameter) != 0.0f) return false;
  const rx::ProjektInfo* source = object ? object->ple_PI : nullptr;
  if (!source) {
    tp->SetParameterValueById(kTempoPitchModeParameter, 1.0f, true, true);
    tp->SetParameterValueById(kAutoPatchedParameter, 0.0f, true, true);
    return true;
  }
  const bool beats = rx::HasBeatMarkersInRange(source, 3, rx::kBeatMarkerList, 0, 0) != 0;
  const bool many = source->pi_BeatCount >= 3;
  const int kind = rx::GetLoopInfoMaterialKind(source->pi_LoopInfo);
  float algorithm = 1.0f;
  // Examples: kind 1 with neither markers nor three beats gets 1, with either of them 2. Kind 2
  // gets 1 in every case. Kind 5 gets 3 as soon as there are markers or at least three beats,
  // otherwise 1.
  if (!beats && !many && (kind == 1 || kind == 5 || kind == 6)) {
    algorithm = 1.0f;
  } else if (kind == 1) {
    algorithm = 2.0f;
  } else if (kind == 2) {
    algorithm = 1.0f;
  } else if (!beats && !many) {
    algorithm = 1.0f;
  } else {
    algorithm = 3.0f;
    if (object->ple_Flags2 & kObjectLongTransitionHint)
      tp->SetParameterValueById(kLongTransitionParameter, 1.0f, true, true);
  }
  tp->SetParameterValueById(kTempoPitchModeParameter, algorithm, true, true);
  // Follows the markers alone: a source with a beat count of 4 but no markers gets algorithm 3
  // with this switch off.
  tp->SetParameterValueById(kAutoPatchedParameter, beats ? 1.0f : 0.0f, true, true);
  return true;
}

// Keeps the converter and the stretch effect together: with a container or an inverse resampler in
// the chain there must be a converter, without one there must be none. True when this holds at the
// end; a chain that is no chain object has nothing to arrange.
bool EnsureTempoConverter(CAudioEffect* chain) {
  CAudioEffChain* c = AsChain(chain);
  if (!c) return true;
  CAudioEffect* anchor = FindDirect(c, kTempoContainerId);
  if (!anchor) anchor = FindDirect(c, kInverseResamplerId);
  CAudioEffect* converter = FindDirect(c, kShortFloatConverterId);
  if (anchor) {
    // A converter already present is accepted wherever it stands; only a newly inserted one has
    // its place checked.
    if (converter) return true;
    if (c->InsertEffectById(kShortFloatConverterId, anchor, true, nullptr) < 0) return false;
    MemberLockScope members(c);
    // Confirms that the insert put the converter directly behind the anchor. The bound keeps i + 1
    // inside the chain, so an anchor in last place ends in false.
    for (int i = 0; i + 1 < c->GetMemberCount(); ++i) {
      if (c->MemberAt(i) != anchor) continue;
      CAudioEffect* next = c->MemberAt(i + 1);
      return next && next->GetEffectId() == kShortFloatConverterId;
    }
    return false;
  }
  if (!converter) return true;
  c->RemoveEffect(converter, true);
  // Searched again after the removal, so a second converter left in the chain gives false.
  return FindDirect(c, kShortFloatConverterId) == nullptr;
}

// ---- object level ---------------------------------------------------------------------------

bool GetObjectTempoPitchFactors(rx::PlayListEntry* object, float* tempo, float* pitch, uint32_t options,
                                CAudioEffect** effect) {
  float t = 1.0f, p = 0.0f;
  bool result = false;
  // Cleared first, because the paths that use the stored factor never reach the chain function
  // that would set it.
  if (effect) *effect = nullptr;
  if (rx::effects::IsAudioObject(object)) {
    if (CAudioEffect* chain = ObjectChain(object))
      result = GetChainTempoPitchFactors(chain, &t, &p, options, effect);
    else
      t = object->ple_Stretch;
  } else if (object && (options & (kTempoOptGroup | kTempoOptContainer))) {
    // Other entries have only the stored factor, and only when group or container is asked for by
    // name; with no such option the tempo stays 1. The pitch has no stored field and stays 0
    // without a chain.
    t = object->ple_Stretch;
  }
  if (tempo) *tempo = t;
  if (pitch) *pitch = p;
  return result;
}

// The state is 0 when no object has a stretch effect, 1 when all factors found lie within 0.001 of
// 1, and 2 when at least one lies outside. The range covers only objects with such an effect.
int GetObjectStretchState(rx::ProjektInfo* project, float* smallest, float* largest) {
  float low = 1.0f, high = 1.0f;
  int state = 0;
  if (project != nullptr) {
    for (auto* t = rx::ListFirstAs<rx::SampleInfo>(&project->pi_Samples); t; t = rx::ListNextAs(t)) {
      for (auto* o = rx::ListFirstAs<rx::PlayListEntry>(&t->si_Objects); o; o = rx::ListNextAs(o)) {
        if (o->ple_Kind != rx::kEntryObject) continue;
        // A switched-off effect still holds the factor the object will play at.
        float factor = 1.0f;
        CAudioEffect* effect = nullptr;
        if (CAudioEffect* chain = ObjectChain(o)) GetChainTempoPitchFactors(chain, &factor, nullptr, kTempoOptAnyState, &effect);
        if (effect == nullptr) continue;
        // The first factor replaces both starting values, so the initial 1.0 does not widen the
        // range: 1.2 and 1.5 report 1.2 to 1.5, not 1.0 to 1.5.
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

float GetObjectTempoFactor(rx::PlayListEntry* object, uint32_t options) {
  float tempo = 1.0f;
  GetObjectTempoPitchFactors(object, &tempo, nullptr, options, nullptr);
  return tempo;
}

float GetObjectPitchFactor(rx::PlayListEntry* object, uint32_t options) {
  float pitch = 0.0f;
  GetObjectTempoPitchFactors(object, nullptr, &pitch, options, nullptr);
  return pitch;
}

float GetObjectFormantFactor(rx::PlayListEntry* object, uint32_t options) {
  if (!rx::effects::IsAudioObject(object)) return 0.0f;
  // Once there is a chain it alone answers: a switched-off effect gives 0 here, not ple_Formant,
  // unless kTempoOptAnyState is set.
  if (CAudioEffect* chain = ObjectChain(object)) return GetChainFormantFactor(chain, options, nullptr);
  return object->ple_Formant;
}

float GetObjectAutomationSmoothing(rx::PlayListEntry* object, uint32_t options) {
  if (!rx::effects::IsAudioObject(object)) return 0.0f;
  if (CAudioEffect* chain = ObjectChain(object)) return GetChainAutomationSmoothing(chain, options, nullptr);
  return object->ple_AutomationSmoothing;
}

int32_t GetObjectHarmonizerVoices(rx::PlayListEntry* object, uint32_t options) {
  if (!rx::effects::IsAudioObject(object)) return 0;
  if (CAudioEffect* chain = ObjectChain(object)) {
    const int32_t voices = GetChainHarmonizerVoices(chain, options, nullptr);
    // A negative count means the chain has no such setting; then the stored count is used.
    if (voices >= 0) return voices;
  }
  return object->ple_HarmonizerVoices;
}

bool GetObjectTempoPitchFlag(rx::PlayListEntry* object, uint32_t bit, uint32_t options) {
  if (!rx::effects::IsAudioObject(object)) return false;
  CAudioEffect* answered = nullptr;
  const bool value = GetChainTempoPitchFlag(ObjectChain(object), bit, options, &answered);
  // A null chain is covered too: nobody answers and the stored bit decides.
  return answered ? value : (object->ple_TempoPitchFlags & bit) != 0;
}

int32_t GetObjectStretchAlgorithm(rx::PlayListEntry* object, uint32_t options) {
  if (!rx::effects::IsAudioObject(object)) return 0;
  if (const int32_t code = GetChainStretchAlgorithm(ObjectChain(object))) return code;
  return (options & kTempoOptNoFlagDefault) ? 0 : GetObjectStretchAlgorithmFromFlags(object);
}

bool SetObjectTempoPitch(rx::PlayListEntry* object, float tempo, float pitch, uint32_t options) {
  if (!object) return false;
  // A factor that is no speed (0, negative, not a number, endless, or
  // beyond what any member plays) would reach the stored factor and the
  // object's length, or be clamped by the effect into a length nobody asked
  // for: it leaves the tempo alone.
  if (!(options & kTempoOptKeepTempo) && !(tempo >= kMinimumObjectTempo && tempo <= kMaximumObjectTempo)) {
    // With the pitch kept as well nothing is left to do; otherwise the call goes on as a pure
    // pitch change.
    if (options & kTempoOptKeepPitch) return false;
    options |= kTempoOptKeepTempo;
  }
  // Only the bits that say where to read are passed on, so that `before` and `after` are measured
  // in the same way.
  const uint32_t readOptions = options & (kTempoOptAnyState | kTempoOptGroup | kTempoOptContainer | kTempoOptInverse);
  const bool tempoSet = !(options & kTempoOptKeepTempo);
  const bool pitchSet = !(options & kTempoOptKeepPitch);
  const bool force = (options & kTempoOptForce) != 0;
  // Must be read before anything is stored or created: the length is adjusted only if the factor
  // read at the end differs from this one.
  const float before = GetObjectTempoFactor(object, readOptions);
  // The effect already plays this tempo, but the stored field may lag behind; it is brought up to
  // date without touching chain or length.
  if (tempoSet && !pitchSet && !Differs(tempo, before) && !force) {
    if (tempo != object->ple_Stretch && tempo != 0.0f) {
      object->ple_Stretch = tempo;
      return true;
    }
    return false;
  }
  if (pitchSet && !tempoSet && !Differs(pitch, GetObjectPitchFactor(object, readOptions)) && !force) return false;
  bool stored = false;
  // A factor of 0 is no speed: the stored factor keeps the last real one.
  if (tempoSet && tempo != 0.0f && object->ple_Stretch != tempo) {
    // The source window in source samples, which the new length is made
    // from, is pinned while the stored factor is still the one it was made at.
    rx::SyncSourceInSamples(object);
    rx::SyncSourceOutSamples(object);
    object->ple_Stretch = tempo;
    stored = true;
  }
  // Neutral values do not build an effect: tempo 1 with pitch 0 creates nothing. A pitch of 0
  // still does when tempo automation is switched on, which needs the effect to run in.
  const bool need = (options & kTempoOptCreate) && rx::effects::IsAudioObject(object) &&
                    ((tempoSet && Differs(tempo, 1.0f)) ||
                     (pitchSet && ((object->ple_TempoPitchFlags & kTempoFlagAutomation) || pitch != 0.0f)));
  bool created = false;
  // Comes after ple_Stretch was stored, because a new container is filled from the stored fields
  // and so starts with the new tempo.
  CAudioEffect* effect = ObjectStretchEffect(object, options, need, &created);
  bool result = stored || created;
  // The holder is fetched here and not earlier, since the object may have got its chain only
  // through the creation above.
  if (effect) result |= SetChainTempoPitchFactor(ObjectHolder(object), tempo, pitch, options);
  if (tempoSet && !(options & kTempoOptKeepLength)) {
    // The length follows the factor read back, not the one asked for, so it fits what the effect
    // accepted.
    const float after = GetObjectTempoFactor(object, readOptions);
    rx::ProjektInfo* arrangement = Differs(after, before) ? rx::FindProjectOfObject(object) : nullptr;
    if (arrangement) {
      const bool followsFirstTrack =
          arrangement->pi_Kind == rx::kProjektVirtual && (arrangement->pi_Flags & rx::kPiWaveView);
      rx::SetObjectStretchFactor(arrangement, object, after, followsFirstTrack ? 17 : 1);
      if (followsFirstTrack) {
        const rx::SampleInfo* first = rx::ListFirstAs<rx::SampleInfo>(&arrangement->pi_Samples);
        const rx::PlayListEntry* last = first ? rx::ListLastAs<rx::PlayListEntry>(&first->si_Objects) : nullptr;
        // The arrangement ends with the last object of its first track, whose end is read after
        // the object was stretched.
        if (last) arrangement->pi_Length = last->ple_EndZeit;
        ++arrangement->pi_ChangeCount;
      }
      if (options & kTempoOptRedraw) rx::RedrawArrangement(arrangement);
      result = true;
    }
  }
  // A selection changes the algorithm in the chain, so the object's stored algorithm flags are
  // renewed to match.
  if (options & (kTempoOptSelectResampler | kTempoOptSelectTempoPitch | kTempoOptSelectTempoPitch2))
    StoreObjectStretchAlgorithmFlags(object);
  return result;
}

bool SetObjectTempoPitchParams(rx::PlayListEntry* object, int32_t code, float formant, float smoothing, int32_t bits,
                               int32_t voices, float offset, bool flagValue, uint32_t options) {
  if (!object) return false;
  // Applies to switching on only: automation is taken out of the bits for a sample that cannot
  // follow it, but switching it off is always passed on.
  if (flagValue && bits != -1 && bits != 0) {
    if (object->ple_SI && (object->ple_SI->si_Flags & kNoAutomationSampleFlags))
      bits &= ~static_cast<int32_t>(kTempoFlagAutomation);
    if (bits == 0) return false;
  }
  if (bits == -1) bits = 0;
  if (code < 0 && !(formant > kKeepFormant) && !(smoothing > kKeepSmoothing) && bits == 0 && voices < 0 &&
      !(offset > kKeepOffset))
    return false;
  // A formant, smoothing or harmonizer value alone never creates an effect; it takes an algorithm
  // code above 0 or a flag.
  const bool create = (options & kTempoOptCreate) && (code > 0 || bits != 0) && rx::effects::IsAudioObject(object);
  bool created = false;
  CAudioEffect* effect = ObjectStretchEffect(object, options, create && !UsesInverse(options), &created);
  bool chainChanged = false;
  if (effect) {
    chainChanged = SetChainTempoPitchParams(ObjectHolder(object), code, formant, smoothing, bits, voices, offset,
                                            flagValue, options);
    // With an effect present that took no change, the fields below are left alone. Setters that
    // want their field stored regardless write it before calling.
    if (!chainChanged && !created) return false;
  }
  bool changed = chainChanged || created;
  // After a change the fields take what the chain's tempo/pitch member now
  // holds (its limits may have clamped the value).
  CAudioEffect* member = chainChanged ? FindTempoPitch(ObjectChain(object), 0) : nullptr;
  // Gives the value the member holds, or the given one when the chain was not changed or lacks the
  // parameter. If 9 voices are asked for and the member holds 4 afterwards, 4 is stored.
  auto chainValue = [member](int32_t id, float given) {
    return member && HasParameter(member, id) ? member->GetParameterValueById(id) : given;
  };
  auto store = [&changed](float& field, float value) {
    if (field != value) {
      field = value;
      changed = true;
    }
  };
  if (formant > kKeepFormant) store(object->ple_Formant, chainValue(kFormantParameter, formant));
  if (smoothing > kKeepSmoothing) store(object->ple_AutomationSmoothing, chainValue(kSmoothingTimeParameter, smoothing));
  if (bits != 0) {
    // Unlike the chain, the field takes a mask of several flags at once.
    const uint32_t flags = flagValue ? object->ple_TempoPitchFlags | static_cast<uint32_t>(bits)
                                     : object->ple_TempoPitchFlags & ~static_cast<uint32_t>(bits);
    if (flags != object->ple_TempoPitchFlags) {
      object->ple_TempoPitchFlags = flags;
      changed = true;
    }
  }
  if (voices >= 0) {
    const int32_t value =
        static_cast<int32_t>(std::lround(chainValue(kHarmonizerVoicesParameter, static_cast<float>(voices))));
    if (object->ple_HarmonizerVoices != value) {
      object->ple_HarmonizerVoices = value;
      changed = true;
    }
  }
  return changed;
}

bool SetObjectTempoFactor(rx::PlayListEntry* object, float tempo, uint32_t options) {
  // The 0 for the pitch is only a filler: kTempoOptKeepPitch keeps it from being used. The
  // caller's kTempoOptKeepTempo is removed, or the call would set nothing.
  return SetObjectTempoPitch(object, tempo, 0.0f, (options & ~kTempoOptKeepTempo) | kTempoOptKeepPitch);
}

bool SetObjectPitchFactor(rx::PlayListEntry* object, float pitch, uint32_t options) {
  return SetObjectTempoPitch(object, 1.0f, pitch, (options & ~kTempoOptKeepPitch) | kTempoOptKeepTempo);
}

bool SetObjectStretchAlgorithm(rx::PlayListEntry* object, int32_t code, uint32_t options) {
  return SetObjectTempoPitchParams(object, code, kKeepFormant, kKeepSmoothing, 0, kKeepVoices, kKeepOffset, false,
                                   options);
}

bool SetObjectFormantFactor(rx::PlayListEntry* object, float formant, uint32_t options) {
  return SetObjectTempoPitchParams(object, kKeepAlgorithm, formant, kKeepSmoothing, 0, kKeepVoices, kKeepOffset,
                                   false, options);
}

bool SetObjectAutomationSmoothing(rx::PlayListEntry* object, float time, uint32_t options) {
  if (!object) return false;
  // Stored first, because SetObjectTempoPitchParams leaves the field alone when the chain reports
  // no change. The result therefore does not tell whether this field changed.
  object->ple_AutomationSmoothing = time;
  return SetObjectTempoPitchParams(object, kKeepAlgorithm, kKeepFormant, time, 0, kKeepVoices, kKeepOffset, false,
                                   options);
}

bool SetObjectTempoPitchFlag(rx::PlayListEntry* object, uint32_t bits, bool value, uint32_t options) {
  return SetObjectTempoPitchParams(object, kKeepAlgorithm, kKeepFormant, kKeepSmoothing, static_cast<int32_t>(bits),
                                   kKeepVoices, kKeepOffset, value, options);
}

bool SetObjectHarmonizerVoices(rx::PlayListEntry* object, int32_t count, uint32_t options) {
  if (!object) return false;
  // Written up front for the same reason as the smoothing time; a change in the chain then
  // replaces it with the count the member holds.
  object->ple_HarmonizerVoices = count;
  return SetObjectTempoPitchParams(object, kKeepAlgorithm, kKeepFormant, kKeepSmoothing, 0, count, kKeepOffset,
                                   false, options);
}

bool SetObjectHarmonizerOffset(rx::PlayListEntry* object, float offset, uint32_t options) {
  if (!object) return false;
  // SetObjectTempoPitchParams passes the offset to the chain but stores no field for it, so this
  // is where the object keeps it.
  object->ple_HarmonizerOffset = offset;
  return SetObjectTempoPitchParams(object, kKeepAlgorithm, kKeepFormant, kKeepSmoothing, 0, kKeepVoices, offset,
                                   false, options);
}

bool ApplyObjectTempoPitchState(rx::PlayListEntry* object, int direction, uint32_t options) {
  // Direction 1 copies from the chain into the object's fields, 0 from the fields into the chain;
  // other values are refused.
  if (!object || (direction != 0 && direction != 1)) return false;
  // The mix reads the chain's members while it plays.
  rx::PlayLock lock;
  if (direction == 1) {
    // Group has to go, as it would override the container in GetChainTempoPitchFactors. Without
    // kTempoOptAnyState only active effects answer; flags and voices without an answer keep their
    // stored values, while the formant becomes 0.
    const uint32_t o = (options | kTempoOptContainer) & ~(kTempoOptGroup | kTempoOptAnyState);
    StoreObjectStretchAlgorithmFlags(object);
    object->ple_Formant = GetObjectFormantFactor(object, o);
    object->ple_AutomationSmoothing = GetObjectAutomationSmoothing(object, o);
    for (uint32_t bit : {kTempoFlagAutoPatched, kTempoFlagFormantCorrection, kTempoFlagAutomation,
                         kTempoFlagSliceResampling, kTempoFlagHqGrains}) {
      if (GetObjectTempoPitchFlag(object, bit, o))
        object->ple_TempoPitchFlags |= bit;
      else
        object->ple_TempoPitchFlags &= ~bit;
    }
    object->ple_HarmonizerVoices = GetObjectHarmonizerVoices(object, o);
    const float tempo = GetObjectTempoFactor(object, o);
    if (tempo > 0.0f) object->ple_Stretch = tempo;
    return true;
  }
  // The values come from the object itself, so its length must not be stretched again.
  // Switched-off effects are compared and filled as well.
  uint32_t o = (options & ~kTempoOptGroup) | kTempoOptContainer | kTempoOptAnyState | kTempoOptKeepLength;
  // Forces the tempo through even when it equals the current one; otherwise SetObjectTempoPitch
  // would return before the effect is created or switched on.
  if (options & kTempoOptCreate) o |= kTempoOptForce;
  // The algorithm goes first, since it selects the member of the container that the tempo at the
  // end is written to.
  SetObjectStretchAlgorithm(object, GetObjectStretchAlgorithmFromFlags(object), o);
  SetObjectFormantFactor(object, object->ple_Formant, o);
  SetObjectAutomationSmoothing(object, object->ple_AutomationSmoothing, o);
  for (uint32_t bit : {kTempoFlagAutoPatched, kTempoFlagFormantCorrection, kTempoFlagAutomation,
                       kTempoFlagSliceResampling, kTempoFlagHqGrains})
    SetObjectTempoPitchFlag(object, bit, (object->ple_TempoPitchFlags & bit) != 0, o);
  SetObjectHarmonizerVoices(object, object->ple_HarmonizerVoices, o);
  SetObjectHarmonizerOffset(object, object->ple_HarmonizerOffset, o);
  SetObjectTempoFactor(object, object->ple_Stretch, o);
  return true;
}

// Puts the two functions into the shared hooks through which the project file code reads and
// applies an object's tempo settings. Has to run before objects are loaded or saved through them.
void InstallObjectTempoRecordHooks() {
  auto& hooks = rx::projectfile::GetObjectTempoRecordHooks();
  hooks.read = [](rx::PlayListEntry* o, float* tempo, float* pitch, int32_t* code, float* formant,
                  uint32_t* flags2) {
    // A switched-off effect keeps its settings for the next session too.
    GetObjectTempoPitchFactors(o, tempo, pitch, kTempoOptAnyState | kTempoOptGroup, nullptr);
    *code = GetObjectStretchAlgorithm(o, kTempoOptAnyState);
    *formant = GetObjectFormantFactor(o, kTempoOptAnyState);
    // The two change bits say what the switches are now, so that loading
    // gives the object the switches it was saved with.
    *flags2 &= ~(kObjectTempoChangeOn | kObjectPitchChangeOn);
    // Read without kTempoOptAnyState: a switched-off effect gives no answer here, and the object's
    // stored bit is saved instead.
    if (GetObjectTempoPitchFlag(o, kTempoFlagAutoPatched, 0)) *flags2 |= kObjectTempoChangeOn;
    if (GetObjectTempoPitchFlag(o, kTempoFlagFormantCorrection, 0)) *flags2 |= kObjectPitchChangeOn;
  };
  hooks.apply = [](rx::PlayListEntry* o, float tempo, float pitch, int32_t code, float formant, uint32_t flags2) {
    if (!std::isfinite(pitch)) pitch = 0.0f;
    // A stored factor no member plays is no speed: the object plays its
    // source as it is.
    if (!(tempo >= kMinimumObjectTempo && tempo <= kMaximumObjectTempo)) o->ple_Stretch = tempo = 1.0f;
    // A factor of 0 or 1 is no tempo change; the change is then active
    // only for a pitch.
    const bool noTempo = std::fabs(tempo) < 1e-6f || std::fabs(tempo - 1.0f) < 1e-6f;
    // Tempo 1 with pitch 0 is not active, so loading such an object creates no effect; tempo 1
    // with pitch 2 is, and kTempoOptCreate is added.
    const bool active = !noTempo || std::fabs(pitch) >= 1e-6f;
    uint32_t options = code == 1 ? 520u : code == 8 ? 528u : 544u;
    if (active) options |= kTempoOptCreate;
    SetObjectTempoPitch(o, tempo, pitch, options);
    if (code > 0) SetObjectStretchAlgorithm(o, code, options);
    // A formant that is no finite number is skipped, leaving the present one.
    if (std::isfinite(formant)) SetObjectFormantFactor(o, formant, active ? kTempoOptCreate : 0u);
    SetObjectTempoPitchFlag(o, kTempoFlagAutoPatched, (flags2 & kObjectTempoChangeOn) != 0,
                            active ? kTempoOptCreate : 0u);
    SetObjectTempoPitchFlag(o, kTempoFlagFormantCorrection, (flags2 & kObjectPitchChangeOn) != 0,
                            active ? kTempoOptCreate : 0u);
  };
}

void MarkObjectSourceKind(rx::PlayListEntry* object) {
  // An object that already carries one of the mode bits keeps it; the source only fills in where
  // no mode was chosen.
  if (!object || !object->ple_PI || (object->ple_Flags2 & kStretchModeBits)) return;
  // Adds one bit according to the source's material. Kind 2 and kinds not listed leave the object
  // unmarked, so a later call tries again.
  switch (rx::GetLoopInfoMaterialKind(object->ple_PI->pi_LoopInfo)) {
    case 1: object->ple_Flags2 |= 0x10; break;
    case 3: object->ple_Flags2 |= 0x200000; break;
    case 4: object->ple_Flags2 |= 0x10000; break;
    case 5: object->ple_Flags2 |= 0x20000; break;
    case 6: object->ple_Flags2 |= 0x1000000; break;
    case 7: object->ple_Flags2 |= 0x10000000; break;
    default: break;
  }
}
