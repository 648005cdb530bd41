/*
 * Switches, opens, inserts, removes and orders the effects of tracks, objects and the master,
 * addressed by slot number or effect id. The switches share one path: Decide turns an op into an
 * answer or a wanted state, SwitchBit or SwitchChainEffect applies it, and a changed track or
 * master state is mirrored to the mixer. The get and insert functions look members up through
 * FindFamilyMember, which accepts a relative of the id. Racks are reached through hooks that may
 * be unset. Editing on copies is a bracket: once copies have begun, each way out has to commit or
 * cancel them.
 */
#include "engine/mixing/effect_slots.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "effects/chains/chain_core.h"
#include "effects/services/chain_edit_copies.h"
#include "effects/services/object_fx.h"
#include "effects/services/project_chains.h"
#include "effects/compute/dynamics_state.h"
#include "effects/framework/effdlg_registry.h"
#include "engine/core/lists.h"
#include "engine/core/records.h"
#include "engine/mixing/object_placement.h"
#include "engine/mixing/track_slots.h"
#include "engine/playback/track_meters.h"
#include "engine/project/projects.h"
#include "engine/services/master_bus.h"
#include "engine/services/mix_records.h"
#include "engine/services/mix_state.h"
#include "engine/services/strings.h"
#include "engine/storage/systembase.h"
#include "platform/base/userbridge.h"
#include "platform/ui/bridge/msgbox_flags.h"
#include "platform/ui/win/winapi.h"

namespace rx {
namespace {

// Flag words of the slots' settings.
constexpr uint32_t kTmsEqOff = 0x400000;
// The dynamics and distortion bits lie together in the ownerFlags of one dynamics record, so a
// switch has to change its own bit and leave the other three alone. The master keeps its
// distortion bit in the record's flags word instead.
constexpr uint32_t kDynOn = 0x400;
constexpr uint32_t kDynSettings = 0x40;
constexpr uint32_t kDistOn = 0x8;
constexpr uint32_t kDistSettings = 0x4;
constexpr uint32_t kEchoSettings = 0x40;
// Chain searches that only look: without it a chain makes a missing member
// of its id list.
constexpr uint32_t kFindOnly = 0x40;

// The member with the id, else one of its family (21-39, 40-59, 80-99,
// 211-220, 221-230), inside compound members too; null when none.
CAudioEffect* FindFamilyMember(CAudioEffect* chain, int id) {
  // Id 0 stands for no effect in the mapping functions below, so their result can be passed on
  // unchecked.
  if (chain == nullptr || id == 0) return nullptr;
  // The exact id wins over its relatives: with 80 and 84 both in the chain, asking for 84 gives
  // 84, although 80 comes first in the family.
  if (CAudioEffect* exact = chain->FindEffect(id, kFindOnly)) return exact;
  const int family = GetEffectFamilyKind(id);
  // An id outside the five ranges is its own family, so first and last are equal and the loop
  // below has nothing to try besides the id already searched for. For id 25 the family is 21 and
  // the candidates run from 21 to 39 without 25.
  const int last = family == 21 ? 39 : family == 40 ? 59 : family == 80 ? 99 : family == 211 ? 220
                 : family == 221 ? 230 : family;
  for (int candidate = family; candidate <= last; ++candidate) {
    if (candidate == id) continue;
    if (CAudioEffect* found = chain->FindEffect(candidate, kFindOnly)) return found;
  }
  // A spectral member the chain's search maps to its compound may stand
  // as a member of its own.
  if (auto* plain = dynamic_cast<CAudioEffChain*>(chain)) {
    // This pass compares the members' own ids directly instead of asking the chain's search, and
    // looks at the top level only.
    for (int i = 0; i < plain->GetMemberCount(); ++i) {
      CAudioEffect* m = plain->MemberAt(i);
      if (m != nullptr && GetEffectFamilyKind(m->GetEffectId()) == family) return m;
    }
  }
  return nullptr;
}

// One row of the name table. The slot is a number of the track's slot order, not an effect id,
// which is why 200 here is the insert slot while effect 200 is something else.
struct SlotName {
  int slot;
  const char* longName;
  const char* shortName;
};
constexpr SlotName kSlotNames[] = {
    {2, "Equalizer", "EQ"},
    {4, "Dynamics", "Dyn"},
    {11, "Phase Invert", "Phase Invert"},
    {38, "DirectX / VST Plugin (Post)", "DirectX / VST Plugin (Post)"},
    {39, "Delay/Reverb", "Dly"},
    {69, "Distortion", "Dist"},
    {70, "DirectX / VST Plugin (Pre)", "DirectX / VST Plugin (Pre)"},
    {71, "Volume", "Volume"},
    {72, "Gain", "Gain"},
    {73, "AUX Send (Post)", "AUX"},
    {74, "AUX Send (Pre)", "AUX Send (Pre)"},
    {75, "Pan", "Pan"},
    {200, "FX Inserts", "FX Inserts"},
};

// The hook is optional, so events are dropped silently when none is installed.
void UsageEvent(const char* name) {
  if (const auto hook = GetEffectSlotHooks().recordUsageEvent) hook(name);
}

// The index counts from 0 in list order. A track that is not in this project's list gives -1.
int TrackIndexOf(ProjektInfo* project, const SampleInfo* track) {
  int i = 0;
  for (const SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t), ++i) {
    if (t == track) return i;
  }
  return -1;
}

// Control 0 is what TrackControl and MasterControl answer for slots without a mixer control, so
// callers need not check before mirroring. The master is passed as track index -1.
void MirrorControl(ProjektInfo* project, int trackIndex, int control, int state) {
  if (control == 0) return;
  if (const auto hook = GetEffectSlotHooks().setMixerControl) hook(project, trackIndex, control, state);
}

// An EQ counts as configured when one band is active or the output gain differs from 0 by more
// than 0.0001. The tolerance keeps rounding residue of a gain set back to zero from counting as a
// setting.
bool ChannelEqConfigured(const ChannelEq& eq) {
  for (const EqBand& b : eq.bands) {
    MixEqBand word{};
    static_assert(sizeof(EqBand) >= sizeof(MixEqBand));
    // The band test takes the mixing record, so the leading bytes of each band are copied into
    // one. This relies on EqBand beginning with the same layout as MixEqBand; the assertion covers
    // only the size, so a field reordered in either type has to be reordered in both.
    std::memcpy(&word, &b, sizeof word);
    if (EqBandsActive(&word, 1)) return true;
  }
  return std::fabs(eq.outputGain) > 0.0001f;
}

// On and bypassed are two separate states of an effect; it counts as on only when it is switched
// on and not bypassed as well.
bool EffectOn(CAudioEffect* e) { return e != nullptr && e->IsOn() && !e->IsBypassed(); }

// Switching on also clears the bypass, since EffectOn would otherwise still report off. Switching
// off leaves the bypass as it is.
void SwitchEffect(CAudioEffect* e, bool on) {
  if (e == nullptr) return;
  if (on) {
    e->SetOn(true);
    e->SetBypass(false);
  } else {
    e->SetOn(false);
  }
}

// The decision every switch makes: the wanted state, or the queried value
// (result < 0 stays a query).
struct Decision {
  // When set, value is the answer to return and nothing may be written; otherwise value is the
  // wanted state, 0 or 1.
  bool query = false;
  int value = 0;
};
// The three conditional ops differ in what they do with an effect that is not configured. For one
// that is on but not configured, kFxOffUnlessConfigured gives 0, kFxOnIfConfigured leaves it at 1
// and kFxOnWhenConfigured gives 0. For one that is configured but off, they give 0, 1 and 1.
Decision Decide(int op, bool on, bool configured, bool hasSettings) {
  switch (op) {
    case kFxQuerySettings: return {true, hasSettings ? 1 : 0};
    case kFxQueryConfigured: return {true, configured ? 1 : 0};
    case kFxToggle: return {false, on ? 0 : 1};
    case kFxOff: return {false, 0};
    case kFxOn: return {false, 1};
    case kFxOffUnlessConfigured: return {false, configured ? (on ? 1 : 0) : 0};
    case kFxOnIfConfigured: return {false, configured ? 1 : (on ? 1 : 0)};
    case kFxOnWhenConfigured: return {false, configured ? 1 : 0};
    case kFxClearSettings: return {false, 0};
    // Every op without a case of its own, negative ones included, ends here as a question for the
    // on state, so an unknown op changes nothing.
    default: return {true, on ? 1 : 0};
  }
}

// Lets the switches skip working out the configured state when the op does not depend on it. The
// range test rests on the numeric values of the op constants, so renumbering them has to be
// followed here.
bool NeedsConfigured(int op) { return op == kFxQueryConfigured || (op >= 2 && op <= 4); }

// A flag bit that means "on" (or "off" when inverted).
int SwitchBit(uint32_t* word, uint32_t bit, bool inverted, int op, bool configured, bool hasSettings,
              bool* changed) {
  // From here on the code works with the meaning "on", not with the raw bit. The EQ bit is
  // inverted: when it is set in the flags, on is false.
  const bool on = inverted ? (*word & bit) == 0 : (*word & bit) != 0;
  const Decision d = Decide(op, on, configured, hasSettings);
  if (d.query) return d.value;
  // The word is written, and changed set, only when the state really differs. Switching on what is
  // already on returns 1 without a mirror call. The caller's changed flag is never reset here, so
  // it must start as false.
  if ((d.value != 0) != on) {
    // For an inverted bit, switching on means clearing it: a wanted value of 1 gives setBit false
    // and the bit is masked out. The other bits of the word stay as they were.
    const bool setBit = inverted ? d.value == 0 : d.value != 0;
    *word = setBit ? (*word | bit) : (*word & ~bit);
    if (changed) *changed = true;
  }
  return d.value;
}

// Drops the distortion's settings but not its on bit: the callers run SwitchBit with the same op
// afterwards, and that turns the bit off. The settings mark is removed here first, so a query for
// settings afterwards answers 0.
void ClearDistortion(DynamicsSettings* dyn) {
  dyn->Distortion = 0;
  const DynamicsEnvironment env = CurrentDynamicsEnvironment();
  // The curve depends on the amount just set to 0, so it is built anew. The present table is
  // handed to the builder and the field takes whatever it returns; without a builder the field
  // becomes null.
  dyn->distortionTable = env.buildDistortionCurve ? env.buildDistortionCurve(0, dyn->DistDB, dyn->distortionTable)
                                                  : nullptr;
  dyn->ownerFlags &= ~kDistSettings;
}

// Slot -> mixer control of a track strip and of the master.
int TrackControl(int slot) {
  // Both plug-in slots lead to one control because they share one flag. Slots answered with 0 have
  // no control to mirror.
  switch (slot) {
    case 2: return 274;
    case 4: return 275;
    case 39: return 276;
    case 69: return 281;
    case 38:
    case 70: return 303;
    default: return 0;
  }
}
// The master has its own control numbers, and also controls for the chain slots 32 and 35 to 37,
// which have none on a track.
int MasterControl(int slot) {
  switch (slot) {
    case 2: return 320;
    case 38:
    case 70: return 311;
    case 69: return 334;
    case 4: return 319;
    case 32: return 313;
    case 35: return 330;
    case 36: return 314;
    case 37: return 318;
    default: return 0;
  }
}

// Switches a chain member by its on and bypass states instead of a flag bit. Being present is
// taken as being configured, so kFxOnWhenConfigured turns on whatever is there. Nothing is created
// here: switching on a null effect answers 0.
int SwitchChainEffect(CAudioEffect* effect, int op, bool* changed) {
  const bool present = effect != nullptr;
  const bool on = EffectOn(effect);
  // A missing chain effect counts as not configured and off; -4 answers 0.
  const Decision d = Decide(op == kFxClearSettings ? kFxOff : op, on, present, present);
  if (d.query) return d.value;
  if (!present) return 0;
  // An effect that is on but bypassed counts as off, so switching it on is a change and clears the
  // bypass.
  if ((d.value != 0) != on) {
    SwitchEffect(effect, d.value != 0);
    if (changed) *changed = true;
  }
  return d.value;
}

}  // namespace

// One table for the whole program, made on first use and handed out by reference, so that a hook
// stored through it is seen by all later calls. Hooks are tested before they are called because
// they may be unset.
EffectSlotHooks& GetEffectSlotHooks() {
  static EffectSlotHooks hooks;
  return hooks;
}

const char* GetTrackFxSlotName(int slot, bool shortName) {
  for (const SlotName& n : kSlotNames) {
    if (n.slot == slot) return shortName ? n.shortName : n.longName;
  }
  return "???";
}

// Matches single ids and not families: 21 gives "Rev" but 22 gives an empty string. The spectral
// ids are listed in threes because each of the three groups has its own set.
const char* GetEffectShortName(int id) {
  switch (id) {
    case 5: return "SAMPLE";
    case 21: return "Rev";
    case 40: return "Echo";
    case 80: return "Comp";
    case 101: return "EQ";
    case 148: return "TS/PS";
    case 149: return "Resample";
    case 171: return "StE";
    case 193: return "Dclp";
    case 200: case 350: case 360: return "DeN";
    case 201: case 351: case 361: return "DeH";
    case 202: case 352: case 362: return "FFT";
    case 234: return "MBDyn";
    case 235: return "MBSt";
    case 236: return "Dyn";
    case 237: return "ADyn";
    case 238: return "MBComp";
    case 243: return "SpectrInt";
    default: return "";
  }
}

// Gives the chain effect behind a slot, or 0 when the slot has none. Slot 4 means effect 236 in
// the master chain only: the track functions handle slot 4 in a case of their own, on the track's
// dynamics record, before they would get here.
int SlotToEffectId(int slot) {
  switch (slot) {
    case 4: return 236;
    case 32: return 362;
    case 34: return 350;
    case 35: return 201;
    case 36: return 235;
    case 37: return 234;
    case 77: return 84;
    case 78: return 101;
    case 80: return 24;
    default: return 0;
  }
}

// Wrappers are chain members that stand for a slot whose settings lie outside the chain, as the EQ
// (302) stands for slot 2. A result of 0 therefore also serves as the test that an effect is no
// wrapper.
int WrapperEffectToSlot(int id) {
  switch (id) {
    case 302: return 2;
    case 303: return 69;
    case 304: return 71;
    case 305: return 70;
    case 306: return 38;
    default: return 0;
  }
}

// One byte per effect, as used in the string given to ReorderMasterChain. Wrappers answer with
// their slot number, and several characters are slot numbers too: '#' is 35, '$' is 36, '%' is 37,
// 'M' is 77 and 'N' is 78. A new code must therefore avoid the slots 2, 38 and 69 to 71. Effect
// 193 has code 10, a line feed, so the string must not be split or trimmed as text.
int EffectOrderCode(int id) {
  if (const int slot = WrapperEffectToSlot(id)) return slot;
  switch (id) {
    case 21: case 40: case 102: return '[';
    case 80: return 'M';
    case 101: return 'N';
    case 171: case 235: return '$';
    case 193: return 10;
    case 200: case 350: case 360: return '"';
    case 201: case 351: case 361: return '#';
    case 202: case 352: case 362: return ' ';
    case 210: return 'W';
    case 234: case 238: return '%';
    case 236: return 4;
    case 237: return 'L';
    case 239: return 'X';
    case 241: return 'S';
    case 242: return 'T';
    case 243: return 'Y';
    case 400: return '\\';
    default: return 0;
  }
}

// Maps an id to the first id of its range, so that variants of one effect compare equal: 84 and 97
// both give 80. Any other id is returned unchanged.
int GetEffectFamilyKind(int id) {
  if (id >= 21 && id <= 39) return 21;
  if (id >= 40 && id <= 59) return 40;
  if (id >= 80 && id <= 99) return 80;
  if (id >= 211 && id <= 220) return 211;
  if (id >= 221 && id <= 230) return 221;
  return id;
}

// Members of a compound effect live inside a container, and 0 means that the effect stands in the
// chain itself. The ids 211 to 230 span two families but share the container 210.
int GetEffectContainerId(int id) {
  if (id >= 200 && id <= 202) return 203;
  if (id >= 350 && id <= 352) return 353;
  if (id >= 360 && id <= 362) return 363;
  if (id >= 211 && id <= 230) return 210;
  return 0;
}

// Of the nine spectral ids only 201, 350 and 362 are not protected, the same three that
// SlotToEffectId gives for the slots 35, 34 and 32. The other six are ignored when the master
// chain is ordered, so they cannot pull their container to another place.
int IsProtectedSpectralEffect(int id) {
  const bool spectral = (id >= 200 && id <= 202) || (id >= 350 && id <= 352) || (id >= 360 && id <= 362);
  return spectral && id != 201 && id != 350 && id != 362 ? 1 : 0;
}

// ---- chain effects -----------------------------------------------------------------------

CAudioEffect* InsertEffectIntoChain(CAudioEffect* chainEffect, int effectId, int listType) {
  // Returns the inserted member, or null when the chain is no CAudioEffChain, the id is 0 or the
  // insertion fails. An effect outside a container is inserted without looking for an existing
  // one, so callers that want one per family search first.
  auto* chain = dynamic_cast<CAudioEffChain*>(chainEffect);
  if (chain == nullptr || effectId == 0) return nullptr;
  const int family = GetEffectFamilyKind(effectId);
  const int container = GetEffectContainerId(effectId);
  if (container != 0) {
    // A contained member that was removed earlier is still there, only marked with flag 128 by
    // RemoveChainEffect. Bringing it back is a matter of clearing the mark.
    if (CAudioEffect* member = FindFamilyMember(chain, effectId)) {
      member->RemoveCapabilityFlags(128);
      return member;
    }
  }
  // A contained effect arrives with its container. For 201 in a chain without 203, insertId
  // becomes 203 and the search after the insertion finds 201 inside it. If the container is there
  // but the member is not, the member itself is inserted.
  const int insertId = container != 0 && FindFamilyMember(chain, container) == nullptr ? container : effectId;
  int result = -1;
  if (insertId == 156) {
    result = chain->InsertEffectById(156, nullptr, false, nullptr);
  } else if (insertId == 150) {
    // Effect 150 goes directly behind 156 when that is present. These two ids skip the search
    // through the default order below.
    CAudioEffect* inverse = FindFamilyMember(chain, 156);
    result = chain->InsertEffectById(150, inverse, inverse != nullptr, nullptr);
  } else {
    // The nearest present effect at or before the id's place in the list
    // type's default order.
    const int count = effects::GetDefaultEffectIdCount(listType);
    // The place of the new effect in the default order; it stays -1 when the order lists neither
    // the id nor one of its family.
    int place = -1;
    for (int i = 0; i < count; ++i) {
      const int id = effects::GetDefaultEffectId(listType, i);
      if (GetEffectFamilyKind(id) == family || id == insertId) {
        place = i;
        break;
      }
    }
    CAudioEffect* anchor = nullptr;
    bool after = true;
    // Walks back from the effect's own place. That place is included, so an existing relative
    // listed there becomes the anchor, but the id being inserted is passed over. With an order of
    // A, B, C, D and a chain holding A and D, inserting C tries B, then finds A and goes behind
    // it.
    for (int i = place; i >= 0 && anchor == nullptr; --i) {
      const int id = effects::GetDefaultEffectId(listType, i);
      if (id != insertId) anchor = FindFamilyMember(chain, GetEffectFamilyKind(id));
    }
    if (anchor == nullptr && listType == effects::kChainKindObject) {
      // Nothing earlier in the order is present, so in an object chain the new effect goes behind
      // 15, else 150, else 156, whichever is found first, and not in front of them.
      anchor = FindFamilyMember(chain, 15);
      if (anchor == nullptr) anchor = FindFamilyMember(chain, 150);
      if (anchor == nullptr) anchor = FindFamilyMember(chain, 156);
    }
    // Only later effects are left to go by, so the new one goes before the nearest of them and
    // after becomes false. With an order of A, B, C, D and only D in the chain, inserting B puts
    // it before D.
    if (anchor == nullptr && place >= 0) {
      for (int i = place + 1; i < count && anchor == nullptr; ++i) {
        anchor = FindFamilyMember(chain, GetEffectFamilyKind(effects::GetDefaultEffectId(listType, i)));
      }
      after = anchor == nullptr;
    }
    int mode = listType;
    result = chain->InsertEffectById(insertId, anchor, after, &mode);
  }
  if (result < 0) return nullptr;
  // The member is looked up again because the insertion may have added a container, whose id is
  // not the one the caller asked for. The mark 128 is then cleared so that the wanted member
  // counts as working.
  CAudioEffect* found = FindFamilyMember(chain, container != 0 ? effectId : family);
  if (container != 0 && found != nullptr) found->RemoveCapabilityFlags(128);
  return found;
}

// Works on the object's first chain only. The lookup is by family, so asking for 84 can return
// another effect of 80 to 99; with create, a new one is inserted only when the whole family is
// missing.
CAudioEffect* GetOrCreateObjectEffect(PlayListEntry* object, int effectId, bool create, CAudioEffect*** outChains) {
  if (object == nullptr || effectId == 0) return nullptr;
  int32_t count = 0;
  // Count and pointer are both tested because a chain array can exist without a first chain.
  // Without create, that ends in null and leaves the object as it was.
  CAudioEffect** chains = effects::GetObjectAudioFXChains(object, &count);
  if ((chains == nullptr || count == 0 || chains[0] == nullptr) && create) {
    // The chain takes the stream of the arrangement that holds the object.
    ProjektInfo* arrangement = FindProjectOfObject(object);
    if (!effects::InitObjectAudioFX(arrangement != nullptr ? arrangement : object->ple_PI, object, nullptr, 0))
      return nullptr;
    chains = effects::GetObjectAudioFXChains(object, &count);
  }
  // Handed out before the checks, so the caller gets the chain array even when the effect is not
  // found, and possibly null.
  if (outChains) *outChains = chains;
  if (chains == nullptr || count == 0 || chains[0] == nullptr) return nullptr;
  const int family = GetEffectFamilyKind(effectId);
  CAudioEffect* found = FindFamilyMember(chains[0], family);
  if (found == nullptr && create) {
    found = InsertEffectIntoChain(chains[0], effectId, effects::kChainKindObject);
    // A reverb in an object plays beside a no-echo companion.
    if (found != nullptr && family == 21 && FindFamilyMember(chains[0], GetEffectFamilyKind(46)) == nullptr) {
      // 46 belongs to the family 40 to 59, so an echo already in the chain takes the companion's
      // role and nothing is added. A failed insertion is not reported: the reverb is still
      // returned.
      InsertEffectIntoChain(chains[0], 46, effects::kChainKindObject);
    }
  }
  return found;
}

// The track's counterpart of GetOrCreateObjectEffect, with the same family lookup but without the
// reverb's companion. The insertion follows the track's default order.
CAudioEffect* GetTrackChainEffect(ProjektInfo* project, SampleInfo* track, int effectId, bool create,
                                  CAudioEffect*** outChains) {
  if (project == nullptr || track == nullptr || effectId == 0) return nullptr;
  int32_t count = 0;
  CAudioEffect** chains = effects::GetTrackAudioFXChains(track, &count);
  if ((chains == nullptr || count == 0 || chains[0] == nullptr) && create) {
    if (!effects::InitTrackAudioFX(project, track, nullptr, 0)) return nullptr;
    chains = effects::GetTrackAudioFXChains(track, &count);
  }
  if (outChains) *outChains = chains;
  if (chains == nullptr || count == 0 || chains[0] == nullptr) return nullptr;
  CAudioEffect* found = FindFamilyMember(chains[0], GetEffectFamilyKind(effectId));
  if (found == nullptr && create) found = InsertEffectIntoChain(chains[0], effectId, effects::kChainKindTrack);
  return found;
}

// Here create makes the chain but never the effect: a member missing from an existing chain gives
// null in either case. Callers that need it have to insert it first, as OpenEffectRack does for a
// chain slot.
CAudioEffect* GetMasterChainEffect(ProjektInfo* project, int effectId, bool create, int /*trackIndex*/,
                                   CAudioEffect*** outChains) {
  if (project == nullptr || effectId == 0) return nullptr;
  CAudioEffect** holder = effects::GetMasterFxChain(project, create);
  if ((holder == nullptr || *holder == nullptr) && create) {
    if (!effects::EnsureMasterAudioFXChain(project)) return nullptr;
    holder = effects::GetMasterFxChain(project, false);
  }
  if (outChains) *outChains = holder;
  if (holder == nullptr || *holder == nullptr) return nullptr;
  return FindFamilyMember((*holder), GetEffectFamilyKind(effectId));
}

// A chain that is off or bypassed silences its members, so it answers 0 whatever they are set to.
// The ids are matched by family: 80 in the list is met by 84 when no 80 is present.
int ChainHasActiveEffectOfGroup(CAudioEffect* chain, const int32_t* ids, int count) {
  if (!EffectOn(chain) || ids == nullptr) return 0;
  for (int i = 0; i < count; ++i) {
    if (EffectOn(FindFamilyMember(chain, ids[i]))) return 1;
  }
  return 0;
}

int RemoveChainEffect(CAudioEffect* chainEffect, CAudioEffect* effect) {
  auto* chain = dynamic_cast<CAudioEffChain*>(chainEffect);
  if (chain == nullptr || effect == nullptr) return afx::kBadDefinition;
  const int container = GetEffectContainerId(effect->GetEffectId());
  if (auto* holder = container != 0 ? dynamic_cast<CAudioEffChain*>(chain->FindEffect(container, kFindOnly)) : nullptr) {
    // A member of a compound is not taken out but marked. The container leaves the chain only when
    // the last unmarked member goes: removing 201 while 202 is unmarked returns 0 and keeps 203,
    // and removing 202 afterwards removes 203.
    effect->AddCapabilityFlags(128);
    for (int i = 0; i < holder->GetMemberCount(); ++i) {
      CAudioEffect* m = holder->MemberAt(i);
      if (m != nullptr && !m->HasCapability(128)) return 0;  // the container still works
    }
    return chain->RemoveEffect(holder, true);
  }
  // Also reached by an effect that has a container id but whose container is not in the chain; it
  // stands on its own and is removed directly.
  return chain->RemoveEffect(effect, true);
}

// The id is searched as given, without trying its relatives, so that a removal cannot hit another
// effect of the family. An id that is not found gives kNoMember.
int RemoveChainEffectById(CAudioEffect* chain, int effectId) {
  if (chain == nullptr) return afx::kBadDefinition;
  CAudioEffect* effect = chain->FindEffect(effectId, kFindOnly);
  return effect != nullptr ? RemoveChainEffect(chain, effect) : afx::kNoMember;
}

// Wrappers only stand in for slots that have switches of their own in the master's flags, so in
// the chain they are kept on. A wrapper that is off here would stay off however its slot is
// switched.
void EnableMasterWrapperEffects(ProjektInfo* project) {
  CAudioEffect** holder = project != nullptr ? effects::GetMasterFxChain(project, false) : nullptr;
  auto* chain = holder != nullptr ? dynamic_cast<CAudioEffChain*>(*holder) : nullptr;
  if (chain == nullptr) return;
  for (int i = 0; i < chain->GetMemberCount(); ++i) {
    CAudioEffect* m = chain->MemberAt(i);
    if (m != nullptr && WrapperEffectToSlot(m->GetEffectId()) != 0) SwitchEffect(m, true);
  }
}

// Returns how many members were on before. That count includes wrappers, which are switched off
// with the rest and switched on again at the end.
int ResetMasterChainSwitches(ProjektInfo* project) {
  CAudioEffect** holder = project != nullptr ? effects::GetMasterFxChain(project, false) : nullptr;
  auto* chain = holder != nullptr ? dynamic_cast<CAudioEffChain*>(*holder) : nullptr;
  if (chain == nullptr) return 0;
  int off = 0;
  {
    // The member lock covers only the loop that switches off; it is released before the wrappers
    // are switched on in a second walk.
    MemberLockScope members(chain);
    for (int i = 0; i < chain->GetMemberCount(); ++i) {
      CAudioEffect* m = chain->MemberAt(i);
      if (m == nullptr || !m->IsOn()) continue;
      SwitchEffect(m, false);
      ++off;
    }
  }
  EnableMasterWrapperEffects(project);
  return off;
}

namespace {
// Looks only and creates nothing: an object without effects gives null.
CAudioEffect* FirstObjectChain(PlayListEntry* object) {
  int32_t count = 0;
  CAudioEffect** chains = object != nullptr ? effects::GetObjectAudioFXChains(object, &count) : nullptr;
  return chains != nullptr && count > 0 ? chains[0] : nullptr;
}
}  // namespace

// Here n counts from 0 over the effects that are present, taken in the default order and not in
// the chain's own. The id returned is the one of the default list, so for a chain holding 84 where
// the list has 80 it is 80.
int GetObjectChainEffectByIndex(PlayListEntry* object, int n) {
  CAudioEffect* chain = FirstObjectChain(object);
  if (chain == nullptr || n < 0) return 0;
  const int count = effects::GetDefaultEffectIdCount(effects::kChainKindObject);
  for (int i = 0; i < count; ++i) {
    const int id = effects::GetDefaultEffectId(effects::kChainKindObject, i);
    if (FindFamilyMember(chain, GetEffectFamilyKind(id)) == nullptr) continue;
    if (n-- == 0) return id;
  }
  return 0;
}

// Only a chain that exists and has no members leads to the deletion, which takes in the object's
// effects as a whole. Chain pointers fetched before the call should be fetched again.
void RemoveEmptyObjectChain(PlayListEntry* object) {
  auto* chain = dynamic_cast<CAudioEffChain*>(FirstObjectChain(object));
  if (chain != nullptr && chain->GetMemberCount() == 0) DeleteObjectAudioFX(object);
}

namespace {

// Whether a top-level member of the master chain carries an order code:
// its own (a wrapper's slot or its effect code) or one of its members'.
bool HasOrderCode(CAudioEffect* member, int code) {
  const int id = member->GetEffectId();
  if (IsProtectedSpectralEffect(id)) return false;
  if (EffectOrderCode(id) == code) return true;
  if (auto* container = dynamic_cast<CAudioEffChain*>(member)) {
    for (int i = 0; i < container->GetMemberCount(); ++i) {
      CAudioEffect* inner = container->MemberAt(i);
      if (inner != nullptr && !IsProtectedSpectralEffect(inner->GetEffectId()) &&
          EffectOrderCode(inner->GetEffectId()) == code) {
        return true;
      }
    }
  }
  return false;
}

}  // namespace

// Moves the coded members to the front in the order of the codes; the others follow in their old
// order. With members 236, 101, 234 and the codes "%N", 234 is swapped forward twice, giving 234,
// 236, 101, then 101 once, giving 234, 101, 236.
void ReorderMasterChain(ProjektInfo* project, const std::string& codes) {
  CAudioEffect** holder = project != nullptr ? effects::GetMasterFxChain(project, false) : nullptr;
  auto* chain = holder != nullptr ? dynamic_cast<CAudioEffChain*>(*holder) : nullptr;
  if (chain == nullptr) return;
  int placed = -1;  // the index of the member placed for the byte before
  for (const char c : codes) {
    // Through unsigned char, a byte above 127 stays positive and cannot turn into a negative code.
    const int code = static_cast<unsigned char>(c);
    // A member already placed (a container with several coded members) is
    // not placed again.
    int found = -1;
    // The search begins behind the last placed member, so a repeated byte finds a second match or
    // nothing, and never moves a placed member back.
    for (int i = placed + 1; i < chain->GetMemberCount(); ++i) {
      CAudioEffect* m = chain->MemberAt(i);
      if (m != nullptr && HasOrderCode(m, code)) {
        found = i;
        break;
      }
    }
    // A code without a member in the chain is skipped and uses up no place.
    if (found < 0) continue;
    // Adjacent swaps keep the order of everything it passes.
    for (int i = found; i > placed + 1; --i) chain->SwapEffects(chain->MemberAt(i - 1), chain->MemberAt(i));
    placed += 1;
  }
}

// ---- switches ---------------------------------------------------------------------------

int SwitchTrackFx(ProjektInfo* project, SampleInfo* track, int slot, int op, void* /*owner*/) {
  // Returns the state as 0 or 1, or the answer to a query. The result -1 means that the slot
  // cannot be switched or that the track has no settings.
  if (project == nullptr || track == nullptr) return -1;
  TrackMixSettings* tms = GetTrackMixSettings(nullptr, track, nullptr);
  if (tms == nullptr) return -1;
  const int trackIndex = TrackIndexOf(project, track);
  bool changed = false;
  int state = -1;
  switch (slot) {
    case 2: {
      // The bands are examined only for ops that depend on them; SwitchBit does not look at the
      // value otherwise.
      const bool configured = NeedsConfigured(op) && ChannelEqConfigured(tms->eq);
      state = SwitchBit(&tms->flags, kTmsEqOff, true, op, configured, true, &changed);
      break;
    }
    // Both plug-in slots work on one flag, so switching the post slot switches the pre slot too. A
    // plug-in in either place, or a DirectX chain, counts as configured.
    case 38:
    case 70: {
      const bool configured =
          NeedsConfigured(op) && (tms->pluginPre != nullptr || tms->pluginPost != nullptr || tms->dxChain != nullptr);
      state = SwitchBit(&tms->flags, kTrackPluginsOn, false, op, configured, true, &changed);
      break;
    }
    case 4:
      // Clearing drops the settings mark first; the same op then makes SwitchBit turn the effect
      // off. Only the on bit decides whether the mixer is told, so clearing an effect that was
      // already off sends nothing.
      if (op == kFxClearSettings) tms->dynamics.ownerFlags &= ~kDynSettings;
      state = SwitchBit(reinterpret_cast<uint32_t*>(&tms->dynamics.ownerFlags), kDynOn, false, op, true,
                        (tms->dynamics.ownerFlags & kDynSettings) != 0, &changed);
      break;
    case 39:
      if (op == kFxClearSettings) tms->echo.flags &= ~kEchoSettings;
      state = SwitchBit(&tms->echo.flags, kEchoOn, false, op, true, (tms->echo.flags & kEchoSettings) != 0,
                        &changed);
      break;
    case 69:
      if (op == kFxClearSettings) ClearDistortion(&tms->dynamics);
      state = SwitchBit(reinterpret_cast<uint32_t*>(&tms->dynamics.ownerFlags), kDistOn, false, op, true,
                        (tms->dynamics.ownerFlags & kDistSettings) != 0, &changed);
      break;
    case 73:
    case 74:
      // The aux sends are always on and cannot be switched.
      return 1;
    case 71:
    case 72:
    case 75:
    case 200:
      return -1;
    default: {
      if (slot > 74 && slot != 77 && slot != 78 && slot != 80) return -1;
      const int id = SlotToEffectId(slot);
      if (id == 0) return -1;
      // The effect is looked up without being created, so a switch never adds a chain to a track.
      // Switching on a missing effect returns 0.
      CAudioEffect* effect = GetTrackChainEffect(project, track, id, false, nullptr);
      state = SwitchChainEffect(effect, op, &changed);
      break;
    }
  }
  // Reached only by slots that got as far as a switch. For chain slots TrackControl gives 0, which
  // makes the mirror call do nothing.
  if (changed) MirrorControl(project, trackIndex, TrackControl(slot), state);
  return state;
}

int SwitchMasterFx(ProjektInfo* project, int slot, int op, int trackIndex) {
  if (project == nullptr) return -1;
  // The master keeps no settings mark in these switches, so both ops are answered with the on
  // state. A clear therefore changes nothing here, unlike on a track.
  if (op == kFxQuerySettings || op == kFxClearSettings) op = kFxQueryOn;
  // Not created when missing: the slots kept in this record then return -1, while the chain slots
  // below still work.
  MasterMixState* master = GetMasterMixState(project, false);
  bool changed = false;
  int state = -1;
  switch (slot) {
    case 2: {
      if (master == nullptr) return -1;
      bool configured = false;
      if (NeedsConfigured(op)) {
        configured = EqBandsActive(master->eq, 4);
      }
      state = SwitchBit(&master->flags, kTmsEqOff, true, op, configured, true, &changed);
      break;
    }
    case 38:
    case 70: {
      if (master == nullptr) return -1;
      const bool configured = NeedsConfigured(op) && (!master->pluginChunks.empty() || master->dxChain != nullptr);
      state = SwitchBit(&master->flags, kTrackPluginsOn, false, op, configured, true, &changed);
      break;
    }
    case 69:
      if (master == nullptr) return -1;
      state = SwitchBit(&master->dynamics.flags, kDistOn, false, op, true, true, &changed);
      break;
    case 4:
    case 32:
    case 35:
    case 36:
    case 37: {
      // Missing chain and missing effect both arrive as null and count as off.
      CAudioEffect* effect = GetMasterChainEffect(project, SlotToEffectId(slot), false, trackIndex, nullptr);
      state = SwitchChainEffect(effect, op, &changed);
      break;
    }
    default:
      return -1;
  }
  if (changed) MirrorControl(project, -1, MasterControl(slot), state);
  return state;
}

// The low half of the result is the state. The high half carries the new flag word if this call
// changed it, so the caller can store or send it. State 1 with a new word of 0x8 gives
// 0x800000001. Errors are returned as plain negative numbers, before any word is put in.
int64_t SwitchObjectFx(ProjektInfo* project, PlayListEntry* object, int slot, int op) {
  if (project == nullptr || object == nullptr) return -1;
  if (op == kFxQueryConfigured) op = kFxQueryOn;
  // Kept for the comparison at the end, because SwitchBit is called here without a changed flag.
  const uint32_t before = object->ple_Flags1;
  int state = -1;
  switch (slot) {
    case 2:
      // The object keeps no EQ bands of its own here: configured is its on bit.
      state = SwitchBit(&object->ple_Flags1, kObjectEqOn, false, op,
                        NeedsConfigured(op) && (object->ple_Flags1 & kObjectEqOn) != 0, true, nullptr);
      break;
    case 38:
    case 70:
      state = SwitchBit(&object->ple_Flags1, kObjectEffectsOff, true, op,
                        NeedsConfigured(op) && object->ple_PluginSlots != nullptr, true, nullptr);
      break;
    case 4:
    case 69: {
      // The object's own record: without one there is nothing on and no
      // settings; switching on makes it.
      DynamicsSettings* dyn = object->objectDynamics;
      if (dyn == nullptr) {
        // Asked as if the effect were off and configured, so on, toggle, kFxOnIfConfigured and
        // kFxOnWhenConfigured give 1 and create the record. Off, clearing and the queries return 0
        // without creating one.
        const Decision d = Decide(op, false, true, false);
        if (d.query || d.value == 0) return 0;
        dyn = GetOrCreateObjectDistortion(object, 1, nullptr, project);
        if (dyn == nullptr) return -1;
      }
      const bool distortion = slot == 69;
      const uint32_t settings = distortion ? kDistSettings : kDynSettings;
      // Taken before a reset: dropping the settings mark of an effect that
      // was off already changes the word too.
      const int32_t flagsBefore = dyn->ownerFlags;
      if (op == kFxClearSettings) {
        if (distortion)
          ClearDistortion(dyn);
        else
          dyn->ownerFlags &= ~kDynSettings;
      }
      auto* word = reinterpret_cast<uint32_t*>(&dyn->ownerFlags);
      // For slots 4 and 69 the word reported is the record's ownerFlags and not the object's
      // ple_Flags1, so a caller has to read the high half according to the slot.
      state = SwitchBit(word, distortion ? kDistOn : kDynOn, false, op, true, (*word & settings) != 0, nullptr);
      if (state < 0) return state;
      int64_t result = state;
      if (dyn->ownerFlags != flagsBefore) result |= static_cast<int64_t>(static_cast<uint32_t>(dyn->ownerFlags)) << 32;
      return result;
    }
    default:
      return -1;
  }
  if (state < 0) return state;
  int64_t result = state;
  if (object->ple_Flags1 != before) result |= static_cast<int64_t>(object->ple_Flags1) << 32;
  return result;
}

// ---- slot lists -------------------------------------------------------------------------

void EnsureFxInsertsSlot(SampleInfo* track) {
  // Puts slot 200 into the track's slot order, directly behind pan, or at the end when there is no
  // pan. The order is a byte list ended by 0, or by the array's size when it is full.
  TrackMixSettings* tms = GetTrackMixSettings(nullptr, track, nullptr);
  if (tms == nullptr) return;
  uint8_t* order = tms->slotOrder;
  int n = 0;
  int pan = -1;
  while (n < kSlotOrderSize && order[n] != 0) {
    // Slot 200 may stand in the list only once, so a second call changes nothing.
    if (order[n] == 200) return;
    if (order[n] == 75) pan = n;
    ++n;
  }
  // A full list has no room for another entry and is left as it is.
  if (n >= kSlotOrderSize) return;
  const int at = pan >= 0 ? pan + 1 : n;
  // The tail moves up by one before the slot is written. For 2, 75, 71, 0 the scan ends with n 3
  // and pan 1, so at is 2: 71 moves to index 3, 200 goes to index 2 and the new end mark to index
  // 4.
  std::memmove(order + at + 1, order + at, static_cast<size_t>(n - at));
  order[at] = 200;
  // If the new entry took the last place there is no room for an end mark, and the size ends the
  // list.
  if (n + 1 < kSlotOrderSize) order[n + 1] = 0;
}

// ---- dialogs and racks ------------------------------------------------------------------

int OpenEffectDialog(CAudioEffect* effect, CAudioEffect** chainSlot, bool withCopy, EffectDialogContext* context) {
  // Returns 1 when the dialog ended with OK (result 2) and 0 otherwise. A negative result or 1
  // also returns 0, although it keeps the edits made on a copy.
  if (effect == nullptr) return 0;
  EffectDialogContext local;
  if (context == nullptr) context = &local;
  CAudioEffect* edited = effect;
  CAudioEffect** holder = chainSlot;
  // A copy needs a chain to stand in, so without one the effect is edited directly. The same
  // happens when no copy could be begun, in which case edited stays equal to effect.
  const bool copy = withCopy && chainSlot != nullptr && *chainSlot != nullptr;
  if (copy) {
    CAudioEffect* c = effect->BeginEditCopyInChain(*chainSlot, false);
    if (c != nullptr) edited = c;
  }
  // The effect is switched on for the dialog, and the options 3 and 4 record that this was done
  // here. On a copy this makes it differ from an original that was off, so OK keeps the copy, and
  // with it the effect switched on, even if no parameter was touched.
  const bool wasOn = edited->IsOn();
  const bool wasBypassed = edited->IsBypassed();
  if (!wasOn) {
    edited->SetOn(true);
    context->options[3] = 1;
  }
  if (wasBypassed) {
    edited->SetBypass(false);
    context->options[4] = 1;
  }
  std::string event = edited->GetEffectName() ? edited->GetEffectName() : "";
  event += " Opened.afx";
  UsageEvent(event.c_str());

  int result = 0;
  const EffectSlotHooks& hooks = GetEffectSlotHooks();
  // An effect with a rack module is shown in the rack; the others, and all of them when no rack
  // hook is set, open their own dialog.
  const int module = hooks.rackModuleOf ? hooks.rackModuleOf(GetEffectFamilyKind(edited->GetEffectId())) : 0;
  if (module != 0 && hooks.openRack) {
    edited->Lock(25);
    // The rack reports Cancel as 2, while 2 means OK in the handling below. Cancel is therefore
    // turned into 3, which drops the copy, and any other result into 2.
    result = hooks.openRack(&module, 1, holder, true) == 2 ? 3 : 2;
    edited->Unlock(26);
  } else {
    result = edited->OpenEffectDialog(context);
  }
  if (!copy || edited == effect) return result == 2 ? 1 : 0;
  // With a copy: 1 or a negative result keeps it; OK drops a copy that
  // changed nothing (same parameters, not reset, same switches) and keeps
  // any other; every other result drops it.
  if (result == 1 || result < 0) {
    edited->CommitEditCopy();
    return 0;
  }
  if (result == 2) {
    const bool same = !edited->TestParamsChanged(false) && !edited->TestWasReset(false) &&
                      edited->IsOn() == effect->IsOn() && edited->IsBypassed() == effect->IsBypassed();
    if (same) {
      edited->CancelEditCopy(nullptr);
    } else {
      edited->CommitEditCopy();
    }
    return 1;
  }
  edited->CancelEditCopy(nullptr);
  return 0;
}

int OpenEffectInRack(CAudioEffect** chainSlot, int effectId, bool modal) {
  if (chainSlot == nullptr || *chainSlot == nullptr) return 0;
  CAudioEffect* effect = FindFamilyMember(*chainSlot, effectId);
  if (effect == nullptr) return 0;
  const char* name = effect->GetEffectName();
  UsageEvent((std::string(name ? name : "") + ".afx").c_str());
  const bool ownDialog = effectId == 200 || effectId == 201 || effectId == 350 || effectId == 351 ||
                         effectId == 360 || effectId == 361;
  // The whole chain is copied here, not a single effect, and copies tells whether there is
  // something to end later.
  const bool copies = effects::BeginOneChainEditCopy(chainSlot, true);
  int result = 0;
  if (ownDialog) {
    EffectDialogContext context;
    context.chainSlot = chainSlot;
    // Looked up again because the slot may now hold the copied chain; the pointer found above
    // would then belong to the chain before the copy.
    CAudioEffect* edited = FindFamilyMember(*chainSlot, effectId);
    result = edited != nullptr ? edited->OpenEffectDialog(&context) : 0;
  } else {
    const EffectSlotHooks& hooks = GetEffectSlotHooks();
    int modules[2] = {0, 0};
    int count = 0;
    if (effectId == 101) modules[count++] = 2;  // the graphic EQ shows beside the parametric one
    const int module = hooks.rackModuleOf ? hooks.rackModuleOf(GetEffectFamilyKind(effectId)) : 0;
    if (module != 0) modules[count++] = module;
    // Without a module or a rack nothing opens and result stays 0. The copy is still ended below,
    // so the function must not return early here.
    if (module != 0 && hooks.openRack != nullptr) {
      result = hooks.openRack(modules, count, chainSlot, modal);
      // A modal Cancel becomes 3 so that it is not taken for a dialog's 2. A modeless rack's 2 is
      // left alone.
      if (modal && result == 2) result = 3;
    }
  }
  // A modal rack's Cancel gives the chain back as it was, whatever the
  // user changed in it: only the keep-if-changed end would keep the edits.
  if (copies) effects::EndOneChainEditCopy(chainSlot, result != 3, result == 3 ? 0 : 1, true);
  // The rack's OK (1) counts as an edit, as a dialog's 1 or 2 does.
  return result == 1 || result == 2 ? 1 : 0;
}

int OpenEffectRack(ProjektInfo* project, SampleInfo* track, PlayListEntry* object, bool modal, int rackType,
                   CAudioEffect** chainSlot) {
  // Indexed by rack type from 1 to 7; the empty first entry keeps type and index equal.
  static const char* const kEvents[] = {"",
                                        "DazavuzaVI Rack Object Opened.afx",
                                        "VodovIV Rack Object Opened.afx",
                                        "TrackFX Rack Opened.afx",
                                        "VevOra Rack Object Opened.afx",
                                        "VevOra Rack Master Opened.afx",
                                        "VodovIV Rack Master Opened.afx",
                                        "Bandora Rack Master Opened.afx"};
  const EffectSlotHooks& hooks = GetEffectSlotHooks();
  // Without a rack there is nothing to open.
  if (hooks.openRack == nullptr) return 0;
  // With no chain slot, object or track given, the rack would edit the project's master chain, and
  // that is allowed for a virtual project only.
  if (chainSlot == nullptr && object == nullptr && track == nullptr &&
      (project == nullptr || project->pi_Kind != kProjektVirtual)) {
    return 0;
  }
  // A chain that lacks an effect of the rack's list (an older project's, or
  // an object chain built from a shorter list) gets it at its default place
  // before the copies begin, so that the rack opens with every module and
  // Cancel does not take the new member from under a modeless rack.
  if (chainSlot != nullptr && *chainSlot != nullptr) {
    // Two lists are at work: rackType tells which effects the rack needs, and listType in whose
    // default order they find their place. The object or track decides the second, so a chain
    // keeps its own order whichever rack is opened on it.
    const int listType = object != nullptr ? effects::kChainKindObject
                         : track != nullptr || rackType == 3 ? effects::kChainKindTrack
                                                             : effects::kChainKindMaster;
    const int count = effects::GetDefaultEffectIdCount(rackType);
    for (int i = 0; i < count; ++i) {
      const int id = effects::GetDefaultEffectId(rackType, i);
      if (id != 0 && FindFamilyMember(*chainSlot, id) == nullptr) (void)InsertEffectIntoChain(*chainSlot, id, listType);
    }
  }
  // 1. The chains are edited on copies.
  int32_t objectChainCount = 0;
  CAudioEffect** objectChains = nullptr;
  bool copies = false;
  if (chainSlot != nullptr) {
    copies = effects::BeginOneChainEditCopy(chainSlot, true);
  } else if (object != nullptr) {
    // This and the bypass below are changed before the copies begin, so they are not among the
    // edits that a Cancel takes back.
    object->ple_Flags &= ~0x2000u;
    object->ple_Flags1 &= ~0x20000u;
    objectChains = effects::GetObjectAudioFXChains(object, &objectChainCount);
    for (int i = 0; i < objectChainCount; ++i) {
      if (objectChains[i] != nullptr) objectChains[i]->SetBypass(false);
    }
    copies = effects::BeginChainEditCopies(objectChains, objectChainCount, true);
  }
  // Mode 1 keeps what changed (a modeless rack, ended right after it is
  // shown, goes on editing the chain); mode 0 puts every value back.
  auto endCopies = [&](bool commit, int mode = 1) {
    if (!copies) return;
    if (chainSlot != nullptr) {
      effects::EndOneChainEditCopy(chainSlot, commit, mode, true);
    } else if (object != nullptr) {
      // The chain array is fetched anew because creating effects for the rack may have replaced
      // the one read at the start.
      objectChains = effects::GetObjectAudioFXChains(object, &objectChainCount);
      effects::EndChainEditCopies(objectChains, objectChainCount, commit, mode, true);
    }
  };
  // 2. The modules of the rack type, at most six, module 14 always last.
  const bool lowScreen = hooks.screenHeight != nullptr && hooks.screenHeight() < 810;
  // Each effect found is locked until the rack call returns. Every way out after the first Lock
  // has to unlock all of them, and does so before the copies end.
  std::vector<CAudioEffect*> locked;
  std::vector<int> modules;
  bool hasFourteen = false;
  const int count = effects::GetDefaultEffectIdCount(rackType);
  // Module 14 is kept aside but counts towards the limit of six, so that adding it at the end
  // cannot exceed it.
  for (int i = 0; i < count && static_cast<int>(modules.size()) + (hasFourteen ? 1 : 0) < 6; ++i) {
    const int id = effects::GetDefaultEffectId(rackType, i);
    // On screens lower than 810 the racks 2 and 6 go without the effects of group 170. They are
    // skipped before the lookup, so they are neither created nor locked.
    if ((rackType == 2 || rackType == 6) && lowScreen && EffectIdMatchesGroup(id, 170)) continue;
    CAudioEffect* effect = nullptr;
    if (chainSlot != nullptr) effect = FindFamilyMember(*chainSlot, id);
    else if (object != nullptr) effect = GetOrCreateObjectEffect(object, id, true, nullptr);
    else if (track != nullptr) effect = GetTrackChainEffect(project, track, id, true, nullptr);
    else effect = GetMasterChainEffect(project, id, true, -1, nullptr);
    // The object and track lookups create what is missing, but the master one does not, so an
    // effect absent from the master chain ends here. The rack is then given up as a whole rather
    // than opened with a gap.
    if (effect == nullptr) {
      for (CAudioEffect* e : locked) e->Unlock(28);
      endCopies(false);
      const char* name = GetAudioEffectName(id);
      platform::GetUserBridge().MessageBox(std::string("The effect rack could not be opened: the effect \"") +
                                               (name != nullptr ? name : "") + "\" could not be created.",
                                           "", MB_OK | MB_ICONWARNING);
      return 0;
    }
    effect->Lock(27);
    locked.push_back(effect);
    const int module = hooks.rackModuleOf ? hooks.rackModuleOf(GetEffectFamilyKind(id)) : 0;
    if (module == 14) {
      // Several effects can share one module, which is listed once. Effects giving the modules 3,
      // 14, 5, 5 lead to the list 3, 5, 14. Module 0 means that the effect has none; it stays
      // locked all the same.
      hasFourteen = true;
    } else if (module != 0 && std::find(modules.begin(), modules.end(), module) == modules.end()) {
      modules.push_back(module);
    }
  }
  if (hasFourteen) modules.push_back(14);
  // 3. and 4.
  if (rackType >= 1 && rackType <= 7) UsageEvent(kEvents[rackType]);
  const int result = hooks.openRack(modules.data(), static_cast<int>(modules.size()), chainSlot, modal);
  for (CAudioEffect* e : locked) e->Unlock(28);
  // 5. A modal result other than 2 keeps the edits; 2 (and every modeless
  // opening) ends the copies without them.
  if (modal && result != 2) {
    endCopies(true);
    return 1;
  }
  // A modal rack's Cancel gives back every value its modules changed.
  endCopies(false, modal ? 0 : 1);
  // Building the rack may have created a chain for an object that had none. If nothing is left in
  // it after the copies have ended, it is removed again.
  if (object != nullptr) RemoveEmptyObjectChain(object);
  return 0;
}

// The flags are 1 to switch the slot on first, 2 to switch it off afterwards unless configured,
// and 4 to set option 5 of the effect's dialog. The result is 1 once the slot was handled, even if
// a hook was not set; slots that return early give 0 and skip the steps at the end.
int OpenTrackFxDialog(ProjektInfo* project, SampleInfo* track, int slot, uint32_t flags, void* owner) {
  if (project == nullptr || track == nullptr) return 0;
  const EffectSlotHooks& hooks = GetEffectSlotHooks();
  if (flags & 0x1) SwitchTrackFx(project, track, slot, kFxOn, owner);
  bool ran = false;
  int result = 1;
  switch (slot) {
    case 2:
      UsageEvent("Track EQ Opened.afx");
      ran = hooks.openTrackEq && hooks.openTrackEq(project, track);
      break;
    case 4:
      ran = hooks.openDynamics && hooks.openDynamics(project, track);
      break;
    case 38:
    case 70:
      UsageEvent("Track PlugIn Opened.afx");
      if (hooks.openTrackPlugins) hooks.openTrackPlugins(project, track);
      return 0;
    case 39:
      UsageEvent("Track Echo Opened.afx");
      ran = hooks.openEcho && hooks.openEcho(project, track);
      break;
    case 69: {
      UsageEvent("Track Distortion Opened.afx");
      TrackMixSettings* tms = GetTrackMixSettings(nullptr, track, nullptr);
      ran = tms && hooks.openDistortion &&
            hooks.openDistortion(project, &tms->dynamics, 3, TrackIndexOf(project, track));
      break;
    }
    case 73:
    case 74:
      UsageEvent("Track AUX Routing Opened.afx");
      return 0;
    case 75:
      UsageEvent("Track Pan Opened.afx");
      if (hooks.openSurroundPanner) hooks.openSurroundPanner(project, track);
      return 0;
    case 200:
      return 0;
    default: {
      const int id = SlotToEffectId(slot);
      CAudioEffect** chains = nullptr;
      // Opening a chain slot creates the effect, and the chain if needed, in contrast to
      // SwitchTrackFx. With flag 1 the switch above ran before this and could not act on an effect
      // that did not exist yet.
      CAudioEffect* effect = id ? GetTrackChainEffect(project, track, id, true, &chains) : nullptr;
      if (effect == nullptr) return 0;
      EffectDialogContext context;
      context.kind = 3;
      context.number = TrackIndexOf(project, track);
      context.slotIndex = -1;
      if (flags & 0x4) context.options[5] = 1;
      // No copy is used, so changes act on the effect in the chain directly.
      OpenEffectDialog(effect, chains, false, &context);
      ran = true;
      break;
    }
  }
  // This matters for the EQ: opened with flags 3 and left flat, it is switched on and then off
  // again. The dynamics, echo, distortion and chain slots pass as configured whenever they exist,
  // so they keep their state.
  if (flags & 0x2) SwitchTrackFx(project, track, slot, kFxOffUnlessConfigured, owner);
  if (ran && hooks.updateTrackFxIndicator) hooks.updateTrackFxIndicator(project, track);
  return result;
}

int OpenMasterFxDialog(ProjektInfo* project, int slot, int trackIndex, uint32_t flags) {
  if (project == nullptr) return 0;
  const EffectSlotHooks& hooks = GetEffectSlotHooks();
  if (flags & 0x1) SwitchMasterFx(project, slot, kFxOn, trackIndex);
  switch (slot) {
    case 2:
      if (hooks.openMasterEq) hooks.openMasterEq(project);
      break;
    // The volume slot has no dialog; the call still counts as handled and returns 1.
    case 71:
      break;
    case 38:
    case 70:
      if (hooks.openMasterPlugins) hooks.openMasterPlugins(project);
      return 0;
    case 69: {
      MasterMixState* master = GetMasterMixState(project, false);
      if (master && hooks.openDistortion) hooks.openDistortion(project, &master->dynamics, 4, -1);
      break;
    }
    default: {
      const int id = slot == 36 ? 235 : slot == 37 ? 234 : SlotToEffectId(slot);
      if (id == 0) return 0;
      CAudioEffect** holder = nullptr;
      // The master's effects are not created here: create makes only the chain, and an effect
      // missing from it returns 0.
      CAudioEffect* effect = GetMasterChainEffect(project, id, true, trackIndex, &holder);
      if (effect == nullptr) return 0;
      EffectDialogContext context;
      context.kind = 4;
      if (flags & 0x4) context.options[5] = 1;
      OpenEffectDialog(effect, holder, false, &context);
      break;
    }
  }
  // Only the EQ can be switched off by this, as the plug-in slots have returned already and the
  // other switchable slots count as configured.
  if (flags & 0x2) SwitchMasterFx(project, slot, kFxOffUnlessConfigured, trackIndex);
  return 1;
}

int OpenMasterFxSlotFromWrapper(int slot, ProjektInfo* project) {
  if (project == nullptr) return -2;
  // Flag 1 without flag 2: the slot is switched on and stays on however the dialog ends. The 2
  // returned does not depend on the outcome.
  OpenMasterFxDialog(project, slot, -1, 1);
  return 2;
}

bool IsTrackFxContext(const void* dialog, int kind) { return kind == 3 && dialog != nullptr; }

namespace {

// The object of an open arrangement one of whose chains is, or holds, the
// effect.
const PlayListEntry* ObjectHoldingEffect(::CAudioEffect* effect) {
  // Searches every open arrangement track by track and stops at the first hit. The cost grows with
  // the number of objects, so it suits the opening of a dialog and not a block or drawing loop.
  if (effect == nullptr || SysBase == nullptr) return nullptr;
  const AudioEffectId id = effect->GetEffectId();
  for (ProjektInfo* a = ListFirstAs<ProjektInfo>(&SysBase->sb_PLProjekts); a; a = ListNextAs(a))
    for (SampleInfo* t = ListFirstAs<SampleInfo>(&a->pi_Samples); t; t = ListNextAs(t))
      for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o; o = ListNextAs(o)) {
        if (o->ple_Kind != kEntryObject || o->ple_Effects == nullptr) continue;
        for (int32_t i = 0; i < o->ple_EffectCount; ++i) {
          ::CAudioEffect* chain = o->ple_Effects[i];
          // Many chains hold an effect with the same id, so the id only narrows the search and the
          // pointer decides.
          if (chain != nullptr && (chain == effect || chain->FindEffect(id, 0) == effect)) return o;
        }
      }
  return nullptr;
}

// Adds where an effect is being edited to a dialog's caption. Kinds without a case leave the
// caption as it is, and kind 6 replaces it entirely.
std::string CaptionWithContext(const std::string& caption, int kind, int number, const char* objectName) {
  int id = 0;
  const char* fallback = "";
  switch (kind) {
    case 1: id = 875; fallback = "destructive"; break;
    case 2: id = 876; fallback = "Object Editor"; break;
    case 3: id = 877; fallback = "Mixer Track"; break;
    case 4: id = 878; fallback = "Mixer Master"; break;
    case 5: id = 879; fallback = "Mixer Surround"; break;
    case 6: id = 1152; fallback = "Effect settings for Batch processing"; break;
    case 8: id = 1216; fallback = "Effect Section"; break;
    default: return caption;
  }
  const std::string text = ResString(id, fallback);
  if (kind == 6) return text;
  std::string result = caption;
  const std::string marker = " - " + text;
  // An earlier addition is cut off first, so a caption can be passed through repeatedly. "Reverb -
  // Mixer Track 3" with number 4 becomes "Reverb - Mixer Track 5". The cut depends on the same
  // resource text being used each time.
  if (const size_t at = result.find(marker); at != std::string::npos) result.resize(at);
  result += marker;
  // Numbers count from 0 inside and from 1 on screen. A negative number, as TrackIndexOf gives for
  // an unlisted track, leaves the number out.
  if (kind == 3 && number >= 0) {
    char buf[16];
    std::snprintf(buf, sizeof buf, " %d", number + 1);
    result += buf;
  }
  if (kind == 2 && objectName != nullptr && *objectName) {
    result += ' ';
    result += objectName;
  }
  return result;
}

}  // namespace

std::string EffectDialogCaption(const std::string& caption, int kind, int number, ::CAudioEffect* effect) {
  // The object is looked up only for kind 2, the one kind that shows its name; an effect that no
  // open object holds gets the caption without a name.
  const PlayListEntry* object = kind == 2 ? ObjectHoldingEffect(effect) : nullptr;
  return CaptionWithContext(caption, kind, number, object != nullptr ? object->ple_Name : nullptr);
}

}  // namespace rx
