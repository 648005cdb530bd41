#include "effects/chains/chain_core.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <new>
#include <optional>
#include <thread>

#include "effects/framework/block_release.h"
#include "effects/framework/chain_block_epoch.h"
#include "effects/framework/effect_factory.h"
#include "effects/framework/fill_context.h"
#include "effects/framework/sample_fifo.h"
#include "engine/playback/effects_playback_thread.h"

namespace {

bool IsPlainChain(CAudioEffect* e) { return e && e->GetEffectClass() == AFX_CLASS_CHAIN; }
bool IsCompound(CAudioEffect* e) { return e && e->GetEffectClass() == AFX_CLASS_COMPOUND; }
bool IsFacade(CAudioEffect* e) { return e && e->GetEffectClass() == AFX_CLASS_FACADE; }

bool Matches(CAudioEffect* m, AudioEffectId id, uint32_t flags) {
  if ((flags & 0x8) && m->HasCapability(0x80)) return false;
  if ((flags & 0x20) && !m->IsActive()) return false;
  if (id == 0 || id == 4) return true;
  if (flags & 0x10) return EffectIdMatchesGroup(m->GetEffectId(), id);
  return m->GetEffectId() == id;
}

}  // namespace

CAudioEffChain::CAudioEffChain(uint32_t switchWord, uint32_t capabilities, const TAFXStreamInfo* stream)
    : CAudioEffect(switchWord, capabilities, stream) {
  SetEffectIdField(1);
  members_.reserve(8);
  blockLists_[0].reserve(8);
  blockLists_[1].reserve(8);
  positionStack_.reserve(8);
  settingsPositionStack_.reserve(8);
}

CAudioEffChain::~CAudioEffChain() {
  // Members are normally released by Release; a chain destroyed directly
  // must not leak them either.
  for (CAudioEffect* m : List()) m->Release();
  members_.clear();
  delete workBuffers_;
}

CAudioEffChain* CreateAudioEffectChain(const TAFXStreamInfo* stream) {
  return new (std::nothrow) CAudioEffChain(0, 0x3, stream);
}

CAudioEffChain* CreateAudioEffectChain(const int32_t* ids, int count, const TAFXStreamInfo* stream) {
  if (!ids || count <= 0) return nullptr;
  CAudioEffect* made = CreateAudioEffect(1, stream, 0);
  auto* chain = dynamic_cast<CAudioEffChain*>(made);
  if (!chain) {
    if (made) made->Release();
    return nullptr;
  }
  if (stream && stream->contextKind != -1 && chain->GetStreamInfo().contextKind == -1)
    chain->SetStreamInfo(stream, 0, true);
  for (int i = 0; i < count; ++i) {
    if (ids[i] == 0) continue;
    // An id the factory cannot make is left out; the rest still form the chain.
    if (CAudioEffect* member = CreateAudioEffect(ids[i], stream, 0)) chain->AppendEffect(member);
  }
  return chain;
}

// ---------------------------------------------------------------------------
// Member list

// The playback thread always counts as the blocks' side: a member it pulls
// as a stream of its own reaches the chain without the chain's block.
bool CAudioEffChain::OnBlockSide() const { return HoldsBlockLock() || IsPlaybackThread(); }

CAudioEffChain::ReadScope::ReadScope(CAudioEffChain* chain, int reason)
    : chain_(chain), reason_(reason), blockSide_(chain->OnBlockSide()) {
  if (blockSide_) {
    chain_->Lock(reason_);
    chain_->BeginBlockReads();
  } else {
    chain_->LockSettings();
  }
}

CAudioEffChain::ReadScope::~ReadScope() {
  if (blockSide_) {
    chain_->EndBlockReads();
    chain_->Unlock(reason_);
  } else {
    chain_->UnlockSettings();
  }
}

CAudioEffChain::ChangeScope::ChangeScope(CAudioEffChain* chain, int reason)
    : chain_(chain), reason_(reason), settings_(!chain->OnBlockSide()) {
  if (settings_) chain_->LockSettings();
  chain_->Lock(reason_);
  ++chain_->changeDepth_;
}

CAudioEffChain::ChangeScope::~ChangeScope() {
  if (--chain_->changeDepth_ == 0) chain_->SyncBlockList();
  chain_->Unlock(reason_);
  if (settings_) chain_->UnlockSettings();
}

// A walk of the settings side holds the settings lock only, so a block
// never waits for it; a block's walk (the blocks' lock is held) takes that
// lock again and reads the blocks' list. Both keep their own cursor.
void CAudioEffChain::LockMembers() {
  if (OnBlockSide()) {
    Lock(23);
    BeginBlockReads();
  } else {
    LockSettings();
  }
  CursorStack().push_back(Cursor());
}

void CAudioEffChain::UnlockMembers() {
  std::vector<int>& stack = CursorStack();
  if (!stack.empty()) {
    const int saved = stack.back();
    stack.pop_back();
    Cursor() = saved < static_cast<int>(List().size()) ? saved : -1;
  }
  // Scopes nest: this thread holds the blocks' lock now exactly when it did
  // at LockMembers.
  if (OnBlockSide()) {
    EndBlockReads();
    Unlock(24);
  } else {
    UnlockSettings();
  }
}

int CAudioEffChain::IndexOf(CAudioEffect* member) const {
  for (size_t i = 0; i < List().size(); ++i)
    if (List()[i] == member) return static_cast<int>(i);
  return -1;
}

CAudioEffect* CAudioEffChain::MemberAt(int position) {
  ReadScope lock(this, 30);
  return position >= 0 && position < static_cast<int>(List().size()) ? List()[position] : nullptr;
}

int CAudioEffChain::GetMemberCount() {
  ReadScope lock(this, 31);
  return static_cast<int>(List().size());
}

CAudioEffect* CAudioEffChain::SearchFrom(int start, AudioEffectId id, uint32_t flags, bool next) {
  const int n = static_cast<int>(List().size());
  // Continue inside the member the last match was found in.
  if (next && Cursor() >= 0 && Cursor() < n && id != 4 && id != 1) {
    CAudioEffect* cur = List()[Cursor()];
    if ((IsPlainChain(cur) || IsCompound(cur)) && !(IsCompound(cur) && (flags & 0x80))) {
      if (CAudioEffect* found = cur->FindNextEffect(id, flags | 0x40)) return found;
    }
  }
  for (int i = start; i < n; ++i) {
    CAudioEffect* m = List()[i];
    if ((flags & 0x8) && m->HasCapability(0x80)) continue;
    if (id == 4) {
      if (Matches(m, id, flags)) {
        Cursor() = i;
        return m;
      }
      continue;
    }
    if (id == 1) {
      if (IsPlainChain(m) && Matches(m, 1, flags)) {
        Cursor() = i;
        return m;
      }
      if (IsPlainChain(m) || IsCompound(m)) continue;
      continue;
    }
    if (IsPlainChain(m) || IsCompound(m)) {
      if (id != 0 && Matches(m, id, flags) && IsCompound(m)) {
        Cursor() = i;
        return m;
      }
      if (CAudioEffect* found = m->FindEffect(id, flags | 0x40)) {
        Cursor() = i;
        return (IsCompound(m) && (flags & 0x80)) ? m : found;
      }
      continue;
    }
    if (id == 0) {
      if (Matches(m, 0, flags)) {
        Cursor() = i;
        return m;
      }
      continue;
    }
    if (Matches(m, id, flags) || (!(flags & 0x20) && m->FindEffect(id, flags) == m)) {
      Cursor() = i;
      return m;
    }
  }
  return nullptr;
}

CAudioEffect* CAudioEffChain::CreateMissing(AudioEffectId id, uint32_t flags, bool next) {
  if (next) return nullptr;
  const int listPos = FindIdInList(id);
  if (listPos < 0) return nullptr;
  TAFXStreamInfo info = GetStreamInfo();
  CAudioEffect* created = CreateAudioEffect(id, &info, 0);
  if (!created) return nullptr;
  if ((flags & 0x8) && created->HasCapability(0x80)) {
    created->Release();
    return nullptr;
  }
  // Before the first member that lies later in the id list.
  CAudioEffect* before = nullptr;
  bool earlier = false;
  for (CAudioEffect* m : List()) {
    const int p = FindIdInList(m->GetEffectId());
    if (p > listPos) {
      before = m;
      break;
    }
    if (p >= 0 && p < listPos) earlier = true;
  }
  int r;
  if (before) {
    r = InsertEffect(created, before, false, nullptr);
  } else {
    r = InsertEffect(created, nullptr, earlier, nullptr);
  }
  if (r < 0) return nullptr;  // released by InsertEffect
  Cursor() = IndexOf(created);
  return created;
}

CAudioEffect* CAudioEffChain::FindEffect(AudioEffectId id, uint32_t flags) {
  std::optional<ReadScope> lock;
  if (!(flags & 0x200)) lock.emplace(this, 10);
  if (!(flags & 0x60) && FindIdInList(id) >= 0) flags |= 0x10;
  Cursor() = -1;
  CAudioEffect* found = SearchFrom(0, id, flags, false);
  if (!found && !(flags & 0x60)) found = CreateMissing(id, flags, false);
  return found;
}

CAudioEffect* CAudioEffChain::FindNextEffect(AudioEffectId id, uint32_t flags) {
  std::optional<ReadScope> lock;
  if (!(flags & 0x200)) lock.emplace(this, 11);
  if (!(flags & 0x60) && FindIdInList(id) >= 0) flags |= 0x10;
  return SearchFrom(Cursor() + 1, id, flags, true);
}

int CAudioEffChain::SetIdList(const int32_t* ids, int count) {
  ChangeScope lock(this, 32);
  idList_.clear();
  if (!ids || count <= 0) return afx::kBadDefinition;
  idList_.assign(ids, ids + count);
  return 0;
}

int CAudioEffChain::GetIdList(int32_t* destination, int room) const {
  if (destination)
    for (int i = 0; i < room && i < static_cast<int>(idList_.size()); ++i) destination[i] = idList_[i];
  return static_cast<int>(idList_.size());
}

int CAudioEffChain::FindIdInList(AudioEffectId id) const {
  for (size_t i = 0; i < idList_.size(); ++i)
    if (EffectIdMatchesGroup(id, idList_[i])) return static_cast<int>(i);
  return -1;
}

// ---------------------------------------------------------------------------
// Insertion, removal, replacement

bool CAudioEffChain::WantsFillWiring(bool force) const {
  const int kind = static_cast<int>(GetStreamInfo().flags & 0xF0u);
  if (kind == 0x40 || kind == 0x80) return true;
  if (GetStreamInfo().flags & 0x10) return force || HasFlag(EFFECT_HAS_ASYNCH_FILL_FUNC);
  return false;
}

int CAudioEffChain::StopAllEngines() {
  StopEngine();
  for (CAudioEffect* m : List())
    if (m->HasFlag(EFFECT_ENGINE_RUNNING)) m->StopEngine();
  return 0;
}

int CAudioEffChain::UnprepareAll() {
  for (CAudioEffect* m : List())
    if (m->HasFlag(EFFECT_PREPARED)) m->Unprepare();
  if (HasFlag(EFFECT_PREPARED)) Unprepare();
  return 0;
}

int CAudioEffChain::RestartMembersInPlay() {
  if (!HasFlag(EFFECT_LOCAL_PLAYING) || List().empty()) return 0;
  if (HasFlag(EFFECT_GLOBAL_PLAYING) && !HasFlag(EFFECT_PREPARED)) Prepare();
  for (CAudioEffect* m : List()) {
    if (m->HasFlag(EFFECT_GLOBAL_PLAYING) && m->IsOn() && !m->HasFlag(EFFECT_PREPARED)) m->Prepare();
    if (m->HasFlag(EFFECT_LOCAL_PLAYING)) m->StartEngineInPlay();
  }
  return 0;
}

// Starts a new member at its future place (index it will have).
int CAudioEffChain::StartMember(CAudioEffect* effect, int place) {
  if (HasFlag(EFFECT_GLOBAL_PLAYING) && !effect->HasFlag(EFFECT_GLOBAL_PLAYING)) {
    TAFXStreamInfo info;
    const int r = PrepareStreamInfo(&info, nullptr, false);
    if (r < 0) return r;
    const int g = effect->GlobalPlayStart(&info);
    if (g < 0) return g;
  }
  if (!HasFlag(EFFECT_LOCAL_PLAYING)) return 0;
  if (WantsFillWiring(false)) {
    const int before = place > 0 ? List()[place - 1]->GetOutputFormat() : GetInputFormat();
    const int after = place < static_cast<int>(List().size()) ? List()[place]->GetInputFormat() : GetOutputFormat();
    effect->SetProperty(4, before);
    effect->SetProperty(5, after);
    ChainMemberSource data{this, effect};
    TAFXSourceDesc desc;
    desc.kind = 5;
    desc.data = &data;
    desc.dataLength = sizeof data;
    const int r = effect->SetFillSource(&desc, std::max<int64_t>(GetFillStart(), 0), ChainFillCallback);
    if (r < 0) return r;
  } else {
    effect->SetProperty(4, GetInputFormat());
    effect->SetProperty(5, GetOutputFormat());
  }
  return effect->LocalPlayStart(0);
}

int CAudioEffChain::InsertEffect(CAudioEffect* effect, CAudioEffect* reference, bool after, int* insertMode) {
  if (!effect) return afx::kNoMemory;
  if (IsFacade(reference) && reference->GetCompoundChain()) reference = reference->GetCompoundChain();
  const EffectRef pinnedReference = EffectRef::Pin(reference);
  // In play the other members play on: the new member starts before any
  // block can reach it, under the settings lock only, and the blocks' lock
  // is held just while the list takes it in.
  EditScope edit(this, 33);
  const bool inPlay = edit.InPlay();
  if (!inPlay) StopAllEngines();
  if (IsCompound(this) || IsFacade(effect) || IsPlainChain(effect)) {
    const int existing = IndexOf(effect);
    if (existing >= 0) {
      if (inPlay) {
        std::vector<CAudioEffect*> next = List();
        next.erase(next.begin() + existing);
        HandOverList(&next);
      } else {
        members_.erase(members_.begin() + existing);
      }
      effect->Release();  // the chain's reference
    }
  }
  // Where the effect goes.
  int anchor = reference ? IndexOf(reference) : -1;
  if (IsFacade(effect) && !IsCompound(this)) {
    // A facade belongs into the compound member met before the reference.
    for (int i = 0; i < static_cast<int>(List().size()) && (anchor < 0 || i < anchor); ++i) {
      auto* compound = dynamic_cast<CAudioEffChain*>(List()[i]);
      if (IsCompound(List()[i]) && compound) {
        const int r = compound->InsertEffect(effect, reference, after, insertMode);
        SetFlags(EFFECT_PARAMS_CHANGED);
        return r;
      }
    }
  }
  const bool canAnchor = (!IsCompound(this) && !IsFacade(effect)) || (IsCompound(this) && IsFacade(effect));
  int place;
  if (canAnchor && anchor >= 0)
    place = after ? anchor + 1 : anchor;
  else
    place = after ? static_cast<int>(List().size()) : 0;

  int result = 0;
  if (!IsFacade(effect)) {
    result = StartMember(effect, place);
    if (result >= 0 && HasFlag(EFFECT_LOCAL_PLAYING) && insertMode && *insertMode >= 0) {
      ApplyEffectInsertMode(effect, *insertMode);
      *insertMode = -100;
    }
  }
  if (result < 0) {
    effect->Release();
    SetFlags(EFFECT_PARAMS_CHANGED);
    return result;
  }
  if (inPlay) {
    // The new member's engine starts here if it sounds, before any block
    // plays it, so that its latency is known: a member with one starts the
    // stream again in the block that first plays it. (Asked for after the
    // hand-over, the restart came after that block had read past what the
    // chain held back for the member, and the block failed.)
    if (!IsFacade(effect)) {
      if (effect->HasFlag(EFFECT_GLOBAL_PLAYING) && effect->IsOn() && !effect->HasFlag(EFFECT_PREPARED))
        effect->Prepare();
      if (effect->HasFlag(EFFECT_LOCAL_PLAYING)) effect->StartEngineInPlay();
    }
    // Measured now, with its engine: the latency its play start found may
    // be none yet.
    const bool restart = !IsFacade(effect) && effect->GetLatencyFrames(true, false) > 0;
    {
      std::vector<CAudioEffect*> next;
      next.reserve(List().size() + 1);
      next = List();
      next.insert(next.begin() + place, effect);
      HandOverList(&next, restart);
    }
    Cursor() = place;
    SetFlags(EFFECT_PARAMS_CHANGED);
    return result;
  }
  members_.insert(members_.begin() + place, effect);
  Cursor() = place;
  RestartMembersInPlay();
  SetFlags(EFFECT_PARAMS_CHANGED);
  return result;
}

void ApplyEffectInsertMode(CAudioEffect* effect, int mode) {
  if (!effect) return;
  const AudioEffectId id = effect->GetEffectId();
  const bool echo = id >= 40 && id <= 59, reverb = id >= 21 && id <= 39;
  switch (mode) {
    case -1:
      if (id == 240 && effect->GetParameterValueById(1016) < -0.5f) effect->SetParameterValueById(1016, 0.0f, true, true);
      break;
    case 0:
      if (echo) effect->SetBypass(true, 0, false);
      if (id == 237) effect->ApplyPreset(1, 0);
      break;
    case 3:
      if (reverb) {
        effect->SetParameterValueById(4, 1.0f, true, true);
        effect->SetParameterValueById(2, 0.1f, true, true);
      }
      if (echo) effect->SetBypass(true, 0, false);
      break;
    default:
      break;
  }
}

int CAudioEffChain::AppendEffect(CAudioEffect* effect) { return InsertEffect(effect, nullptr, true, nullptr); }

int CAudioEffChain::InsertEffectById(AudioEffectId id, CAudioEffect* reference, bool after, int* insertMode) {
  TAFXStreamInfo info = GetStreamInfo();
  if (GetEffectClass() == AFX_CLASS_CHAIN && HasCapability(0x20000)) info.flags |= 0x800;
  CAudioEffect* created = CreateAudioEffect(id, &info, 0);
  if (!created) return afx::kNoMemory;
  return InsertEffect(created, reference, after, insertMode);
}

int CAudioEffChain::RemoveEffect(CAudioEffect* member, bool release) {
  if (!member) return afx::kBadDefinition;
  if (EditsInPlay()) {
    // In play the other members play on. The next block takes the list
    // without the member; none reaches it after that, so it stops and goes
    // here, off the audio thread.
    SettingsLockScope settings(this);
    const EffectRef pinned = EffectRef::Pin(member);
    const int index = IndexOf(member);
    if (index < 0) return afx::kNoMember;
    {
      std::vector<CAudioEffect*> next = List();
      next.erase(next.begin() + index);
      HandOverList(&next, member->GetLatencyFrames(false, false) > 0);
    }
    Cursor() = index > 0 ? index - 1 : (List().empty() ? -1 : 0);
    LetGoInPlay(member, release);
    SetFlags(EFFECT_PARAMS_CHANGED);
    return 0;
  }
  ChangeScope lock(this, 34);
  const int index = IndexOf(member);
  if (index < 0) return afx::kNoMember;
  StopAllEngines();
  UnprepareAll();
  members_.erase(members_.begin() + index);
  Cursor() = index > 0 ? index - 1 : (List().empty() ? -1 : 0);
  if (markerOwner_ == member) markerOwner_ = nullptr;
  // A block being processed holds its own reference on every member it
  // uses, so this release never frees an effect under the playback thread.
  if (release) member->Release();
  RestartMembersInPlay();
  SetFlags(EFFECT_PARAMS_CHANGED);
  return 0;
}

int CAudioEffChain::RemoveEffectsById(const int32_t* ids, int count, bool release) {
  if (!ids) return afx::kBadDefinition;
  // In play each member leaves as RemoveEffect lets it go in play, without
  // the blocks' lock (held, RemoveEffect would stop every engine).
  std::optional<SettingsLockScope> settings;
  std::optional<ChangeScope> lock;
  if (EditsInPlay())
    settings.emplace(this);
  else
    lock.emplace(this, 35);
  for (int i = 0; i < count; ++i) {
    CAudioEffect* m = FindEffect(ids[i], 0x40);
    if (!m) continue;
    if (IndexOf(m) >= 0) RemoveEffect(m, release);
  }
  return 0;
}

void CAudioEffChain::LetGoInPlay(CAudioEffect* member, bool release) {
  {
    // No block of this chain reaches the member any more, but a stream
    // that pulls it on its own may be inside one of its blocks: its own
    // lock waits for that block. Its play here ends with its tie to this
    // chain (its fill source), so no later pull of it reads the chain.
    SettingsLockScope settings(member);
    EffectLockScope own(member, 34);
    if (member->HasFlag(EFFECT_LOCAL_PLAYING) && !member->HasFlag(EFFECT_DETACHED))
      member->LocalPlayStop();
    else if (member->HasFlag(EFFECT_ENGINE_RUNNING))
      member->StopEngine();
    if (member->HasFlag(EFFECT_PREPARED)) member->Unprepare();
  }
  if (release) member->Release();
  // What earlier blocks let go last is freed here, beside it.
  (void)DrainBlockReleases();
}

bool CAudioEffChain::EditsInPlay() const { return HasFlag(EFFECT_LOCAL_PLAYING) && !HoldsBlockLock(); }

CAudioEffChain::EditScope::EditScope(CAudioEffChain* chain, int reason) : inPlay_(chain->EditsInPlay()) {
  if (inPlay_)
    settings_.emplace(chain);
  else
    change_.emplace(chain, reason);
}

int CAudioEffChain::RemoveAllEffects(bool keepTempo) {
  auto keeps = [keepTempo](CAudioEffect* m) { return keepTempo && EffectIdMatchesGroup(m->GetEffectId(), 140); };
  if (EditsInPlay()) {
    // The members that stay (a tempo member) play on; the next block takes
    // the list without the others, which are stopped after it.
    SettingsLockScope settings(this);
    std::vector<CAudioEffect*> stay, gone;
    stay.reserve(List().size());
    gone.reserve(List().size());
    bool restart = false;
    for (CAudioEffect* m : List()) {
      (keeps(m) ? stay : gone).push_back(m);
      if (!keeps(m) && m->GetLatencyFrames(false, false) > 0) restart = true;
    }
    HandOverList(&stay, restart);
    Cursor() = -1;
    for (CAudioEffect* m : gone) LetGoInPlay(m, true);
    SetFlags(EFFECT_PARAMS_CHANGED);
    return 0;
  }
  ChangeScope lock(this, 36);
  StopAllEngines();
  UnprepareAll();
  std::vector<CAudioEffect*> kept;
  std::vector<CAudioEffect*> gone;
  gone.swap(members_);
  for (CAudioEffect* m : gone) {
    if (keeps(m)) {
      kept.push_back(m);
    } else {
      if (markerOwner_ == m) markerOwner_ = nullptr;
      m->Release();
    }
  }
  members_.swap(kept);
  Cursor() = -1;
  RestartMembersInPlay();
  SetFlags(EFFECT_PARAMS_CHANGED);
  return 0;
}

CAudioEffect* CAudioEffChain::ReplaceEffect(CAudioEffect* old, CAudioEffect* replacement, bool releaseOld, bool) {
  if (!old || !replacement) return nullptr;
  // The replacement starts here, before any block can reach it: its
  // description, its formats, its fill source and its engine (which may
  // allocate) are ready when it takes its place.
  const bool startGlobal =
      HasFlag(EFFECT_GLOBAL_PLAYING) && !IsFacade(replacement) && !replacement->HasFlag(EFFECT_GLOBAL_PLAYING);
  if (startGlobal) {
    TAFXStreamInfo info;
    if (PrepareStreamInfo(&info, nullptr, false) >= 0) replacement->GlobalPlayStart(&info);
  }
  const bool startLocal = HasFlag(EFFECT_LOCAL_PLAYING) && !replacement->HasFlag(EFFECT_LOCAL_PLAYING);
  if (startLocal) {
    const int in = old->GetInputFormat(), out = old->GetOutputFormat();
    if (WantsFillWiring(false)) {
      ChainMemberSource data{this, replacement};
      TAFXSourceDesc desc;
      desc.kind = 5;
      desc.data = &data;
      desc.dataLength = sizeof data;
      replacement->SetFillSource(&desc, std::max<int64_t>(GetFillStart(), 0), ChainFillCallback);
    }
    replacement->SetProperty(4, in);
    replacement->SetProperty(5, out);
    replacement->LocalPlayStart(0);
  }
  // A member of another latency: the block that takes the replacement
  // starts the stream again, which measures the chain anew (as after an
  // underrun).
  const bool restart = HasFlag(EFFECT_LOCAL_PLAYING) &&
                       replacement->GetLatencyFrames(false, false) != old->GetLatencyFrames(false, false);
  if (!HandOverMember(old, replacement, restart)) {
    // Not a direct member: what was started for this chain is undone, and a
    // plain sub-chain that holds it replaces it itself, for its own stream.
    if (startLocal && replacement->HasFlag(EFFECT_LOCAL_PLAYING)) replacement->LocalPlayStop();
    if (startGlobal && replacement->HasFlag(EFFECT_GLOBAL_PLAYING)) replacement->GlobalPlayStop();
    std::vector<EffectRef> subs;
    {
      MemberLockScope members(this);
      for (CAudioEffect* m : List())
        if (IsPlainChain(m)) subs.push_back(EffectRef::Pin(m));
    }
    for (const EffectRef& held : subs)
      if (CAudioEffect* r = static_cast<CAudioEffChain*>(held.get())->ReplaceEffect(old, replacement, releaseOld, false))
        return r;
    return nullptr;
  }
  // No block uses `old` any more: it stops and goes here, off the audio
  // thread.
  if (releaseOld) {
    if (old->HasFlag(EFFECT_LOCAL_PLAYING) && !old->HasFlag(EFFECT_DETACHED)) old->LocalPlayStop();
    old->Release();
  }
  SetFlags(EFFECT_PARAMS_CHANGED);
  return replacement;
}

bool CAudioEffChain::HandOverMember(CAudioEffect* old, CAudioEffect* replacement, bool restart) {
  SettingsLockScope settings(this);
  const int index = IndexOf(old);
  if (index < 0) return false;
  std::vector<CAudioEffect*> next = members_;
  next[static_cast<size_t>(index)] = replacement;
  HandOverList(&next, restart);
  return true;
}

void CAudioEffChain::AfterListSwap() {
  if (markerOwner_ && IndexOf(markerOwner_) < 0) markerOwner_ = nullptr;
  position_ = -1;
}

void CAudioEffChain::SyncBlockList() {
  // Under the blocks' lock no block reads its list: it takes the list as
  // it now is, whatever was handed over and not yet taken (a restart handed
  // over with it is kept for the next block).
  if (handedList_.exchange(0, std::memory_order_seq_cst) & 2u) SetFlags(EFFECT_RESTART_REQUESTED);
  blockLists_[blockList_] = members_;
  settingsList_ = blockList_;
  listTaken_.store(listSequence_, std::memory_order_release);
}

void CAudioEffChain::HandOverList(std::vector<CAudioEffect*>* next, bool restart) {
  if (!HasFlag(EFFECT_LOCAL_PLAYING) || IsPlaybackThread() || HoldsBlockLock()) {
    // No block can be inside the chain meanwhile: changed in place (with
    // `restart`, the next block starts the stream again).
    ChangeScope lock(this, 39);
    members_.swap(*next);
    AfterListSwap();
    if (restart && HasFlag(EFFECT_LOCAL_PLAYING)) SetFlags(EFFECT_RESTART_REQUESTED);
    return;
  }
  // In play the blocks get the new list in the slot they do not read (the
  // one published before it is theirs, or becomes theirs at their next
  // start); the settings side never takes the lock the blocks take.
  const int slot = 1 - settingsList_;
  blockLists_[slot] = *next;
  const uint64_t sequence = ++listSequence_;
  settingsList_ = slot;
  // A hand-over no block took yet is replaced, its restart kept.
  uint64_t untaken = handedList_.load(std::memory_order_seq_cst);
  while (!handedList_.compare_exchange_weak(
      untaken, (sequence << 2) | (restart || (untaken & 2u) ? 2u : 0u) | static_cast<uint64_t>(slot),
      std::memory_order_seq_cst))
    ;
  // The old list is done with once a block took the new one, or once no
  // block reads the list: the next to come takes the new one before it
  // reads (see BeginBlockReads). A block that runs is waited out however long
  // it takes; none is guessed to be coming or not.
  while (listTaken_.load(std::memory_order_acquire) < sequence &&
         listReaders_.load(std::memory_order_seq_cst) != 0)
    std::this_thread::sleep_for(std::chrono::microseconds(20));
  members_.swap(*next);
  if (markerOwner_ && IndexOf(markerOwner_) < 0) markerOwner_ = nullptr;
}

const std::vector<CAudioEffect*>& CAudioEffChain::List() const {
  return HoldsBlockLock() && blockReadDepth_ > 0 && changeDepth_ == 0 ? blockLists_[blockList_] : members_;
}

void CAudioEffChain::BeginBlockReads() {
  // A change holds the blocks' lock and reads the settings side's list.
  if (changeDepth_ > 0 || blockReadDepth_++ > 0) return;
  listReaders_.store(1, std::memory_order_seq_cst);
  const uint64_t handed = handedList_.exchange(0, std::memory_order_seq_cst);
  if (handed == 0) return;
  // An index changes hands; the settings side keeps both lists.
  blockList_ = static_cast<int>(handed & 1u);
  position_ = -1;
  // Asked for before the block's own start looks (see ProcessAsynch), so
  // this very block starts the stream again on the new list.
  if (handed & 2u) SetFlags(EFFECT_RESTART_REQUESTED);
  listTaken_.store(handed >> 2, std::memory_order_release);
}

void CAudioEffChain::EndBlockReads() {
  if (changeDepth_ > 0) return;
  if (--blockReadDepth_ == 0) listReaders_.store(0, std::memory_order_seq_cst);
}

int CAudioEffChain::ProcessAsynch(uint8_t* buffer, int32_t bytes, int32_t count, TAFXSourceDesc* source,
                                  EffectWorkBufferSet* in, EffectWorkBufferSet* out) {
  // The whole block reads one list, the one it took at its start, and its
  // members one set of settings each.
  const rx::effects::ChainBlockScope block;
  EffectLockScope lock(this, 8);
  const BlockReadScope reads(this);
  return CAudioEffect::ProcessAsynch(buffer, bytes, count, source, in, out);
}

int CAudioEffChain::Process(uint8_t* buffer, int32_t bytes, TAFXSourceDesc* source, EffectWorkBufferSet* buffers) {
  const rx::effects::ChainBlockScope block;
  EffectLockScope lock(this, 9);
  const BlockReadScope reads(this);
  return CAudioEffect::Process(buffer, bytes, source, buffers);
}

CAudioEffect* CAudioEffChain::ReplaceEffectById(CAudioEffect* old, AudioEffectId id, bool releaseOld, bool detach) {
  if (!old) return nullptr;
  TAFXStreamInfo info = GetStreamInfo();
  CAudioEffect* created = CreateAudioEffect(id, &info, 0);
  if (!created) return nullptr;
  CAudioEffect* r = ReplaceEffect(old, created, releaseOld, detach);
  if (!r) created->Release();
  return r;
}

CAudioEffect* CAudioEffChain::ReplaceEffectAt(int position, AudioEffectId id, bool releaseOld, bool detach) {
  CAudioEffect* old = MemberAt(position);
  return old ? ReplaceEffectById(old, id, releaseOld, detach) : nullptr;
}

int CAudioEffChain::SwapEffects(CAudioEffect* a, CAudioEffect* b) {
  if (IsCompound(this)) return afx::kNotSupported;
  if (IsFacade(a) && a->GetCompoundChain()) a = a->GetCompoundChain();
  if (IsFacade(b) && b->GetCompoundChain()) b = b->GetCompoundChain();
  if (!a || !b) return afx::kNoMemory;
  const EffectRef pa = EffectRef::Pin(a), pb = EffectRef::Pin(b);
  EditScope edit(this, 38);
  CAudioEffect* first = nullptr;
  CAudioEffect* second = nullptr;
  for (CAudioEffect* m : List()) {
    if (IsFacade(m) || IsPlainChain(m)) continue;
    if (!first) {
      if (m == a || m == b) first = m;
    } else if (a == b || m == a || m == b) {
      second = m;
      break;
    }
  }
  if (!first || !second) return afx::kNoMemory;
  // Two references keep both alive while each holds the other's place.
  const EffectRef pf = EffectRef::Pin(first), ps = EffectRef::Pin(second);
  first->AddReference();
  second->AddReference();
  const int i1 = IndexOf(first), i2 = IndexOf(second);
  if (edit.InPlay()) {
    std::vector<CAudioEffect*> next = List();
    next[i1] = second;
    next[i2] = first;
    HandOverList(&next);
  } else {
    members_[i1] = second;
    members_[i2] = first;
  }
  first->Release();
  second->Release();
  SetFlags(EFFECT_PARAMS_CHANGED);
  return 0;
}

int CAudioEffChain::SetEffectIds(const int32_t* ids, int count) {
  std::vector<int32_t> list;
  if (ids && count > 0)
    list.assign(ids, ids + count);
  else
    list = idList_;
  if (list.empty()) return 0;
  // In play each member goes as RemoveEffect lets it go: the blocks' lock
  // only while the list changes, the others playing on.
  EditScope edit(this, 39);
  auto inList = [&list](AudioEffectId id, bool byGroup) {
    for (int32_t e : list)
      if (byGroup ? EffectIdMatchesGroup(id, e) : id == e) return true;
    return false;
  };
  std::vector<CAudioEffect*> removed;
  for (CAudioEffect* m : List()) {
    if (IsFacade(m)) {
      removed.push_back(m);
    } else if (IsCompound(m)) {
      if (!inList(m->GetEffectId(), false)) removed.push_back(m);
    } else if (IsPlainChain(m)) {
      if (inList(1, false)) continue;
      auto* sub = static_cast<CAudioEffChain*>(m);
      if (!sub->idList_.empty())
        sub->SetEffectIds(nullptr, 0);
      else
        sub->SetEffectIds(list.data(), static_cast<int>(list.size()));
      if (sub->GetMemberCount() == 0) removed.push_back(m);
    } else {
      TAFXStreamInfo info = m->GetStreamInfo();
      CAudioEffect* test = CreateAudioEffect(m->GetEffectId(), &info, 0);
      const bool creatable = test != nullptr;
      if (test) test->Release();
      if (!creatable || !inList(m->GetEffectId(), true)) removed.push_back(m);
    }
  }
  for (CAudioEffect* m : removed) RemoveEffect(m, true);
  return static_cast<int>(removed.size());
}

int CAudioEffChain::RemoveIdleEffects(uint32_t flags) {
  EditScope edit(this, 40);
  std::vector<CAudioEffect*> removed;
  bool containerGone = false;
  auto idle = [](CAudioEffect* e) { return !e->IsOn() && e->TestWasReset(true) && !e->TestParamsChanged(true, 1); };
  for (CAudioEffect* m : List()) {
    if (IsPlainChain(m)) {
      if ((flags & 1) && m->GetEffectId() != 150) continue;
      auto* sub = static_cast<CAudioEffChain*>(m);
      if (sub->RemoveIdleEffects(flags) == 0) {
        removed.push_back(m);
        if (m->GetEffectId() == 150) containerGone = true;
      }
    } else if (IsCompound(m)) {
      if (flags & 1) continue;
      bool all = true;
      m->LockMembers();
      for (CAudioEffect* leaf = m->FindEffect(0, 0x40); leaf; leaf = m->FindNextEffect(0, 0x40))
        if (!idle(leaf)) all = false;
      m->UnlockMembers();
      if (all) removed.push_back(m);
    } else if (!IsFacade(m)) {
      if ((flags & 1) && m->GetEffectId() != 15) continue;
      if (idle(m) || (containerGone && m->GetEffectId() == 15)) {
        removed.push_back(m);
        if (m->GetEffectId() == 150) containerGone = true;
      } else {
        m->TestWasReset(true);
      }
    }
  }
  for (CAudioEffect* m : removed) RemoveEffect(m, true);
  return static_cast<int>(List().size());
}

float CAudioEffChain::GetMemberParameterValue(int index, AudioEffectId memberId, int occurrence) {
  if (memberId == 0) return CAudioEffect::GetParameterValue(index);
  MemberLockScope members(this);
  CAudioEffect* m = FindEffect(memberId, 0);
  for (int i = 0; m && i < occurrence; ++i) m = FindNextEffect(memberId, 0);
  return m ? m->GetParameterValue(index) : 0.0f;
}

CAudioEffect* CAudioEffChain::Occurrence(int memberId, int occurrence) {
  MemberLockScope members(this);
  CAudioEffect* m = FindEffect(memberId, 0);
  for (int i = 0; m && i < occurrence; ++i) m = FindNextEffect(memberId, 0);
  return m;
}

int CAudioEffChain::GetParameterCount(int memberId, int occurrence) {
  if (memberId == 0) return CAudioEffect::GetParameterCount();
  CAudioEffect* m = Occurrence(memberId, occurrence);
  return m ? m->GetParameterCount() : 0;
}

const char* CAudioEffChain::GetParameterNameById(int32_t id, int memberId, int occurrence) {
  if (memberId == 0) return CAudioEffect::GetParameterNameById(id);
  CAudioEffect* m = Occurrence(memberId, occurrence);
  return m ? m->GetParameterNameById(id) : nullptr;
}

const char* CAudioEffChain::GetParameterName(int index, int memberId, int occurrence) {
  if (memberId == 0) return CAudioEffect::GetParameterName(index);
  CAudioEffect* m = Occurrence(memberId, occurrence);
  return m ? m->GetParameterName(index) : nullptr;
}

bool CAudioEffChain::GetParameterRangeById(int32_t id, float* minimum, float* maximum, float* def, int memberId,
                                           int occurrence) {
  if (memberId == 0) return CAudioEffect::GetParameterRangeById(id, minimum, maximum, def);
  CAudioEffect* m = Occurrence(memberId, occurrence);
  return m && m->GetParameterRangeById(id, minimum, maximum, def);
}

bool CAudioEffChain::GetParameterRange(int index, float* minimum, float* maximum, float* def, int memberId,
                                       int occurrence) {
  if (memberId == 0) return CAudioEffect::GetParameterRange(index, minimum, maximum, def);
  CAudioEffect* m = Occurrence(memberId, occurrence);
  return m && m->GetParameterRange(index, minimum, maximum, def);
}

float CAudioEffChain::GetParameterValueById(int32_t id, TAFXAutomationQuery* query, int memberId, int occurrence) {
  if (memberId == 0) return CAudioEffect::GetParameterValueById(id, query);
  CAudioEffect* m = Occurrence(memberId, occurrence);
  return m ? m->GetParameterValueById(id, query) : 0.0f;
}

void CAudioEffChain::SetParameterValueById(int32_t id, float value, bool notify, bool clamp, int memberId,
                                           int occurrence) {
  if (memberId == 0) return CAudioEffect::SetParameterValueById(id, value, notify, clamp);
  // A member's value is always set with notification and without clamping.
  if (CAudioEffect* m = Occurrence(memberId, occurrence)) m->SetParameterValueById(id, value, true, false);
}

void CAudioEffChain::SetParameterValue(int index, float value, bool notify, bool clamp, int memberId,
                                       int occurrence) {
  if (memberId == 0) return CAudioEffect::SetParameterValue(index, value, notify, clamp);
  if (CAudioEffect* m = Occurrence(memberId, occurrence)) m->SetParameterValue(index, value, true, false);
}

// ---------------------------------------------------------------------------
// Compact parameter form: total words, chain id, switch word, member count,
// sum of the member forms, then per member its position and its own form.

const int32_t* CAudioEffChain::SaveParametersToBuffer(int32_t* length) {
  if (length) *length = 0;
  ReadScope lock(this, 59);
  std::vector<std::vector<int32_t>> forms;
  forms.reserve(List().size());
  int64_t sum = 0;
  for (CAudioEffect* m : List()) {
    int32_t n = 0;
    const int32_t* form = m->SaveParametersToBuffer(&n);
    if (!form || n < 1) return nullptr;
    forms.emplace_back(form, form + n);
    m->FreeSavedParameters();
    sum += n;
  }
  const int64_t total = static_cast<int64_t>(List().size()) + sum + 5;
  if (total > (1 << 28)) return nullptr;
  auto* words = new (std::nothrow) int32_t[static_cast<size_t>(total)]();
  if (!words) return nullptr;
  words[0] = static_cast<int32_t>(total);
  words[1] = GetEffectId();
  words[2] = static_cast<int32_t>(GetSwitchFlags());
  words[3] = static_cast<int32_t>(List().size());
  words[4] = static_cast<int32_t>(sum);
  int64_t at = 5;
  for (size_t i = 0; i < forms.size(); ++i) {
    words[at++] = static_cast<int32_t>(i);
    std::copy(forms[i].begin(), forms[i].end(), words + at);
    at += static_cast<int64_t>(forms[i].size());
  }
  FreeSavedParameters();
  savedSettings_ = words;
  savedLength_ = static_cast<int32_t>(total);
  if (length) *length = savedLength_;
  return savedSettings_;
}

int CAudioEffChain::LoadParametersFromBuffer(const int32_t* words, int32_t availableWords) {
  if (!words) return afx::kBadArgument;
  if (availableWords >= 0 && availableWords < 4) return afx::kNoMemory;
  const int64_t total = words[0];
  if (total < 4 || (availableWords >= 0 && total > availableWords)) return afx::kNoMemory;
  if (words[1] != GetEffectId()) return afx::kNoMemory;
  SetSwitchFlags(static_cast<uint32_t>(words[2]), true);
  if (total < 5 || words[3] <= 0) return 0;
  const int64_t count = words[3];
  const int64_t end = 5 + count + static_cast<int64_t>(words[4]);
  int64_t at = 5;
  int result = 0;
  int64_t loaded = 0;
  while (loaded < count) {
    // A block is its position word, then the member form whose first word is its length.
    if (at + 2 >= end || at + 2 >= total) break;
    const int32_t* form = words + at + 1;
    const int64_t n = form[0];
    if (n < 3 || at + 1 + n > total || at + 1 + n > end) break;
    const AudioEffectId id = form[1];
    if (IsCompound(this)) {
      CAudioEffect* m = FindEffect(id, 0x40);
      result = m ? m->LoadParametersFromBuffer(form, static_cast<int32_t>(n)) : afx::kNoMemory;
    } else {
      CAudioEffect* created = CreateAudioEffect(id, nullptr, 0);
      result = created ? created->LoadParametersFromBuffer(form, static_cast<int32_t>(n)) : afx::kNoMemory;
      if (created && result >= 0)
        result = AppendEffect(created);
      else if (created)
        created->Release();
    }
    if (result < 0) break;
    at += 1 + n;
    ++loaded;
  }
  if (loaded < count) return afx::kNoMemory;
  return result;
}

// ---------------------------------------------------------------------------
// Formats and stream descriptions

int CAudioEffChain::SetSampleFormats(bool force, int inFormat, int outFormat) {
  if (inFormat && !GetInputFormat()) inFormat_ = static_cast<uint8_t>(inFormat);
  if (outFormat && !GetOutputFormat()) outFormat_ = static_cast<uint8_t>(outFormat);
  if (!inFormat_ || !outFormat_) return afx::kWrongState;
  if (!procFormat_) procFormat_ = inFormat_;
  ChangeScope lock(this, 41);
  const bool convert = WantsFillWiring(force);
  int f = inFormat_;
  const int n = static_cast<int>(List().size());
  for (int i = 0; i < n; ++i) {
    CAudioEffect* m = List()[i];
    if (convert) {
      const int out = i == n - 1 ? outFormat_ : m->GetRequiredFormat(f);
      m->SetProperty(4, f);
      m->SetProperty(5, out);
      f = out;
    } else {
      m->SetProperty(4, inFormat_);
      m->SetProperty(5, inFormat_);
    }
  }
  return 0;
}

int CAudioEffChain::PrepareStreamInfo(TAFXStreamInfo* destination, const TAFXStreamInfo* source, bool useSourceKind) {
  if (!destination) return afx::kBadDefinition;
  const TAFXStreamInfo& from = source ? *source : GetStreamInfo();
  if ((from.flags & 0xC0) && (from.flags & 0x30)) return afx::kStreamKindNotSupported;
  *destination = from;
  destination->flags &= ~0xEu;
  uint32_t kind = from.flags & 0xF0u;
  if (!useSourceKind) kind &= (GetStreamInfo().flags & 0xF0u);
  if (kind != 0x10 && kind != 0x20 && kind != 0x40 && kind != 0x80) return -22;
  // Members pull their input through the chain; the chain alone meets the
  // buffered and real-time stream and its latency.
  if (kind == 0x40 || kind == 0x80) kind = 0x10;
  destination->flags = (destination->flags & ~0xF0u) | kind;
  destination->latencyCompensation = 0;
  return 0;
}

// ---------------------------------------------------------------------------
// Switches and queries

uint32_t CAudioEffChain::SetOn(bool on, int self, bool remember) {
  if (self) {
    if (!on && IsOn(0) && HasFlag(EFFECT_LOCAL_PLAYING)) LocalPlayStop();
    CAudioEffect::SetOn(on, 0, remember);
    return 1;
  }
  ReadScope lock(this, 42);
  uint32_t all = 1;
  for (CAudioEffect* m : List()) all &= m->SetOn(on, 0, remember) ? 1u : 0u;
  return all;
}

bool CAudioEffChain::RestoreOnState() {
  ReadScope lock(this, 42);
  bool on = false;
  for (CAudioEffect* m : List()) on = m->RestoreOnState() || on;
  return on;
}

bool CAudioEffChain::IsOn(int deep) {
  if (GetSwitchFlags() & 0x2) return false;
  if (!deep) return true;
  ReadScope lock(this, 43);
  for (CAudioEffect* m : List())
    if (m->IsOn(1)) return true;
  return false;
}

uint32_t CAudioEffChain::SetBypass(bool bypass, int self, bool remember) {
  if (self) {
    CAudioEffect::SetBypass(bypass, 0, remember);
    return 1;
  }
  ReadScope lock(this, 44);
  uint32_t all = 1;
  for (CAudioEffect* m : List()) all &= m->SetBypass(bypass, 0, remember) ? 1u : 0u;
  return all;
}

bool CAudioEffChain::IsBypassed(int deep) {
  if ((GetSwitchFlags() & 0x1) && !HasCapability(0x100)) return true;
  if (!deep) return false;
  ReadScope lock(this, 45);
  int asked = 0;
  for (CAudioEffect* m : List()) {
    if (IsCompound(this) && m->HasCapability(0x80)) continue;
    ++asked;
    if (!m->IsBypassed(1)) return false;
  }
  return asked > 0;
}

bool CAudioEffChain::TestParamsChanged(bool clear, int deep) {
  bool changed = CAudioEffect::TestParamsChanged(clear);
  if (deep) {
    ReadScope lock(this, 46);
    for (CAudioEffect* m : List()) changed = m->TestParamsChanged(clear, deep) || changed;
  }
  return changed;
}

bool CAudioEffChain::IsActive() {
  if (!CAudioEffect::IsActive()) return false;
  ReadScope lock(this, 47);
  for (CAudioEffect* m : List()) {
    if (m->IsActive()) return true;
    if (m->GetSampleFifo(false) && m->GetSampleFifo(false)->Unread() > 0) return true;
  }
  return false;
}

bool CAudioEffChain::HasAudibleSetting(int flag) {
  ReadScope lock(this, 48);
  for (CAudioEffect* m : List()) {
    if (IsCompound(this) && m->HasCapability(0x80)) continue;
    if (m->HasAudibleSetting(flag)) return true;
    if (m->GetSampleFifo(false) && m->GetSampleFifo(false)->Unread() > 0) return true;
  }
  return false;
}

int32_t CAudioEffChain::PlayBacklogFrames() {
  ReadScope lock(this, 48);
  for (CAudioEffect* m : List())
    if (EffectIdMatchesGroup(m->GetEffectId(), 140)) return kTempoBacklogSeconds * std::max(GetSampleRate(), 1);
  return 0;
}

int CAudioEffChain::GetEffectGroup() {
  int sum = 0;
  ReadScope lock(this, 49);
  for (CAudioEffect* m : List())
    if (m->IsOn(1)) sum += m->GetEffectGroup();
  return sum;
}

void CAudioEffChain::Reset() {
  // The list stays as it is: in play the members reset as each does its
  // own settings in play, and the blocks play on meanwhile.
  std::optional<ReadScope> read;
  std::optional<ChangeScope> change;
  if (EditsInPlay())
    read.emplace(this, 50);
  else
    change.emplace(this, 50);
  for (CAudioEffect* m : List()) m->Reset();
  SetFlags(EFFECT_PARAMS_CHANGED);
}

int CAudioEffChain::PrepareRelease(int flag) {
  int sum = 0;
  ChangeScope lock(this, 51);
  for (CAudioEffect* m : List()) sum += m->PrepareRelease(flag);
  return sum;
}

EffectWorkBufferSet* CAudioEffChain::GetWorkBuffers(int count, int32_t bytes) {
  if (!workBuffers_) workBuffers_ = new (std::nothrow) EffectWorkBufferSet(0);
  if (!workBuffers_) return nullptr;
  if (count > 0 && bytes > 0) {
    for (int c = 0; c < count && c < EffectWorkBufferSet::kMaxChannels; ++c) {
      if (!workBuffers_->Get(c, bytes)) {
        workBuffers_->Detach(c);
        workBuffers_->AttachBuffer(c, nullptr, bytes);
      }
    }
  }
  return workBuffers_;
}

// ---------------------------------------------------------------------------
// Life

CAudioEffect* CAudioEffChain::Duplicate(uint32_t flags) {
  if ((flags & 0x20) && HasEditCopy()) flags |= 0x4;
  if (!(flags & 0x4)) return CAudioEffect::Duplicate(flags);
  TAFXStreamInfo info = GetStreamInfo();
  // A compound, or a chain of an id of its own (the tempo/pitch container),
  // is made again by the factory so that the copy keeps its kind.
  const bool ownKind = IsCompound(this) || GetEffectId() != 1;
  CAudioEffChain* copy = ownKind ? dynamic_cast<CAudioEffChain*>(CreateAudioEffect(GetEffectId(), &info, 0)) : nullptr;
  if (!copy && !IsCompound(this)) copy = new (std::nothrow) CAudioEffChain(GetSwitchFlags(), capability_, &info);
  if (!copy) return nullptr;
  copy->CopySettingsFrom(this);
  MemberLockScope members(this);
  for (CAudioEffect* m : List()) {
    if (IsCompound(this)) {
      CAudioEffect* target = copy->FindEffect(m->GetEffectId(), 0x40);
      if (!target) continue;
      for (int i = 0; i < m->GetParameterCount(); ++i) target->SetParameterValue(i, m->GetParameterValue(i), false, false);
      target->SetSwitchFlags(m->GetSwitchFlags(), true);
      continue;
    }
    CAudioEffect* dup = m->Duplicate(flags);
    if (!dup) continue;
    if (flags & 0x8000) dup->SetFlags(EFFECT_PARAMS_CHANGED);
    CAudioEffect* same = IsPlainChain(dup) ? nullptr : copy->FindEffect(dup->GetEffectId(), 0x50);
    if (same) {
      if (!copy->ReplaceEffect(same, dup, true, true)) dup->Release();
    } else
      copy->AppendEffect(dup);
  }
  return copy;
}

int CAudioEffChain::Release(bool force) {
  // Not the last reference: dropped without the lock, which a block may
  // hold (a compound's members take a reference on it around each lock).
  if (!force) {
    int32_t current = refCount_.load();
    while (current > 1)
      if (refCount_.compare_exchange_weak(current, current - 1)) return current - 1;
  }
  {
    ChangeScope lock(this, 52);
    if ((!HasFlag(EFFECT_DETACHED) && GetRefCount() == 1) || force) RemoveAllEffects(false);
  }
  return CAudioEffect::Release(force);
}

// ---------------------------------------------------------------------------
// Play start and stop

int CAudioEffChain::GlobalPlayStart(const TAFXStreamInfo* stream) {
  ChangeScope lock(this, 53);
  MemberLockScope members(this);
  TAFXStreamInfo prepared;
  const TAFXStreamInfo* forMembers = nullptr;
  if (stream) {
    // The chain's own description first, so that PrepareStreamInfo sees it.
    const int r = PrepareStreamInfo(&prepared, stream, true);
    if (r < 0) return r;
    forMembers = &prepared;
  }
  int result = 0;
  for (CAudioEffect* m : List()) {
    result = m->GlobalPlayStart(forMembers);
    if (result < 0) break;
  }
  if (result >= 0) result = CAudioEffect::GlobalPlayStart(stream);
  if (result >= 0 && stream && stream->contextKind != -1 && stream->contextKind != 4 && inFormat_ && outFormat_)
    SetSampleFormats(true, 0, 0);
  if (result < 0) {
    for (CAudioEffect* m : List())
      if (m->HasFlag(EFFECT_GLOBAL_PLAYING)) m->GlobalPlayStop();
    CAudioEffect::GlobalPlayStop();
  }
  return result;
}

int CAudioEffChain::GlobalPlayStop() {
  ChangeScope lock(this, 54);
  markerOwner_ = nullptr;
  int result = 0;
  for (CAudioEffect* m : List()) {
    if (!m->HasFlag(EFFECT_GLOBAL_PLAYING)) continue;
    const int r = m->GlobalPlayStop();
    if (r < 0 && result == 0) result = r;
  }
  const int r = CAudioEffect::GlobalPlayStop();
  return result < 0 ? result : r;
}

int CAudioEffChain::LocalPlayStart(uint32_t flags) {
  ChangeScope lock(this, 55);
  SetSampleFormats(false, 0, 0);
  int result = CAudioEffect::LocalPlayStart(flags);
  if (result < 0) return result;
  MemberLockScope members(this);
  const bool wire = WantsFillWiring(false);
  int started = 0;
  for (CAudioEffect* m : List()) {
    if (wire) {
      ChainMemberSource data{this, m};
      TAFXSourceDesc desc;
      desc.kind = 5;
      desc.data = &data;
      desc.dataLength = sizeof data;
      result = m->SetFillSource(&desc, std::max<int64_t>(GetFillStart(), 0), ChainFillCallback);
      if (result < 0) break;
    }
    result = m->LocalPlayStart(flags);
    if (result < 0) break;
    ++started;
  }
  if (result < 0) {
    for (int i = started - 1; i >= 0; --i) List()[i]->LocalPlayStop();
    CAudioEffect::LocalPlayStop();
    return result;
  }
  // A member may know its latency only once it has its fill source (a
  // tempo member reads ahead of its output only when played in place): the
  // chain's latency, and the FIFO that holds it back, follow the members.
  if (!(flags & 0x1)) {
    RefreshLatency();
    ReservePlayFifo();
  }
  return 0;
}

int CAudioEffChain::LocalPlayStop() {
  int result = 0;
  {
    ChangeScope lock(this, 56);
    for (CAudioEffect* m : List()) {
      if (!m->HasFlag(EFFECT_LOCAL_PLAYING)) continue;
      const int r = m->LocalPlayStop();
      if (r < 0 && result == 0) result = r;
    }
    if (result == 0) result = CAudioEffect::LocalPlayStop();
  }
  // No block of this chain runs any more: what they let go last goes now,
  // outside its locks.
  (void)DrainBlockReleases();
  return result;
}

// ---------------------------------------------------------------------------
// Processing

int CAudioEffChain::ProcessBlock(uint8_t* buffer, int32_t bytes, EffectWorkBufferSet* buffers) {
  EffectLockScope lock(this, 57);
  for (CAudioEffect* m : List())
    if (!(m->GetSwitchFlags() & 0x3)) m->ProcessAsynch(buffer, bytes, -1, nullptr, buffers, nullptr);
  return 0;
}

int CAudioEffChain::DoProcess(uint8_t* buffer, int32_t bytes, void* tempoRecord, EffectWorkBufferSet* buffers) {
  const int check = CheckProcessInput(buffer, bytes, buffers);
  if (check < 0) return check;
  CAudioEffect* last = nullptr;
  {
    MemberLockScope members(this);
    auto* tempo = static_cast<TAFXTempoRecord*>(tempoRecord);
    if (tempo) {
      tempo->ratio = 1.0f;
      tempo->flag = 0;
    }
    for (CAudioEffect* m : List()) {
      // The kind first: asking a member that is no tempo member whether it
      // is active may read its own list (a compound's), under a lock the
      // settings side may hold.
      if (!tempo || !EffectIdMatchesGroup(m->GetEffectId(), 140) || !m->IsActive()) continue;
      float lo, hi, def;
      if (m->GetParameterRangeById(0, &lo, &hi, &def)) {
        tempo->ratio *= m->GetParameterValueById(0);
        if (m->GetParameterValueById(17) > 0.5f) tempo->flag = 1;
      }
      // Played in place, the member's ring reads the chain's FIFO in pieces
      // of its own, not a block per block, even at tempo 1 (a pitch shift):
      // the FIFO follows what it read, or the rest of each block were lost.
      const int kind = StreamKind();
      if (kind == 0x40 || kind == 0x80) tempo->flag = 1;
    }
    if (!List().empty()) {
      Cursor() = static_cast<int>(List().size()) - 1;
      last = List().back();
      // Kept alive for the block even if let go meanwhile; should the block's
      // reference be the last, the settings side frees it (ReleaseFromBlock).
      last->AddReference();
      // In real time the block is the chain's input: the first member may
      // work on it as it is, a later one pulls what the members before made.
      const int kind = StreamKind();
      last->SetBlockHoldsInput((kind == 0x40 || kind == 0x80) && List().size() == 1);
    }
  }
  // A last member another thread holds (a change that shuts its blocks
  // out) is not waited for in real time: the block plays past the chain,
  // as the mix plays past a chain it finds held.
  if (last && IsOn(0)) {
    std::optional<int> result;
    {
      const MemberBlockLock lastLock(this, last);
      if (lastLock.Owns()) {
        const bool bypassLast = IsBypassed(0) && !last->HasCapability(0x100) && !last->IsBypassed();
        if (bypassLast) last->SetPassedByBlock(true);
        const int outFmt = GetOutputFormat();
        const int memberOut = last->GetOutputFormat();
        if (memberOut == outFmt || !memberOut || !outFmt) {
          result = last->Process(buffer, bytes, nullptr, buffers);
        } else {
          const int32_t length = ConvertFormatLength(bytes, memberOut, outFmt);
          if (length < 1) {
            result = afx::kNoMemory;
          } else {
            result = last->Process(buffer, length, nullptr, buffers);
            if (*result >= 0) WidenSamplesInPlace(buffer, bytes, memberOut, outFmt);
          }
        }
        if (bypassLast) last->SetPassedByBlock(false);
      }
    }
    // Let go before the reference: the block's may be the last.
    if (result) {
      ReleaseFromBlock(last);
      return *result;
    }
  }
  if (last) ReleaseFromBlock(last);
  const int inFmt = GetInputFormat(), outFmt = GetOutputFormat();
  const int32_t length = ConvertFormatLength(bytes, inFmt, outFmt);
  if (length < 1) return afx::kNoMemory;
  const int r = FillInput(buffer, length, buffers);
  if (r != 0) return r;
  if (inFmt != outFmt) WidenSamplesInPlace(buffer, bytes, inFmt, outFmt);
  return 0;
}

CAudioEffChain::MemberBlockLock::MemberBlockLock(CAudioEffChain* chain, CAudioEffect* member) : member_(member) {
  if (chain->PlaysInRealtime()) {
    owns_ = member_->TryLockBlocks();
  } else {
    // Offline every member computes: its block waits as the others do.
    owns_ = member_->Lock(0);
  }
}

CAudioEffChain::MemberBlockLock::~MemberBlockLock() {
  if (owns_) member_->Unlock(0);
}

int CAudioEffChain::FillMemberInput(CAudioEffect* member, TAFXFillContext* request, int* indexHint) {
  if (!request) return afx::kBadArgument;
  TAFXFillContext* own = GetFillContext();
  if (own) own->tempoEngineValue = request->tempoEngineValue;
  const bool hasBuffer = request->destination != nullptr, hasLength = request->destinationLength > 0;
  if (hasBuffer != hasLength) return afx::kBadDefinition;
  if (!hasBuffer) {
    // Start over: the chain's own source is asked to rewind.
    if (!own || !GetFillCallback()) return afx::kBadDefinition;
    own->inputFormat = GetInputFormat();
    own->destination = nullptr;
    own->destinationLength = 0;
    own->flags = (own->flags & ~0x4u) | (request->flags & 0x4u);
    return GetFillCallback()(own);
  }
  CAudioEffect* before = nullptr;
  bool travel = false;
  {
    MemberLockScope members(this);
    int index;
    if (indexHint != nullptr && *indexHint >= 0 && *indexHint < static_cast<int>(List().size()) &&
        List()[static_cast<size_t>(*indexHint)] == member) {
      index = *indexHint;
    } else {
      index = IndexOf(member);
      if (indexHint != nullptr) *indexHint = index;
      // A member let go in play, pulled on its own: the chain's input is
      // no longer its to read.
      if (index < 0) return afx::kNoMember;
    }
    if (index > 0) {
      before = List()[index - 1];
      before->AddReference();
      // The request's block holds nothing yet (see DoProcess), except that
      // in real time every pull fills the chain's own block, which holds the
      // chain's input until the first member has worked on it.
      const int kind = StreamKind();
      before->SetBlockHoldsInput((kind == 0x40 || kind == 0x80) && index == 1);
    }
    if (own) {
      if (!markerOwner_) {
        if (request->flags & 0x4) {
          markerOwner_ = member;
          own->flags |= 0x4;
        } else {
          own->flags &= ~0x4u;
        }
      }
      travel = (own->flags & 0x4) != 0;
    }
  }
  int result;
  if (before) {
    bool passedBy = false;
    {
      const MemberBlockLock beforeLock(this, before);
      if (beforeLock.Owns()) {
        const bool bypass = IsBypassed(0) && !before->HasCapability(0x100) && !before->IsBypassed();
        if (bypass) before->SetPassedByBlock(true);
        TAFXFillContext* beforeContext = before->GetFillContext();
        if (travel && beforeContext) {
          beforeContext->tempoEngineValue = request->tempoEngineValue;
          beforeContext->flags |= 0x4;
        }
        result = before->Process(request->destination, request->destinationLength, nullptr, nullptr);
        if (bypass) before->SetPassedByBlock(false);
        if (own && travel) {
          before->CopyFillMarkersInto(own);
          if (beforeContext) own->markerValue = beforeContext->markerValue;
        }
      } else {
        passedBy = true;
      }
    }
    // Let go before the reference: the block's may be the last.
    if (passedBy) {
      // Held by another thread: passed by in real time, never waited for.
      // The request gets what the member before would have read.
      result = FillMemberInput(before, request, nullptr);
      ReleaseFromBlock(before);
      if (markerOwner_ == member) markerOwner_ = nullptr;
      return result;
    }
    ReleaseFromBlock(before);
  } else {
    // The first member reads what the chain itself is fed with.
    EffectLockScope lock(this, 60);
    const int inFmt = GetInputFormat();
    const int want = request->inputFormat ? request->inputFormat : inFmt;
    const int32_t length = ConvertFormatLength(request->destinationLength, inFmt, want);
    const uint8_t savedProc = procFormat_;
    procFormat_ = static_cast<uint8_t>(inFmt);
    result = FillInput(request->destination, length, nullptr);
    procFormat_ = savedProc;
    if (result >= 0 && want != inFmt) result = WidenSamplesInPlace(request->destination, request->destinationLength, inFmt, want);
  }
  // The request gets the markers that came with its audio, nothing older.
  FreeFillMarkers(request);
  if (own) {
    if (travel) {
      MoveFillMarkers(own, request);
      request->markerValue = own->markerValue;
    } else {
      FreeFillMarkers(own);
    }
  }
  if (markerOwner_ == member) markerOwner_ = nullptr;
  return result;
}

int ChainFillCallback(TAFXFillContext* context) {
  if (!context || !context->source) return afx::kBadArgument;
  if (context->source->kind != 5) return afx::kBadDefinition;
  auto* data = static_cast<ChainMemberSource*>(context->source->data);
  if (!data || !data->chain || context->source->dataLength < static_cast<int32_t>(sizeof(ChainMemberSource)))
    return afx::kNoMember;
  return data->chain->FillMemberInput(data->member, context, &data->indexHint);
}

// ---------------------------------------------------------------------------
// Compound chains

CCompoundEffChain::CCompoundEffChain(AudioEffectId id, uint32_t switchWord, uint32_t capabilities,
                                     const TAFXStreamInfo* stream)
    : CAudioEffChain(switchWord, capabilities, stream) {
  SetEffectIdField(id);
}

CAudioEffect* CCompoundEffChain::FindEffect(AudioEffectId id, uint32_t flags) {
  CAudioEffect* found = CAudioEffChain::FindEffect(id, flags & ~0x80u);
  return (found && (flags & 0x80)) ? this : found;
}

CAudioEffect* CCompoundEffChain::FindNextEffect(AudioEffectId id, uint32_t flags) {
  if (flags & 0x80) return nullptr;
  return CAudioEffChain::FindNextEffect(id, flags);
}

int CCompoundEffChain::SetProperty(int key, int32_t value) {
  if (key == 4 || key == 5) {
    EffectLockScope lock(this, 58);
    for (CAudioEffect* m : List()) m->SetProperty(key, value);
  }
  return CAudioEffect::SetProperty(key, value);
}

void CCompoundEffChain::Reset() {
  ResetParameterValues();
  ResetParameterBuffers();
  CAudioEffChain::Reset();
}

int CCompoundEffChain::AssignFrom(CAudioEffect* source, uint32_t flags) {
  if (!source) return afx::kBadArgument;
  if (source == this) return 0;
  if (flags & 0x2) flags &= ~0x1u;
  MemberLockScope mine(this);
  MemberLockScope theirs(source);
  for (CAudioEffect* leaf : List()) {
    CAudioEffect* from = source->FindEffect(leaf->GetEffectId(), 0x48);
    if (!from || from == leaf) continue;
    if ((flags & 0x2) || ((flags & 0x1) && from->TestParamsChanged(false, 1))) leaf->AssignFrom(from, flags);
  }
  return 0;
}
