/*
 * Builds, finds, repairs and releases the effect chains of a project, its tracks and its objects.
 * A chain hangs in a holder, which is either the cell in the master mix state or an entry of the
 * array on a track or object, and the getters return that holder with a count so that the visits,
 * searches and switches can treat the three places alike. The Init functions share one order:
 * describe the stream, build the chain, swap it into the holder, then release the old one. The
 * format functions then settle whether a chain takes 16-bit or float input. Member searches mostly
 * run between LockMembers and UnlockMembers, and duplication runs under the play lock.
 */
#include "effects/services/project_chains.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "effects/chains/chain_core.h"
#include "effects/framework/control_scales.h"
#include "effects/framework/effect_factory.h"
#include "effects/framework/fill_context.h"
#include "engine/core/lists.h"
#include "engine/core/locks.h"
#include "engine/core/memory.h"
#include "engine/core/records.h"
#include "engine/services/mix_state.h"

namespace rx::effects {

namespace {

// These tables answer the default-id queries by position, so their order is visible to callers.
// Chains are built from the longer lists in the header instead, and a change here does not alter
// what a new chain contains.
constexpr int32_t kKindZeroIds[] = {193, 210, 350, 201, 362, 235, 239, 101, 237, 24, 46};
constexpr int32_t kKindOneIds[] = {193, 211, 221, 350, 201};
constexpr int32_t kKindTwoIds[] = {235, 362, 239, 101, 237, 24, 46};
constexpr int32_t kKindSixIds[] = {235, 101, 239, 362, 237, 238};
constexpr int32_t kKindSevenIds[] = {238};

struct IdList {
  const int32_t* ids;
  int count;
};

// The count is deduced from the array, so a table can grow without a second number to keep in
// step. The Init functions below do pass literal lengths (15, 14 and 2), which must follow the
// header's arrays.
template <size_t N>
constexpr IdList ListOf(const int32_t (&ids)[N]) {
  return {ids, static_cast<int>(N)};
}

// Kind 3 shares the track list that chains are built from. A kind without a case, such as 4 or 5,
// gives a null list with count 0, which InList and the two query functions handle as empty.
IdList DefaultList(int kind) {
  switch (kind) {
    case 0: return ListOf(kKindZeroIds);
    case 1: return ListOf(kKindOneIds);
    case 2: return ListOf(kKindTwoIds);
    case 3: return ListOf(kTrackChainIds);
    case 6: return ListOf(kKindSixIds);
    case 7: return ListOf(kKindSevenIds);
    default: return {nullptr, 0};
  }
}

bool InList(IdList list, int32_t id) { return list.ids && std::find(list.ids, list.ids + list.count, id) != list.ids + list.count; }

// Null, an effect of another class and a failed cast all come back as null, so callers need one
// test before using chain methods.
CAudioEffChain* AsChain(CAudioEffect* e) {
  return e && e->GetEffectClass() == AFX_CLASS_CHAIN ? dynamic_cast<CAudioEffChain*>(e) : nullptr;
}

// The description chains of a project are made with, before the playback
// fills in its real-time part.
TAFXStreamInfo ProjectStream(const ProjektInfo* project, int contextKind) {
  // A missing project or a rate of 0 or less falls back to 44100, which is how
  // RepairMasterAudioFXChain can build without a project. The context kinds passed in this file
  // are -1 for the master, 3 for a track and 4 for an object.
  TAFXStreamInfo s;
  s.flags = 0x10;
  s.sampleRate = project && project->pi_Rate > 0 ? project->pi_Rate : 44100;
  s.contextKind = contextKind;
  return s;
}

// The next link is read after the visit, so a visitor must not unlink or free the entry it is
// given. There is no early exit: searches built on this keep their first hit by testing a found
// pointer.
template <typename Visit>
void ForEachTrack(ProjektInfo* project, Visit visit) {
  if (!project) return;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t)) visit(t);
}

template <typename Visit>
void ForEachObject(ProjektInfo* project, Visit visit) {
  ForEachTrack(project, [&](SampleInfo* t) {
    for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o; o = ListNextAs(o)) visit(o);
  });
}

// Every chain of the project: the master holder, each track's and each
// audio object's.
template <typename Visit>
void ForEachProjectChain(ProjektInfo* project, Visit visit) {
  int32_t n = 0;
  if (CAudioEffect** master = GetMasterAudioFXChains(project, &n))
    for (int32_t i = 0; i < n; ++i)
      if (master[i]) visit(master[i]);
  ForEachTrack(project, [&](SampleInfo* t) {
    int32_t count = 0;
    if (CAudioEffect** chains = GetTrackAudioFXChains(t, &count))
      for (int32_t i = 0; i < count; ++i)
        if (chains[i]) visit(chains[i]);
  });
  // Unlike the bare object walk, this skips objects whose source is missing or is neither in RAM
  // nor on disk.
  ForEachObject(project, [&](PlayListEntry* o) {
    if (!IsAudioObject(o)) return;
    int32_t count = 0;
    if (CAudioEffect** chains = GetObjectAudioFXChains(o, &count))
      for (int32_t i = 0; i < count; ++i)
        if (chains[i]) visit(chains[i]);
  });
}

CAudioEffect** AllocChainArray(int32_t count) {
  return static_cast<CAudioEffect**>(
      MyGlobalAllocMemPtr(static_cast<int64_t>(sizeof(CAudioEffect*)) * count, mem::kEffectFramework));
}

// The count must be the one the array was allocated with, because the byte size is passed to the
// allocator again.
void FreeChainArray(CAudioEffect** chains, int32_t count) {
  if (chains) MyGlobalFreeMemPtr(chains, static_cast<int64_t>(sizeof(CAudioEffect*)) * count, mem::kEffectFramework);
}

// A chain from an id list: count 0 an empty chain, -1 the default list.
CAudioEffect* BuildChain(const int32_t* defaults, int defaultCount, const int32_t* ids, int count,
                         const TAFXStreamInfo* stream) {
  // The order of the tests matters: 0 and -1 are settled before `ids` is looked at, so both work
  // with a null list. Other negative counts, or a positive count without a list, build nothing.
  if (count == 0) return CreateAudioEffect(1, stream);
  if (count == -1) return CreateAudioEffectChain(defaults, defaultCount, stream);
  if (!ids || count < 0) return nullptr;
  return CreateAudioEffectChain(ids, count, stream);
}

}  // namespace

// The lookup answers 3 for an id that belongs to no compound, and in that case the id stands for
// itself.
AudioEffectId ChainMemberIdOf(AudioEffectId id) {
  const AudioEffectId compound = GetCompoundIdOfMember(id);
  return compound == 3 ? id : compound;
}

int GetDefaultEffectIdCount(int kind) { return DefaultList(kind).count; }

// For example, kind 1 with index 2 gives 221, while index 5 is past its five entries and gives 0.
AudioEffectId GetDefaultEffectId(int kind, int index) {
  const IdList l = DefaultList(kind);
  return index >= 0 && index < l.count ? l.ids[index] : 0;
}

bool IsDefaultEffectId(AudioEffectId id, int kind) {
  const AudioEffectId c = ChainMemberIdOf(id);
  switch (kind) {
    // An object accepts the ids of both its build list and its display list. 350, 201 and 362 pass
    // only through the second, while 203 and 400 pass only through the first.
    case kChainKindObject: return InList(ListOf(kObjectChainIds), c) || InList(ListOf(kKindZeroIds), c);
    case kChainKindTrack: return InList(ListOf(kTrackChainIds), id);
    case kChainKindMaster: return InList(ListOf(kMasterChainIds), c);
    default: return false;
  }
}

bool IsValidEffectContextKind(int kind) { return kind >= 2 && kind <= 5; }

bool IsEffectInChain(CAudioEffect* chain, CAudioEffect* effect, uint32_t flags) {
  if (!chain || !effect) return false;
  if (chain == effect) return true;
  // Without flag 0x100 the first member with the same id counts as a hit, even when it is another
  // instance. With it the loop below continues until the very same pointer turns up, and this line
  // forces that stricter search for chains with flag 0x20000 unless the effect is of class 4.
  if (chain->HasFlag(0x20000) && effect->GetEffectClass() != 4) flags |= 0x100;
  const AudioEffectId id = effect->GetEffectId();
  // The lock spans both searches, since FindNextEffect continues from where the previous find
  // stopped and the member list must not change in between.
  chain->LockMembers();
  CAudioEffect* found = chain->FindEffect(id, flags);
  if (flags & 0x100)
    while (found && found != effect) found = chain->FindNextEffect(id, flags);
  chain->UnlockMembers();
  return found != nullptr;
}

void ReleaseChainHolder(CAudioEffect** holder) {
  if (!holder || !*holder) return;
  // The holder is cleared before the release, so nobody can reach through it a chain that is
  // already being torn down.
  CAudioEffect* chain = *holder;
  *holder = nullptr;
  chain->Release();
}

// --- Master chain ---

CAudioEffect** GetMasterFxChain(ProjektInfo* project, bool create) {
  // The result is the address of the cell inside the mix state, not the chain. It can therefore be
  // non-null while the chain itself is null, and it must not outlive the mix state.
  MasterMixState* ms = GetMasterMixState(project, create);
  return ms ? &ms->masterChain : nullptr;
}

bool InitMasterAudioFXChain(CAudioEffect** holder, ProjektInfo* project) {
  if (!holder) return false;
  const TAFXStreamInfo stream = ProjectStream(project, -1);
  CAudioEffect* chain = CreateAudioEffectChain(kMasterChainIds, 15, &stream);
  if (!chain) return false;
  // The new chain is in place before the old reference is dropped, so the holder is not left empty
  // in between.
  CAudioEffect* old = *holder;
  *holder = chain;
  if (old) old->Release();
  return true;
}

bool EnsureMasterAudioFXChain(ProjektInfo* project) {
  // No mix state is created here: a project that has none gets false rather than a new chain.
  CAudioEffect** holder = GetMasterFxChain(project, false);
  if (!holder) return false;
  return *holder != nullptr || InitMasterAudioFXChain(holder, project);
}

int RepairMasterAudioFXChain(CAudioEffect** holder) {
  if (!holder) return -1;
  // An empty holder gets a complete chain at the default rate, and the result is the full list
  // length of 15.
  if (!*holder) return InitMasterAudioFXChain(holder, nullptr) ? 15 : -1;
  CAudioEffChain* chain = AsChain(*holder);
  if (!chain) return -1;
  // Added members take the chain's own stream description, so they match the members already there
  // rather than the project's current rate.
  const TAFXStreamInfo stream = chain->GetStreamInfo();
  int added = 0;
  // Missing effects go to the end, not to their place in the list. A chain lacking 203 and 149
  // returns 2 when both can be made, with 203 behind the members that were already present. An
  // effect that cannot be made or appended is skipped and not counted.
  for (int32_t id : kMasterChainIds) {
    chain->LockMembers();
    const bool present = chain->FindEffect(id, 0) != nullptr;
    chain->UnlockMembers();
    if (present) continue;
    CAudioEffect* e = CreateAudioEffect(id, &stream);
    if (!e) continue;
    // A refused append leaves the reference with this function, which has to release it; after a
    // successful one the chain owns it.
    if (chain->AppendEffect(e) < 0) {
      e->Release();
      continue;
    }
    ++added;
  }
  return added;
}

void DeleteMasterAudioFXChain(ProjektInfo* project) { ReleaseChainHolder(GetMasterFxChain(project, false)); }

bool IsEffectInMasterChain(ProjektInfo* project, CAudioEffect* effect) {
  CAudioEffect** holder = GetMasterFxChain(project, false);
  return holder && IsEffectInChain(*holder, effect, 8);
}

CAudioEffect** GetMasterAudioFXChains(ProjektInfo* project, int32_t* count) {
  if (count) *count = 0;
  // Only projects of the virtual kind expose a master. The single cell then serves as an array of
  // one, and its entry may still be null, so callers test each entry.
  if (!project || project->pi_Kind != kProjektVirtual) return nullptr;
  CAudioEffect** holder = GetMasterFxChain(project, false);
  if (holder && count) *count = 1;
  return holder;
}

// --- Visits ---

namespace {

void VisitChains(CAudioEffect* const* chains, int32_t count, std::vector<CAudioEffect*>& modules) {
  for (int32_t i = 0; chains != nullptr && i < count; ++i) {
    CAudioEffect* e = chains[i];
    if (e == nullptr) continue;
    // Chains are opened one level deep: a member that is itself a chain is added as a module and
    // its own members are not listed.
    if (CAudioEffChain* chain = AsChain(e)) {
      const int n = chain->GetMemberCount();
      for (int m = 0; m < n; ++m) {
        if (CAudioEffect* member = chain->MemberAt(m)) modules.push_back(member);
      }
    } else {
      modules.push_back(e);
    }
  }
}

}  // namespace

void VisitArrangementEffects(ProjektInfo* project, std::vector<CAudioEffect*>& modules) {
  int32_t n = 0;
  CAudioEffect** master = GetMasterAudioFXChains(project, &n);
  VisitChains(master, n, modules);
}

void VisitTrackEffects(SampleInfo* track, std::vector<CAudioEffect*>& modules) {
  int32_t n = 0;
  CAudioEffect** chains = GetTrackAudioFXChains(track, &n);
  VisitChains(chains, n, modules);
}

void VisitObjectEffects(PlayListEntry* object, std::vector<CAudioEffect*>& modules) {
  int32_t n = 0;
  CAudioEffect** chains = GetObjectAudioFXChains(object, &n);
  VisitChains(chains, n, modules);
}

// --- Track chains ---

bool InitTrackAudioFX(ProjektInfo* project, SampleInfo* track, const int32_t* ids, int count) {
  if (!track) return false;
  TrackMixSettings& mix = track->si_MixSettings;
  // A count such as 3 without a list is a request to clear the track: its chains are released and
  // the result is still false. With a list, a failed build leaves the existing chain untouched.
  if (!ids && count != 0 && count != -1) {
    DeleteTrackAudioFX(track);
    return false;
  }
  const TAFXStreamInfo stream = ProjectStream(project, 3);
  CAudioEffect* chain = BuildChain(kTrackChainIds, 2, ids, count, &stream);
  if (!chain) return false;
  // Every member gets the insert mode for a track before the chain is published, so the track does
  // not show members with other settings.
  if (CAudioEffChain* c = AsChain(chain)) {
    c->LockMembers();
    for (int i = 0; i < c->GetMemberCount(); ++i) ApplyEffectInsertMode(c->MemberAt(i), 3);
    c->UnlockMembers();
  }
  // The array is made on first use with one entry. It is cleared because the swap below reads the
  // old entry and would release whatever it held. If the allocation fails, the new chain has no
  // owner yet and is released here.
  if (!mix.fxChains) {
    mix.fxChains = AllocChainArray(1);
    if (!mix.fxChains) {
      chain->Release();
      mix.fxChainCount = 0;
      return false;
    }
    mix.fxChains[0] = nullptr;
    mix.fxChainCount = 1;
  }
  CAudioEffect* old = mix.fxChains[0];
  mix.fxChains[0] = chain;
  if (old) old->Release();
  return true;
}

int ReleaseTrackAudioFX(TrackMixSettings* mix, AudioEffectId keepId) {
  if (!mix || !mix->fxChains) return 0;
  int kept = 0;
  for (int32_t i = 0; i < mix->fxChainCount; ++i) {
    CAudioEffect* chain = mix->fxChains[i];
    if (!chain) continue;
    // Despite the parameter's name, the effect with this id is removed and the rest of the chain
    // is what may stay. Take two chains holding {25, 46} and {25} with id 25: the first keeps 46
    // and counts as kept, the second becomes empty and is released.
    if (keepId != 0) {
      if (CAudioEffChain* c = AsChain(chain)) {
        const int32_t id = keepId;
        c->RemoveEffectsById(&id, 1, true);
        if (c->GetMemberCount() > 0) {
          ++kept;
          continue;
        }
      }
    }
    mix->fxChains[i] = nullptr;
    chain->Release();
  }
  // The array goes only when no chain was kept. Otherwise its length is unchanged and released
  // entries stay as null, so later walks must expect gaps.
  if (kept == 0) {
    FreeChainArray(mix->fxChains, mix->fxChainCount);
    mix->fxChains = nullptr;
    mix->fxChainCount = 0;
  }
  return kept;
}

void DeleteTrackAudioFX(SampleInfo* track) {
  if (track) ReleaseTrackAudioFX(&track->si_MixSettings, 0);
}

bool TrackHasAudioFX(const SampleInfo* track) {
  return track && track->si_MixSettings.fxChains && track->si_MixSettings.fxChainCount > 0;
}

CAudioEffect** GetTrackAudioFXChains(SampleInfo* track, int32_t* count) {
  if (count) *count = track ? track->si_MixSettings.fxChainCount : 0;
  return track ? track->si_MixSettings.fxChains : nullptr;
}

SampleInfo* FindTrackWithEffect(CAudioEffect* effect, ProjektInfo* project) {
  SampleInfo* found = nullptr;
  ForEachTrack(project, [&](SampleInfo* t) {
    int32_t n = 0;
    CAudioEffect** chains = GetTrackAudioFXChains(t, &n);
    for (int32_t i = 0; !found && chains && i < n; ++i)
      if (IsEffectInChain(chains[i], effect, 8)) found = t;
  });
  return found;
}

// --- Object chains ---

bool IsAudioObject(const PlayListEntry* object) {
  // The sample info must have the RAM or the disk flag set; an object without sample info is not
  // an audio object.
  return object && object->ple_SI && (object->ple_SI->si_Flags & (kSiRam | kSiDisk));
}

bool InitObjectAudioFX(ProjektInfo* project, PlayListEntry* object, const int32_t* ids, int count) {
  if (!project || project->pi_Kind != kProjektVirtual || !object) return false;
  TAFXStreamInfo stream = ProjectStream(project, 4);
  stream.flags = 0x10;
  CAudioEffect* chain = BuildChain(kObjectChainIds, 14, ids, count, &stream);
  if (!chain) return false;
  if (CAudioEffChain* c = AsChain(chain)) {
    c->LockMembers();
    // Only the members found for 40 and 237 get an insert mode here, whereas a track chain applies
    // one to every member.
    ApplyEffectInsertMode(c->FindEffect(40, 8), 0);
    ApplyEffectInsertMode(c->FindEffect(237, 8), 0);
    c->UnlockMembers();
    int in = 0, out = 0;
    if (GetObjectSampleFormats(object, &in, &out) == 0) c->SetSampleFormats(true, in, out);
  }
  if (!object->ple_Effects) {
    object->ple_Effects = AllocChainArray(1);
    if (!object->ple_Effects) {
      object->ple_EffectCount = 0;
      chain->Release();
      return false;
    }
    object->ple_Effects[0] = nullptr;
    object->ple_EffectCount = 1;
  }
  // Built first, swapped in second: the object never stands without its
  // chain, and a failed build leaves the old one playing.
  CAudioEffect* old = object->ple_Effects[0];
  object->ple_Effects[0] = chain;
  if (old) old->Release();
  return true;
}

CAudioEffect** GetObjectAudioFXChains(PlayListEntry* object, int32_t* count) {
  // The count is zeroed first, so a caller that gets null also gets a count that ends its loop at
  // once.
  if (count) *count = 0;
  if (!object || object->ple_EffectCount <= 0) return nullptr;
  if (count) *count = object->ple_EffectCount;
  return object->ple_Effects;
}

CAudioEffect* GetObjectChainAt(PlayListEntry* object, int index) {
  if (!IsAudioObject(object) || !object->ple_Effects || object->ple_EffectCount <= 0) return nullptr;
  // The check for a positive count has to come first, because clamp needs a valid range. With two
  // entries, index 5 gives entry 1 and index -3 gives entry 0.
  index = std::clamp(index, 0, object->ple_EffectCount - 1);
  return AsChain(object->ple_Effects[index]);
}

PlayListEntry* FindObjectWithEffect(CAudioEffect* effect, ProjektInfo* project, uint32_t flags, char* name,
                                    int nameSize) {
  PlayListEntry* found = nullptr;
  ForEachObject(project, [&](PlayListEntry* o) {
    if (found) return;
    int32_t n = 0;
    CAudioEffect** chains = GetObjectAudioFXChains(o, &n);
    for (int32_t i = 0; !found && chains && i < n; ++i)
      if (IsEffectInChain(chains[i], effect, flags)) found = o;
  });
  // The name is written in quotes and only on a hit, so otherwise the buffer keeps its old
  // content. It is cut to fit: Vox needs 6 bytes with quotes and terminator, and a size of 5 loses
  // the closing quote.
  if (found && name && nameSize > 0) std::snprintf(name, static_cast<size_t>(nameSize), "\"%s\"", found->ple_Name ? found->ple_Name : "");
  return found;
}

// --- Sample formats ---

int GetEngineSampleFormat() { return ProgramProcessesInFloat() ? AFX_STEREO_FLOAT : AFX_STEREO_16; }

int IsObjectFlag20(const PlayListEntry* object) { return object != nullptr && (object->ple_Flags & 0x20) != 0 ? 1 : 0; }

int ApplyConverterPreset(PlayListEntry* object) {
  if (!object || !object->ple_Effects || object->ple_EffectCount <= 0 || !object->ple_Effects[0]) return 0;
  // The scope holds the member lock until return, so the converter found stays in the chain while
  // its preset is applied.
  MemberLockScope members(object->ple_Effects[0]);
  CAudioEffect* converter = object->ple_Effects[0]->FindEffect(15, 0);
  if (!converter || !converter->IsOn()) return 0;
  converter->ApplyPreset(1);
  return 1;
}

int GetObjectSampleFormats(PlayListEntry* object, int* input, int* output) {
  if (!object) return -2;
  int in = AFX_STEREO_16, out = AFX_STEREO_16;
  if (ProgramProcessesInFloat()) {
    out = in = AFX_STEREO_FLOAT;
    const bool sixteenBitSource = object->ple_SI && object->ple_SI->si_Bits != 32 && !IsObjectFlag20(object);
    // This query has a side effect: asking for the formats applies preset 1 to the converter. The
    // tests before it keep that from happening outside float mode, for 32-bit sources and for
    // objects with bit 0x20. A 16-bit source with its converter on yields 6 in and 7 out; with it
    // off, 7 and 7.
    if (sixteenBitSource && ApplyConverterPreset(object) == 1) in = AFX_STEREO_16;
  }
  if (input) *input = in;
  if (output) *output = out;
  return in && out ? 0 : -4;
}

int SyncObjectChainFormats(PlayListEntry* object, CAudioEffect** holder, CAudioEffect* effect) {
  if (!holder) holder = object && object->ple_EffectCount > 0 ? object->ple_Effects : nullptr;
  CAudioEffChain* chain = holder ? AsChain(*holder) : nullptr;
  if (chain) {
    // A chain that is playing locally keeps its format properties. Its formats are only passed on
    // again when the given effect is not playing yet, as when it was just inserted.
    if (chain->HasFlag(EFFECT_LOCAL_PLAYING)) {
      if (!effect) return 0;
      if (!effect->HasFlag(EFFECT_LOCAL_PLAYING)) chain->SetSampleFormats(true, 0, 0);
    } else {
      int in = 0, out = 0;
      if (GetObjectSampleFormats(object, &in, &out) == 0) {
        // Properties 4 and 5 carry the input and output format, and both are set before
        // SetSampleFormats runs.
        chain->SetProperty(4, in);
        chain->SetProperty(5, out);
        chain->SetSampleFormats(true, 0, 0);
      }
    }
  }
  return effect && (!effect->GetInputFormat() || !effect->GetOutputFormat()) ? -4 : 0;
}

bool EnsureEffectSampleFormats(CAudioEffect* effect, int contextKind, ProjektInfo* project, SampleInfo*,
                               PlayListEntry* object) {
  if (!effect || !project) return false;
  // An effect that already has both formats is left alone. If one is missing, both are set again
  // from the context.
  if (!effect->GetInputFormat() || !effect->GetOutputFormat()) {
    int in = 0, out = 0;
    switch (contextKind) {
      // Without an object the two formats stay 0, nothing is set and the function reports false.
      // These context numbers differ from the stream's, where an object chain is built with 4.
      case 2: GetObjectSampleFormats(object, &in, &out); break;
      // The track's real-time and the project's offline streams run in float.
      case 3:
      case 4: in = out = AFX_STEREO_FLOAT; break;
      default: break;
    }
    if (in && out) {
      effect->SetProperty(4, in);
      effect->SetProperty(5, out);
    }
  }
  return effect->GetInputFormat() && effect->GetOutputFormat();
}

// --- Switching and stopping ---

void SwitchAllProjectEffectsOff(ProjektInfo* project) {
  ForEachProjectChain(project, [](CAudioEffect* c) { c->SetOn(false, 0, true); });
}

// This walks the chains that exist now, so one added since the switch-off also gets the restore
// call.
void RestoreAllProjectEffects(ProjektInfo* project) {
  ForEachProjectChain(project, [](CAudioEffect* c) { c->RestoreOnState(); });
}

void StopObjectChainsLocalPlay(PlayListEntry* object) {
  int32_t n = 0;
  CAudioEffect** chains = GetObjectAudioFXChains(object, &n);
  for (int32_t i = 0; chains && i < n; ++i)
    if (chains[i] && chains[i]->HasFlag(EFFECT_LOCAL_PLAYING)) chains[i]->LocalPlayStop();
}

void StopProjectChainsLocalPlay(ProjektInfo* project) {
  int32_t n = 0;
  if (CAudioEffect** master = GetMasterAudioFXChains(project, &n))
    for (int32_t i = 0; i < n; ++i)
      if (master[i] && master[i]->HasFlag(EFFECT_LOCAL_PLAYING)) master[i]->LocalPlayStop();
  // The master is stopped before the objects, and outside the list access that the object walk
  // takes. Track chains are not stopped here.
  StopAllObjectChainsLocalPlay(project);
}

bool StopChainAfterTempoChange(CAudioEffect* chain) {
  if (!AsChain(chain) || !chain->HasFlag(0x10000)) return false;
  // The mark is used up even when the chain is not playing, so a second call for the same change
  // returns false. Stopping needs both the global and the local playing flag.
  chain->ClearFlags(0x10000);
  if (!chain->HasFlag(EFFECT_GLOBAL_PLAYING) || !chain->HasFlag(EFFECT_LOCAL_PLAYING)) return false;
  return chain->LocalPlayStop() >= 0;
}

bool StopObjectChainAfterTempoChange(PlayListEntry* object) {
  int32_t n = 0;
  CAudioEffect** chains = GetObjectAudioFXChains(object, &n);
  return chains && StopChainAfterTempoChange(chains[0]);
}

void StopAllObjectChainsLocalPlay(ProjektInfo* project) {
  // List access is held for the whole walk, including the stop calls made in it.
  ListAccess list(1, 0);
  ForEachObject(project, [](PlayListEntry* o) {
    if (IsAudioObject(o)) StopObjectChainsLocalPlay(o);
  });
}

PlayListEntry* FindObjectWithHighestEffectGroup(ProjektInfo* project) {
  PlayListEntry* best = nullptr;
  int bestGroup = -1;
  // The strict comparison keeps the earlier object on a tie. For objects with no chain, then
  // groups 0, 2 and 2, the choice moves from the first to the second to the third and stays there.
  ForEachObject(project, [&](PlayListEntry* o) {
    int32_t n = 0;
    CAudioEffect** chains = GetObjectAudioFXChains(o, &n);
    if (!chains || !chains[0]) {
      if (!best) best = o;
      return;
    }
    const int group = chains[0]->GetEffectGroup();
    if (group > bestGroup) {
      bestGroup = group;
      best = o;
    }
  });
  return best;
}

int RefreshMasterAudioFXChain(ProjektInfo* project) {
  CAudioEffect** holder = GetMasterFxChain(project, false);
  return holder ? RepairMasterAudioFXChain(holder) : -1;
}

bool ChainHasActiveReverbOrEcho(CAudioEffect* chain) {
  CAudioEffChain* c = AsChain(chain);
  if (!c) return false;
  c->LockMembers();
  bool active = false;
  // The lock covers the whole walk because each FindNextEffect resumes from the last match. The
  // walk ends at the first active member with id 20.
  for (CAudioEffect* m = c->FindEffect(20, 0); m && !active; m = c->FindNextEffect(20, 0)) active = m->IsActive();
  c->UnlockMembers();
  return active;
}

// --- Copies ---

CAudioEffect** DuplicateChainList(CAudioEffect* const* chains, int32_t count, uint32_t flags) {
  if (!chains || count <= 0) return nullptr;
  PlayLock play(1);
  CAudioEffect** copy = AllocChainArray(count);
  if (!copy) return nullptr;
  // The entries are cleared before the first copy so that FreeChainList can release a partly
  // filled array when a later duplicate fails.
  std::fill(copy, copy + count, nullptr);
  for (int32_t i = 0; i < count; ++i) {
    if (!chains[i]) continue;
    copy[i] = chains[i]->Duplicate(flags);
    if (!copy[i]) {
      FreeChainList(copy, count);
      return nullptr;
    }
  }
  return copy;
}

void FreeChainList(CAudioEffect** chains, int32_t count) {
  if (!chains) return;
  for (int32_t i = 0; i < count; ++i)
    if (chains[i]) chains[i]->Release();
  FreeChainArray(chains, count);
}

int ApplyRestorationIdList(CAudioEffect* chain, int mode) {
  CAudioEffChain* c = AsChain(chain);
  if (!c) return -1;
  // Both modes return the chain method's own result; -1 means the effect passed in is no chain,
  // and 0 is the answer for a mode that does nothing.
  if (mode == 1) return c->SetEffectIds(kRestorationIds, 4);
  if (mode == 6) return c->RemoveEffectsById(kRestorationIds, 4, true);
  return 0;
}

}  // namespace rx::effects
