#include "effects/framework/audio_effect.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "effects/chains/chain_core.h"
#include "effects/framework/effect_factory.h"
#include "effects/framework/effect_memory.h"
#include "effects/framework/fill_context.h"
#include "effects/framework/sample_fifo.h"
#include "engine/playback/effects_playback_thread.h"

namespace {

constexpr int32_t kCommonFirst = 16385;
constexpr int32_t kCommonLast = 16648;

bool IsCommonId(int32_t id) { return id >= kCommonFirst && id <= kCommonLast; }

struct CommonParameter {
  int32_t id;
  const char* name;
  float minimum, maximum, def;
};
constexpr CommonParameter kCommonParameters[] = {
    {16385, "dry/wet", 0, 1, 1},
    {16386, "difference signal", 0, 1, 0},
    {16641, "fade length", 0, 1000, 0},
    {16642, "difference peak left", -1, 10, -1},
    {16643, "difference peak right", -1, 10, -1},
    {16644, "peak left post", -1, 10, -1},
    {16645, "peak right post", -1, 10, -1},
    {16646, "peak left pre", -1, 10, -1},
    {16647, "peak right pre", -1, 10, -1},
    {16648, "marker detect", 0, 1, 0},
};

}  // namespace

// ---------------------------------------------------------------------------
// State word

const char* CAudioEffectState::GetStateName(uint32_t s) {
  switch (s) {
    case EFFECT_STATE_UNKNOWN: return "EFFECT_STATE_UNKNOWN";
    case EFFECT_CLOSED: return "EFFECT_CLOSED";
    case EFFECT_OPENED: return "EFFECT_OPENED";
    case EFFECT_CALC: return "EFFECT_CALC";
    case EFFECT_CALC_ASYNCH: return "EFFECT_CALC_ASYNCH";
    case EFFECT_GLOBAL_PLAYING: return "EFFECT_GLOBAL_PLAYING";
    case EFFECT_LOCAL_PLAYING: return "EFFECT_LOCAL_PLAYING";
    case EFFECT_PREPARED: return "EFFECT_PREPARED";
    case EFFECT_ENGINE_RUNNING: return "EFFECT_ENGINE_RUNNING";
    case EFFECT_WAS_RESETED: return "EFFECT_WAS_RESETED";
    default: return "??? (this is not a known state)";
  }
}

bool CAudioEffectState::TestFlag(uint32_t flag, int, bool testForClear, const char*) const {
  const bool set = (word_ & flag) != 0;
  return testForClear ? !set : set;
}

bool CAudioEffectState::CheckState(uint32_t state, int, bool negate, const char*) const {
  const bool equal = GetState() == state;
  return negate ? !equal : equal;
}

// ---------------------------------------------------------------------------
// Life cycle

CAudioEffect::CAudioEffect(uint32_t switchWord, uint32_t capabilities, const TAFXStreamInfo* stream)
    : fillRoom_(new (std::nothrow) FillSourceRoom) {
  SetState(EFFECT_OPENED);
  SetFlags(EFFECT_DEFAULT);
  switch_ = switchWord;
  capability_ = capabilities | 0x1800;
  if (stream) stream_ = *stream;
  if (stream_.sampleRate <= 0) stream_.sampleRate = 44100;
  sampleRate_ = stream_.sampleRate;
}

CAudioEffect::~CAudioEffect() {
  ClearFillSource();
  if (HasFlag(EFFECT_ENGINE_CREATED)) {
    SetFlags(EFFECT_ENGINE_BUSY);
    FreeEngine();
    ClearFlags(EFFECT_ENGINE_BUSY | EFFECT_ENGINE_CREATED);
  }
  delete fifo_;
  delete fifo2_;
  delete[] graphPoints_;
  for (CAudioParameter* p : params_) delete p;
  params_.clear();
  FreeSavedParameters();
  ClearPresets();
  delete presets_;
  if (buffers_) {
    buffers_->PushPosition();
    while (buffers_->GetFirst()) delete buffers_->RemoveCurrent();
    buffers_->PopPosition();
    delete buffers_;
  }
  if (editRecord_) {
    if (editRecord_->untouched) editRecord_->untouched->Release();
    if (editRecord_->chain) editRecord_->chain->Release();
    delete editRecord_;
  }
}

CAudioEffect* CAudioEffect::Duplicate(uint32_t flags) {
  if ((flags & 0x20) && editRecord_) {
    EffectLockScope lock(this, 3);
    if (editRecord_->keep) {
      CommitEditCopy();
    } else {
      flags |= 0x4;
    }
  }
  if (!(flags & 0x4)) {
    ++refCount_;
    return this;
  }
  // An effect that plays in real time plays on while it is copied (an edit
  // copy opened in play): its blocks are neither waited for nor its engine
  // stopped, and the copy reads its settings under the settings lock,
  // which no block takes.
  // Its state then is a block's as often as not: computing is open too.
  std::optional<SettingsLockScope> settings;
  std::optional<EffectLockScope> lock;
  const bool playing = PlaysInRealtime();
  if (playing) {
    settings.emplace(this);
  } else {
    lock.emplace(this, 3);
    StopEngine();
  }
  const uint32_t state = GetState();
  if (state != EFFECT_OPENED && !(playing && (state == EFFECT_CALC || state == EFFECT_CALC_ASYNCH))) return nullptr;
  TAFXStreamInfo info = stream_;
  CAudioEffect* copy = CreateAudioEffect(GetEffectId(), &info, (flags & 0x2) ? 1u : 0u);
  if (!copy) return nullptr;
  if (copy->GetEffectId() != GetEffectId() && copy->GetEffectClass() == AFX_CLASS_FACADE)
    copy->effectId_ = GetEffectId();
  copy->CopySettingsFrom(this);
  copy->capability_ = capability_ | (copy->GetEffectClass() == AFX_CLASS_FACADE ? 0x100000u : 0u);
  if (GetEffectId() != 150) copy->SetSwitchFlags(switch_, true);
  return copy;
}

// The common part of Duplicate and AssignFrom: values, buffers, flags, rate.
void CAudioEffect::CopySettingsFrom(CAudioEffect* from) {
  // A source that plays in real time is only read: its blocks read its
  // switch word, and walking its buffer list would hold that list's lock,
  // which its blocks take to look a buffer up, for the whole copy.
  const bool fromPlays = from->PlaysInRealtime();
  const uint32_t mySwitch40 = switch_ & 0x40, fromSwitch40 = from->switch_ & 0x40;
  switch_ &= ~0x40u;
  if (!fromPlays) from->switch_ &= ~0x40u;
  dataVersion_ = from->dataVersion_;
  // By index, through the value slot, so that an effect that keeps derived
  // state sees the value and the flags below start from "changed"; an index
  // this effect does not have is ignored.
  const size_t shared = std::min(params_.size(), from->params_.size());
  for (size_t i = 0; i < shared; ++i)
    SetParameterValue(static_cast<int>(i), from->params_[i]->GetValue(), false, false);
  RecomputeCommonBytes();
  auto copyBuffer = [](CAudioParameterBuffer* b, CAudioParameterBuffer* mine) {
    if (b->Data() && b->Size() > 0) mine->Write(b->Data(), b->Size(), 0, 1, mine->Size() != b->Size(), false);
  };
  if (from->buffers_ && fromPlays && buffers_) {
    // Walked along this effect's own list, each looked up in the source's.
    buffers_->PushPosition();
    for (CAudioParameterBuffer* mine = buffers_->GetFirst(); mine; mine = buffers_->GetNext()) {
      CAudioParameterBuffer* b = from->GetParameterBuffer(mine->GetId());
      if (!b) continue;
      copyBuffer(b, mine);
      b->Release();
    }
    buffers_->PopPosition();
  } else if (from->buffers_ && !fromPlays) {
    from->buffers_->PushPosition();
    for (CAudioParameterBuffer* b = from->buffers_->GetFirst(); b; b = from->buffers_->GetNext()) {
      CAudioParameterBuffer* mine = GetParameterBuffer(b->GetId());
      if (!mine) continue;
      copyBuffer(b, mine);
      mine->Release();
    }
    from->buffers_->PopPosition();
  }
  if (from->HasFlag(EFFECT_DEFAULT)) SetFlags(EFFECT_DEFAULT);
  if (!from->HasFlag(EFFECT_PARAMS_CHANGED)) ClearFlags(EFFECT_PARAMS_CHANGED);
  if (!from->HasFlag(EFFECT_WAS_RESETED)) ClearFlags(EFFECT_WAS_RESETED);
  if (from->sampleRate_ > 0) sampleRate_ = from->sampleRate_;
  if (from->fifo_ && !fifo_) fifo_ = new (std::nothrow) TAFXSampleFifo(0);
  switch_ |= mySwitch40;
  if (!fromPlays) from->switch_ |= fromSwitch40;
}

int CAudioEffect::Release(bool force) {
  // Not the last reference: just drop it.
  int32_t current = refCount_.load();
  while (current > 1) {
    if (refCount_.compare_exchange_weak(current, current - 1)) return current - 1;
  }
  const bool detached = HasFlag(EFFECT_DETACHED);
  if (detached && !force && refCount_.load() == 0) return 0;
  {
    EffectLockScope lock(this, 2);
    SetFlags(EFFECT_RELEASING);
    if (!detached || force) {
      if (HasFlag(EFFECT_LOCAL_PLAYING)) LocalPlayStop();
      if (HasFlag(EFFECT_GLOBAL_PLAYING)) GlobalPlayStop();
    }
    if (GetState() != EFFECT_OPENED) {
      ClearFlags(EFFECT_RELEASING);
      return -1;
    }
  }
  if (HasUsers() > 0) {
    ClearFlags(EFFECT_RELEASING);
    return ++refCount_;
  }
  SetState(EFFECT_CLOSED);
  if (detached && !force) {
    refCount_ = 0;
    return 0;
  }
  delete this;
  return 0;
}

int CAudioEffect::WaitWhileCalculating() {
  if (IsPlaybackThread()) return 1000;
  auto calculating = [this] {
    const uint32_t s = GetState();
    return s == EFFECT_CALC || s == EFFECT_CALC_ASYNCH;
  };
  if (!calculating()) return 1000;
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  int left = 1000;
  while (left > 0 && calculating()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    --left;
  }
  return left;
}

CAudioEffect* CAudioEffect::FindEffect(AudioEffectId idOrGroup, uint32_t searchFlags) {
  if ((searchFlags & 0x8) && HasCapability(0x80)) return nullptr;
  return EffectIdMatchesGroup(GetEffectId(), idOrGroup) ? this : nullptr;
}

const char* CAudioEffect::GetEffectName() { return GetAudioEffectName(GetEffectId()); }

const char* CAudioEffect::GetDisplayName() {
  bool flag = false;
  return GetPresetDisplayName(0, GetEffectName(), &flag);
}

bool CAudioEffect::GetIniSectionName(char* buffer, int size, int group) {
  if (!buffer || size <= 0) return false;
  const char* name = GetEffectName();
  std::string s = name ? name : "";
  const int cls = GetEffectClass();
  if ((cls == AFX_CLASS_FACADE || cls == AFX_CLASS_COMPOUND) && s.size() > 2 && s[s.size() - 2] == ' ')
    s.resize(s.size() - 2);
  if (group >= 0) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "_G%02d", group);
    s += suffix;
  }
  std::snprintf(buffer, static_cast<size_t>(size), "%s", s.c_str());
  return buffer[0] != 0;
}

AudioEffectId CAudioEffect::GetEffectId(int) { return effectId_; }

// ---------------------------------------------------------------------------
// Switches

uint32_t CAudioEffect::SetSwitchFlags(uint32_t word, bool notify) {
  if (HasCapability(0x100)) word &= ~0x1u;
  if (HasCapability(0x200)) word &= ~0x2u;
  uint32_t old = 0;
  {
    SettingsLockScope settings(this);
    old = switch_;
    ApplySwitchWord(old, word);
  }
  if (notify && word != old) OnParametersChanged(-1);
  return switch_;
}

void CAudioEffect::ApplySwitchWord(uint32_t old, uint32_t word) {
  const bool onOffChange = ((old ^ word) & 0x2) != 0;
  const bool leavingBypass = (old & 0x1) && !(word & 0x1);
  const bool relevant = onOffChange || (leavingBypass && latencyBytes_ == -4);
  const bool switchingOff = (word & 0x2) != 0;
  EffectRef held(relevant ? GetWorkingEffect(true) : nullptr);
  CAudioEffect* const working = held.get();
  // In real-time play a block may come at any moment: it reads the switch
  // word whole and computes only with an engine that is prepared and runs,
  // so nothing here takes its lock. An engine switched off keeps running
  // (passing the blocks on) until play stops: stopping it would free what a
  // block may be using.
  const bool realtime = working ? working->PlaysInRealtime() : PlaysInRealtime();
  if (!relevant || switchingOff) {
    if (realtime || !relevant || !working) {
      switch_ = word;
    } else {
      EffectLockScope lock(this, 25);
      switch_ = word;
      if (working->HasFlag(EFFECT_ENGINE_RUNNING) && !working->IsActive()) working->StopEngine();
    }
    return;
  }
  // An engine left running since its switch-off holds the old sound (a
  // reverb's tail): switched on it starts afresh, as at any switch-on. The
  // word still reads off, so no block computes with it meanwhile.
  if (realtime && working && onOffChange && working->HasFlag(EFFECT_ENGINE_RUNNING)) {
    (void)working->StopEngineBetweenBlocks();
  }
  {
    std::optional<EffectLockScope> lock;
    if (!realtime) lock.emplace(this, 25);
    if (working) {
      // An effect that was off is prepared before it turns on: a block
      // passes it by until then.
      if (onOffChange && working->HasFlag(EFFECT_GLOBAL_PLAYING)) {
        working->Prepare();
        working->RefreshLatency();
      }
      NotifySwitchChange(0);
    }
    switch_ = word;
  }
  if (!(word & 0x1) || (leavingBypass && latencyBytes_ == -4)) StartEngineInPlay();
  ClearFlags(EFFECT_DORMANT);
}

bool CAudioEffect::StopEngineBetweenBlocks() {
  if (IsPlaybackThread() || !HasFlag(EFFECT_ENGINE_RUNNING)) return false;
  // Held at 1, the nesting count makes every block that comes pass the
  // effect by (it is not alone), so the engine can go without its lock.
  int tries = 0;
  for (int32_t idle = 0; !processNesting_.compare_exchange_weak(idle, 1); idle = 0) {
    if (++tries >= 200) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(50));
  }
  SetFlags(EFFECT_ENGINE_BUSY);
  StopEngine();
  ClearFlags(EFFECT_ENGINE_BUSY);
  processNesting_.fetch_sub(1);
  return true;
}

bool CAudioEffect::PlaysInRealtime() const {
  if (!HasFlag(EFFECT_LOCAL_PLAYING)) return false;
  const int kind = StreamKind();
  if (kind == 0x80) return true;
  if (kind != 0x10 || stream_.contextKind != 3) return false;
  CAudioEffect* const filling = FillingChain();
  return filling != nullptr && filling->GetEffectClass() == AFX_CLASS_CHAIN && filling->StreamKind() == 0x80;
}

bool CAudioEffect::StartEngineInPlay() {
  if (HasFlag(EFFECT_ENGINE_RUNNING) || IsPlaybackThread() || !IsOn() || IsBypassed()) return false;
  // Where there is nothing to start (not in play, or the engine runs
  // already) the answer is found without a lock; looked at again under it.
  EffectRef peek(GetWorkingEffect(true));
  CAudioEffect* const w = peek.get();
  if (!w || !w->HasFlag(EFFECT_LOCAL_PLAYING) ||
      w->HasFlag(EFFECT_ENGINE_RUNNING | EFFECT_STARTING_ENGINE | EFFECT_ENGINE_BUSY))
    return false;
  // Two settings threads never start one engine twice: the working
  // effect's settings lock orders them. In real-time play a block never
  // starts an engine and passes the effect by until the engine is marked
  // running (the last step of StartEngine), so the engine is made without
  // the blocks' lock; a block of another stream may start it itself, so
  // there the blocks' lock is taken as well.
  SettingsLockScope settings(this);
  SettingsLockScope workingSettings(w);
  std::optional<EffectLockScope> lock;
  if (!w->PlaysInRealtime()) lock.emplace(this, 25);
  if (!HasAudibleSetting(0)) return false;
  CAudioEffect* const working = w;
  if (!working->HasFlag(EFFECT_LOCAL_PLAYING) ||
      working->HasFlag(EFFECT_ENGINE_RUNNING | EFFECT_STARTING_ENGINE | EFFECT_ENGINE_BUSY))
    return false;
  // The engine may not exist yet (the effect was off or inaudible when play
  // started): StartEngine creates it first, here, and the blocks take it up
  // at their next start; only a started engine restarts the stream.
  if (working->StartEngine() < 0) return false;
  working->SetFlags(EFFECT_RESTART_PENDING | EFFECT_RESTARTED);
  // The plain chains that play it run from now on too, marked here rather
  // than by their next block. A plain chain's engine is only that mark (and
  // its graphic requests, under their own lock), so the chain's lock is not
  // taken: the caller may hold this member's, and a block takes the chain's
  // before its members'.
  CAudioEffect* chain = working->FillingChain();
  for (int depth = 0; chain && depth < 8; ++depth, chain = chain->FillingChain()) {
    if (chain->GetEffectClass() != AFX_CLASS_CHAIN || chain->HasFlag(EFFECT_ENGINE_RUNNING)) break;
    if (chain->HasFlag(EFFECT_LOCAL_PLAYING)) chain->StartEngine();
  }
  return true;
}

CAudioEffect* CAudioEffect::FillingChain() const {
  const TAFXSourceDesc* source = CurrentFillSource();
  if (!source || source->kind != 5 || !source->data ||
      source->dataLength < static_cast<int32_t>(sizeof(CAudioEffect*)))
    return nullptr;
  CAudioEffect* chain = *static_cast<CAudioEffect* const*>(source->data);
  return chain != this ? chain : nullptr;
}

void CAudioEffect::RequestChainRestart() {
  CAudioEffect* chain = FillingChain();
  for (int depth = 0; chain && depth < 8; ++depth, chain = chain->FillingChain())
    chain->SetFlags(EFFECT_RESTART_REQUESTED);
}

uint32_t CAudioEffect::SetOn(bool on, int, bool remember) {
  if (remember && HasCapability(0x1000)) {
    switch_ = (switch_ & ~0x8u) | 0x10u | ((switch_ & 0x2) ? 0x8u : 0u);
  }
  {
    SettingsLockScope settings(this);
    SetSwitchFlags(on ? (switch_ & ~0x2u) : (switch_ | 0x2u), true);
  }
  SetFlags(EFFECT_PARAMS_CHANGED);
  return IsOn() == on ? 1u : 0u;
}

bool CAudioEffect::RestoreOnState() {
  if (HasCapability(0x1000) && (switch_ & 0x10)) {
    switch_ &= ~0x10u;
    SetOn(!(switch_ & 0x8), 0, false);
  }
  return IsOn();
}

uint32_t CAudioEffect::SetBypass(bool bypass, int, bool remember) {
  if (remember && HasCapability(0x800)) {
    switch_ = (switch_ & ~0x4u) | 0x20u | ((switch_ & 0x1) ? 0x4u : 0u);
  }
  {
    SettingsLockScope settings(this);
    SetSwitchFlags(bypass ? (switch_ | 0x1u) : (switch_ & ~0x1u), false);
  }
  SetFlags(EFFECT_PARAMS_CHANGED);
  return IsBypassed() == bypass ? 1u : 0u;
}

bool CAudioEffect::RestoreBypassState() {
  if (HasCapability(0x800) && (switch_ & 0x20)) {
    switch_ &= ~0x20u;
    SetBypass((switch_ & 0x4) != 0, 0, false);
  }
  return IsBypassed();
}

bool CAudioEffect::TestParamsChanged(bool clear, int) {
  const bool set = HasFlag(EFFECT_PARAMS_CHANGED);
  if (set && clear) ClearFlags(EFFECT_PARAMS_CHANGED);
  return set;
}

bool CAudioEffect::TestWasReset(bool clear) {
  const bool set = HasFlag(EFFECT_WAS_RESETED);
  if (set && clear) ClearFlags(EFFECT_WAS_RESETED);
  return set;
}

uint32_t CAudioEffect::AddCapabilityFlags(uint32_t bits) {
  if ((bits & 0x80) && !(capability_ & 0x80)) SetFlags(EFFECT_PARAMS_CHANGED);
  capability_ |= bits;
  return capability_;
}

void CAudioEffect::RemoveCapabilityFlags(uint32_t bits) {
  if ((bits & 0x80) && (capability_ & 0x80)) SetFlags(EFFECT_PARAMS_CHANGED);
  capability_ &= ~bits;
}

bool CAudioEffect::GetGraphPointRange(int index, float* minimum, float* maximum, float* def) {
  if (index != 0 && index != 1) return false;
  if (minimum) *minimum = 0.0f;
  if (maximum) *maximum = 240.0f;
  if (def) *def = 120.0f;
  return true;
}

const int32_t* CAudioEffect::SetGraphPoint(int, float) {
  delete[] graphPoints_;
  graphPoints_ = new (std::nothrow) int32_t[1]{-1};
  return graphPoints_;
}

float CAudioEffect::GetGraphPoint(int index) {
  if (index == 0 || index == 1) return graphValues_[index];
  return -1.0f;
}

CAudioEffect* CAudioEffect::GetWorkingEffect(bool addReference) {
  if (addReference) ++refCount_;
  return this;
}

TAFXSampleFifo* CAudioEffect::GetSampleFifo(bool create) {
  if (!fifo_ && create) fifo_ = new (std::nothrow) TAFXSampleFifo(0);
  return fifo_;
}

// ---------------------------------------------------------------------------
// Play start and stop, processing (the framework's base behaviour)

// Play start and stop and block processing live in effect_processing.cpp.

// ---------------------------------------------------------------------------
// Edit copies

CAudioEffect* CAudioEffect::BeginEditCopyInChain(CAudioEffect* chain, bool keep) {
  auto* plain = dynamic_cast<CAudioEffChain*>(chain);
  if (!plain || chain->GetEffectClass() != AFX_CLASS_CHAIN) return nullptr;
  chain->LockMembers();
  bool member = false;
  for (CAudioEffect* m = chain->FindEffect(GetEffectId(), 64); m; m = chain->FindNextEffect(GetEffectId(), 64))
    if (m == this) member = true;
  chain->UnlockMembers();
  if (!member) return nullptr;
  auto* record = new (std::nothrow) EditCopyRecord{};
  if (!record) return nullptr;
  CAudioEffect* copy = Duplicate(0x14);
  if (!copy) {
    delete record;
    return nullptr;
  }
  record->keep = keep ? 1 : 0;
  record->chain = chain;
  chain->AddReference();
  record->untouched = this;
  ++refCount_;  // the record's reference
  // The chain's reference on this effect goes with the replacement; the
  // record keeps it alive.
  if (!plain->ReplaceEffect(this, copy, true, false)) {
    chain->Release();
    Release();
    delete record;
    copy->Release();
    return nullptr;
  }
  chain->ClearFlags(EFFECT_PARAMS_CHANGED);
  copy->editRecord_ = record;
  return copy;
}

CAudioEffect* CAudioEffect::BeginEditCopy(CAudioEffect** holder, bool keep) {
  auto* record = new (std::nothrow) EditCopyRecord{};
  if (!record) return nullptr;
  CAudioEffect* copy = Duplicate(0x14);
  if (!copy) {
    delete record;
    return nullptr;
  }
  record->keep = keep ? 1 : 0;
  record->holder = holder;
  record->untouched = this;
  ++refCount_;  // the record's reference
  if (holder && *holder == this) {
    if (HasFlag(EFFECT_GLOBAL_PLAYING)) {
      copy->inFormat_ = inFormat_;
      copy->procFormat_ = procFormat_;
      copy->outFormat_ = outFormat_;
      copy->GlobalPlayStart(&stream_);
    }
    // The holder's reference on the untouched effect goes; the record keeps it alive.
    ReplaceChainKeepingPlayState(holder, copy, true);
  }
  copy->editRecord_ = record;
  return copy;
}

int CAudioEffect::CommitEditCopy() {
  if (!editRecord_) return afx::kNoMemory;
  EditCopyRecord* record = editRecord_;
  editRecord_ = nullptr;
  CAudioEffect* untouched = record->untouched;
  if (untouched && untouched->editRecord_) {
    editRecord_ = untouched->editRecord_;
    untouched->editRecord_ = nullptr;
  }
  if (record->chain) record->chain->Release();
  if (untouched) untouched->Release();
  delete record;
  return 0;
}

CAudioEffect* CAudioEffect::CancelEditCopy(CAudioEffect** holder) {
  // The record is the settings side's own (no block reads it), taken as
  // CommitEditCopy takes it: without the effect's lock, which a playing
  // copy's blocks try, so that they are never shut out (and the copy heard
  // dry) for a pointer swap.
  EditCopyRecord* record = editRecord_;
  editRecord_ = nullptr;
  if (!record) return nullptr;
  CAudioEffect* untouched = record->untouched;
  CAudioEffect** target = holder ? holder : record->holder;
  auto* chain = dynamic_cast<CAudioEffChain*>(record->chain);
  CAudioEffect* result = untouched;
  if (untouched && chain && !holder) {
    // The chain takes the untouched effect back with a reference of its own.
    ++untouched->refCount_;
    if (!chain->ReplaceEffect(this, untouched, false, false)) {
      // The chain still plays the copy: it keeps its record, and nothing it
      // or the chain uses is freed.
      --untouched->refCount_;
      editRecord_ = record;
      return nullptr;
    }
    chain->ClearFlags(EFFECT_PARAMS_CHANGED);
  } else if (untouched && target && *target == this) {
    ++untouched->refCount_;  // the holder's reference
    ReplaceChainKeepingPlayState(target, untouched, false);
    if (HasFlag(EFFECT_LOCAL_PLAYING)) LocalPlayStop();
    if (HasFlag(EFFECT_GLOBAL_PLAYING)) GlobalPlayStop();
  } else if (untouched) {
    // Nothing to put it back into: the caller gets the untouched effect with
    // a reference of its own rather than losing it.
    ++untouched->refCount_;
  }
  if (record->chain) record->chain->Release();
  if (untouched) untouched->Release();  // the record's reference
  delete record;
  Release();  // the copy's place is gone; this may delete the copy
  return result;
}

bool CAudioEffect::Lock(int, int) {
  // Only a thread that is about to block counts as a waiter: a free lock is
  // taken without touching the count that every thread shares.
  if (lock_.TryLock()) return true;
  EffectLockWaitBegins();
  lock_.Lock();
  EffectLockWaitEnds();
  return true;
}

bool CAudioEffect::Unlock(int) {
  lock_.Unlock();
  return false;
}

int CAudioEffect::AssignFrom(CAudioEffect* source, uint32_t flags) {
  if (!source) return afx::kBadArgument;
  source->LockMembers();
  CAudioEffect* member = source->FindEffect((flags & 0x40) ? source->GetEffectId() : GetEffectId(), 64);
  if (!member) {
    source->UnlockMembers();
    return afx::kNoMember;
  }
  int result = 0;
  {
    EffectLockScope lock(this, 28);
    StopEngine();
    if (GetState() != EFFECT_OPENED) {
      result = afx::kNoMemory;
    } else {
      EffectLockScope memberLock(member, 0);
      const uint32_t memberSwitch = member->switch_;
      CopySettingsFrom(member);
      capability_ = member->capability_;
      SetSwitchFlags(memberSwitch & ~0x40u, true);
      switch_ = (switch_ & ~0x40u) | (memberSwitch & 0x40u);
    }
  }
  source->UnlockMembers();
  // In play the engine stopped above starts again here, off the audio
  // thread: a real-time block never starts one.
  if (result == 0) StartEngineInPlay();
  return result;
}

int CAudioEffect::GetEffectGroup() { return GetEffectGroupOfId(GetEffectId()); }

// ---------------------------------------------------------------------------
// Parameters

int CAudioEffect::AddParameter(int32_t id, const char* name, float minimum, float maximum, float def,
                               uint32_t flags) {
  if (IsCommonId(id)) return afx::kReservedParameterId;
  if (!(minimum <= maximum) || !(minimum <= def) || !(def <= maximum)) return afx::kBadDefinition;
  auto* p = new (std::nothrow) CAudioParameter(name, id, effectId_, minimum, maximum, def, flags);
  if (!p) return afx::kNoMemory;
  try {
    params_.push_back(p);
  } catch (...) {
    delete p;
    return afx::kNoMemory;
  }
  return 0;
}

int CAudioEffect::AddCommonParameter(int32_t id, uint32_t flags) {
  for (const CommonParameter& c : kCommonParameters) {
    if (c.id != id) continue;
    if (id > 16640) flags |= 0x1;
    auto* p = new (std::nothrow) CAudioParameter(c.name, id, effectId_, c.minimum, c.maximum, c.def, flags);
    if (!p) return afx::kNoMemory;
    try {
      params_.push_back(p);
    } catch (...) {
      delete p;
      return afx::kNoMemory;
    }
    RecomputeCommonBytes();
    return 0;
  }
  return afx::kBadDefinition;
}

static int AddBuffer(CMRList<CAudioParameterBuffer>*& list, CAudioParameterBuffer* b, CAudioEffect* e) {
  if (!b) return afx::kNoMemory;
  if (CAudioParameterBuffer* existing = e->GetParameterBuffer(b->GetId())) {
    existing->Release();
    delete b;
    return afx::kCreated;
  }
  if (!list) list = new (std::nothrow) CMRList<CAudioParameterBuffer>(true, true, true);
  if (!list) {
    delete b;
    return afx::kNoMemory;
  }
  const int before = list->GetCount();
  list->AddTail(b);
  if (list->GetCount() == before) {
    delete b;
    return afx::kNoMemory;
  }
  return 0;
}

int CAudioEffect::AddBufferParameter(int32_t id, const char* name, int32_t count, const float* defaultData,
                                     int32_t defaultCount, uint32_t flags) {
  return AddBuffer(buffers_,
                   new (std::nothrow) CAudioParameterFloatBuffer(name, id, effectId_, count, defaultData,
                                                                 defaultCount, flags),
                   this);
}

int CAudioEffect::AddStringParameter(int32_t id, const char* name, int32_t length, const void* defaultData,
                                     int32_t defaultLength, uint32_t flags) {
  return AddBuffer(buffers_,
                   new (std::nothrow) CAudioParameterByteBuffer(name, id, effectId_, length, defaultData,
                                                                defaultLength, flags),
                   this);
}

int32_t CAudioEffect::ParameterIdAt(int index) const {
  if (params_.empty()) return 0;
  if (index < 0 || index >= static_cast<int>(params_.size())) return -1;
  return params_[index]->GetId();
}

int CAudioEffect::FindParameterIndex(int32_t id) const {
  for (size_t i = 0; i < params_.size(); ++i)
    if (params_[i]->GetId() == id) return static_cast<int>(i);
  return -1;
}

CAudioParameter* CAudioEffect::ParameterAt(int index) const {
  if (index < 0 || index >= static_cast<int>(params_.size())) return nullptr;
  return params_[index];
}

int CAudioEffect::GetParameterCount(int, int) { return static_cast<int>(params_.size()); }

int32_t CAudioEffect::GetParameterId(int index) {
  CAudioParameter* p = ParameterAt(index);
  return p ? p->GetId() : -1;
}

const char* CAudioEffect::GetParameterName(int index, int, int) {
  if (params_.empty()) return nullptr;
  CAudioParameter* p = ParameterAt(index);
  return p ? p->GetName() : "";
}

const char* CAudioEffect::GetParameterNameById(int32_t id, int, int) {
  CAudioParameter* p = ParameterAt(FindParameterIndex(id));
  return p ? p->GetName() : "";
}

bool CAudioEffect::GetParameterRange(int index, float* minimum, float* maximum, float* def, int, int) {
  CAudioParameter* p = ParameterAt(index);
  if (!p) return false;
  p->GetRange(minimum, maximum, def);
  return true;
}

bool CAudioEffect::GetParameterRangeById(int32_t id, float* minimum, float* maximum, float* def, int, int) {
  return GetParameterRange(FindParameterIndex(id), minimum, maximum, def, 0, 0);
}

bool CAudioEffect::SetParameterRange(int index, float minimum, float maximum, float def) {
  CAudioParameter* p = ParameterAt(index);
  return p && p->SetRange(minimum, maximum, def);
}

bool CAudioEffect::SetParameterRangeById(int32_t id, float minimum, float maximum, float def) {
  return SetParameterRange(FindParameterIndex(id), minimum, maximum, def);
}

float CAudioEffect::GetParameterValue(int index, TAFXAutomationQuery* query, int, int) {
  CAudioParameter* p = ParameterAt(index);
  if (!p) return 0.0f;
  if (query) {
    query->laneId = p->GetAutomationIndex();
    if (query->laneId >= 0 && query->sourceKind >= 0 && FindEffectBySourceKind(query->sourceKind)) {
      p->GetRange(&query->minimum, &query->maximum, &query->def);
      return GetAutomationLaneValue(query);
    }
  }
  const float value = p->GetValue();
  const int32_t id = p->GetId();
  if ((postProcessing_ || prePeak_) && value > 0.0f && id >= 16642 && id <= 16647)
    p->SetValue(value * 0.25f, false);  // each read lets the meter fall back
  return value;
}

float CAudioEffect::GetParameterValueById(int32_t id, TAFXAutomationQuery* query, int, int) {
  return GetParameterValue(FindParameterIndex(id), query, 0, 0);
}

void CAudioEffect::SetParameterValue(int index, float value, bool notify, bool clamp, int, int) {
  // A NaN (a damaged preset or stored chain) passes every clamp and would
  // turn the filters' history, and so all later output, into NaN.
  if (params_.empty() || std::isnan(value)) return;
  CAudioParameter* p = ParameterAt(index);
  if (p && value != p->GetValue()) {
    const int32_t id = p->GetId();
    OnBeforeParameterChange(id, value);
    p->SetValue(value, clamp);
    if (notify && (IsOn() || (p->GetFlags() & 0x4))) {
      if (!IsCommonId(id))
        OnParametersChanged(id);
      else
        RecomputeCommonBytes();
    } else if (IsCommonId(id)) {
      RecomputeCommonBytes();
    }
    // A setting that turns the effect audible in play gets its engine
    // here, off the audio thread.
    StartEngineInPlay();
  }
  ClearFlags(EFFECT_DEFAULT);
  SetFlags(EFFECT_PARAMS_CHANGED);
}

void CAudioEffect::SetParameterValueById(int32_t id, float value, bool notify, bool clamp, int, int) {
  const int index = FindParameterIndex(id);
  if (index < 0) {
    if (!params_.empty()) {
      ClearFlags(EFFECT_DEFAULT);
      SetFlags(EFFECT_PARAMS_CHANGED);
    }
    return;
  }
  SetParameterValue(index, value, notify, clamp);
}

void CAudioEffect::RecomputeCommonBytes() {
  auto valueOf = [this](int32_t id, float* v) {
    CAudioParameter* p = ParameterAt(FindParameterIndex(id));
    if (p) *v = p->GetValue();
    return p != nullptr;
  };
  float v = 0;
  bool post = false;
  if (valueOf(16385, &v) && v != 1.0f) post = true;
  if (valueOf(16386, &v) && v == 1.0f) post = true;
  for (int32_t id = 16642; id <= 16645 && !post; ++id)
    if (valueOf(id, &v) && v >= 0.0f) post = true;
  postProcessing_ = post;
  bool pre = false;
  if (valueOf(16646, &v) && v >= 0.0f) pre = true;
  else if (valueOf(16647, &v) && v >= 0.0f) pre = true;
  prePeak_ = pre;
}

int32_t CAudioEffect::GetAutomationIndexById(int32_t id) {
  CAudioParameter* p = ParameterAt(FindParameterIndex(id));
  return p ? p->GetAutomationIndex() : 0;
}

void CAudioEffect::SetAutomationIndexById(int32_t id, int32_t index) {
  if (CAudioParameter* p = ParameterAt(FindParameterIndex(id))) p->SetAutomationIndex(index);
}

// --- buffer parameters ---

CAudioParameterBuffer* CAudioEffect::GetParameterBuffer(int32_t id) {
  if (!buffers_) return nullptr;
  // Saving the walk position would allocate its stack entry; a find needs none.
  CAudioParameterBuffer* found = buffers_->Find([id](CAudioParameterBuffer* b) { return b->GetId() == id; });
  if (found) found->AddUse();
  return found;
}

CAudioParameterBuffer* CAudioEffect::BeginBufferIteration() {
  if (!buffers_) return nullptr;
  buffers_->PushPosition();
  return buffers_->GetFirst();
}

CAudioParameterBuffer* CAudioEffect::NextBuffer() { return buffers_ ? buffers_->GetNext() : nullptr; }

void CAudioEffect::EndBufferIteration() {
  if (buffers_) buffers_->PopPosition();
}

int32_t CAudioEffect::SetStringParameter(const char* text, int32_t id, uint32_t) {
  CAudioParameterBuffer* b = GetParameterBuffer(id);
  if (!b) return 0;
  int32_t n = 0;
  if (text) {
    const size_t len = std::strlen(text) + 1;
    if (len <= static_cast<size_t>(std::numeric_limits<int32_t>::max()))
      n = b->Write(text, static_cast<int32_t>(len), 0, 1, static_cast<int32_t>(len) > b->Size(), false);
  }
  b->Release();
  return n;
}

int32_t CAudioEffect::ReadBufferParameter(void* destination, int32_t id, int32_t length) {
  CAudioParameterBuffer* b = GetParameterBuffer(id);
  if (!b) return 0;
  const int32_t n = b->Read(destination, length, 0, 1);
  b->Release();
  return n;
}

int32_t CAudioEffect::GetBufferParameterSize(int32_t id) {
  CAudioParameterBuffer* b = GetParameterBuffer(id);
  if (!b) return -1;
  const int32_t n = b->Size();
  b->Release();
  return n;
}

int32_t CAudioEffect::GrowBufferParameter(int32_t id, int32_t bytes) {
  CAudioParameterBuffer* b = GetParameterBuffer(id);
  if (!b) return -1;
  const int32_t n = b->Grow(bytes);
  b->Release();
  return n;
}

bool CAudioEffect::BufferHasSignal(int32_t id) {
  CAudioParameterBuffer* b = GetParameterBuffer(id);
  if (!b) return false;
  const bool s = b->HasSignal();
  b->Release();
  return s;
}

void* CAudioEffect::GetBufferData(int32_t id, int32_t count, int32_t* outCount) {
  CAudioParameterBuffer* b = GetParameterBuffer(id);
  if (outCount) *outCount = 0;
  if (!b) return nullptr;
  uint8_t* data = b->GetData(count);
  if (outCount && data) *outCount = b->Size() / std::max(1, b->ElementSize());
  b->Release();
  return data;
}

float CAudioEffect::GetBufferValue(int32_t id) {
  CAudioParameterBuffer* b = GetParameterBuffer(id);
  float v = 0.0f;
  if (b && b->GetKind() == 8 && b->Size() == 8 && b->Data()) std::memcpy(&v, b->Data(), 4);
  if (b) b->Release();
  return v;
}

void CAudioEffect::SetBufferValue(int32_t id, float value) {
  CAudioParameterBuffer* b = GetParameterBuffer(id);
  if (b && b->GetKind() == 8 && b->Size() == 8 && b->Data()) std::memcpy(b->Data(), &value, 4);
  if (b) b->Release();
}

// --- engine notification ---

int CAudioEffect::RunEngineUpdate(uint32_t bits, uint32_t flags, uint32_t mode) {
  if (CreateEngineInterface() < 0) return afx::kWrongState;
  bool guarded = false;
  if ((mode & 0x2) && !HasCapability(0x200000)) {
    if (mode & 0x8) return 0;  // the guard is held by this very call
    // The guard is taken at a moment no block runs, so that the blocks that
    // come while this thread waits for the running one play on with the
    // state they have rather than pass their input on untouched: only
    // while the update itself runs do they find the effect busy. A stream
    // that leaves no such moment (an offline run, block after block) gets
    // the guard after a while the old way: held at once, the block inside
    // waited for, the ones that come meanwhile passed on.
    int tries = 0;
    for (int32_t idle = 0; !processNesting_.compare_exchange_weak(idle, 1); idle = 0) {
      if (++tries >= 200) {
        processNesting_.fetch_add(1);
        break;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    tries = 0;
    while (processNesting_.load() > 1 && tries < 999) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      ++tries;
    }
    if (processNesting_.load() > 1) {
      processNesting_.fetch_sub(1);
      return 0;  // timed out: skipped
    }
    SetFlags(EFFECT_ENGINE_BUSY);
    mode |= 0x8;
    guarded = true;
  }
  // Frames before and after, measured the same way: only a latency the
  // update really changed restarts the engine.
  const int32_t latencyBefore = latencyFrames_;
  mode &= ~0xF000u;
  const int result = UpdateEngine(bits, flags, &mode);
  if ((switch_ & 0x200) && !HasFlag(EFFECT_RESTART_PENDING) && latencyBefore != -4) {
    const int32_t latencyNow = UpdateLatency(true);  // the update guard makes the effect look inactive
    if (latencyNow != -4 && latencyNow != latencyBefore) SetFlags(EFFECT_RESTART_PENDING);
  }
  if (guarded) {
    ClearFlags(EFFECT_ENGINE_BUSY);
    processNesting_.fetch_sub(1);
  }
  return result;
}

void CAudioEffect::QueueChanges(uint32_t bits, uint32_t flags, int* result) {
  std::lock_guard<std::mutex> g(changeLock_);
  pendingBits_ |= bits;
  pendingFlags_ |= flags;
  if (result) *result = (bits | flags) ? afx::kQueued : 0;
}

int CAudioEffect::ApplyParameterChanges(uint32_t flags) {
  if (flags == 0) return afx::kBadDefinition;
  if (GetEffectClass() == AFX_CLASS_FACADE) {
    CAudioEffect* compound = GetCompoundChain();
    if (!compound) return 0;
    ++compound->refCount_;
    const int r = compound->ApplyParameterChanges(flags);
    compound->Release();
    return r;
  }
  const int r = RunEngineUpdate(0, flags, 0x2);
  if (r < 0) return r;
  if (r != afx::kQueued) QueueChanges(0, flags, nullptr);
  if (!HasFlag(EFFECT_LOCAL_PLAYING)) return FlushParameterChanges();
  return r;
}

int CAudioEffect::ApplyParameterChangeBits(uint32_t bits) {
  if (bits == 0) return afx::kBadDefinition;
  if (!HasFlag(EFFECT_ENGINE_CREATED)) return 0;
  const int r = RunEngineUpdate(bits, 0, 0x2);
  if (r < 0) return r;
  if (r != afx::kQueued) QueueChanges(bits, 0, nullptr);
  if (!HasFlag(EFFECT_LOCAL_PLAYING)) return FlushParameterChanges();
  return r;
}

int CAudioEffect::FlushParameterChanges() {
  uint32_t bits, flags;
  {
    std::lock_guard<std::mutex> g(changeLock_);
    bits = pendingBits_;
    flags = pendingFlags_;
    pendingBits_ = pendingFlags_ = 0;
  }
  if (!bits && !flags) return 0;
  const int r = CommitParameterChanges(bits, flags);
  if (r < 0) {
    QueueChanges(bits, flags, nullptr);
  } else if (r == afx::kRewindFifo && fifo_) {
    fifo_->Rewind();
  }
  return r;
}

void CAudioEffect::GetPendingChanges(uint32_t* bits, uint32_t* flags) {
  std::lock_guard<std::mutex> g(changeLock_);
  if (bits) *bits = pendingBits_;
  if (flags) *flags = pendingFlags_;
}

// --- settings ---

void CAudioEffect::ResetParameterValues() {
  for (CAudioParameter* p : params_) p->ResetToDefault();
  RecomputeCommonBytes();
}

void CAudioEffect::ResetParameterBuffers() {
  for (CAudioParameterBuffer* b = BeginBufferIteration(); b; b = NextBuffer()) b->ResetToDefault();
  EndBufferIteration();
}

void CAudioEffect::Reset() {
  ResetParameterValues();
  ResetParameterBuffers();
  OnReset();
  if (IsOn()) OnParametersChanged(-1);
  SetFlags(EFFECT_WAS_RESETED);
  ClearFlags(EFFECT_PARAMS_CHANGED);
}

void CAudioEffect::FreeSavedParameters() {
  delete[] savedSettings_;
  savedSettings_ = nullptr;
  savedLength_ = 0;
}

namespace {
constexpr double kTwo31 = 2147483648.0;
// "EXVL": the block of exact values behind the extra data.
constexpr int32_t kExactValuesTag = 0x4C565845;

// A value as a fraction of its range times 2^31, clamped to the range; the
// maximum itself does not fit a signed word and is stored as the bit
// pattern 0x80000000, read back as 2^31.
int32_t RangeWord(float value, float lo, float hi) {
  if (!(hi > lo)) return 0;
  const double v = std::clamp(static_cast<double>(value), static_cast<double>(lo), static_cast<double>(hi));
  const double f = std::round((v - lo) / (static_cast<double>(hi) - lo) * kTwo31);
  return static_cast<int32_t>(static_cast<uint32_t>(std::min(f, kTwo31)));
}
float RangeValue(int32_t word, float lo, float hi) {
  const double stored = std::min(static_cast<double>(static_cast<uint32_t>(word)), kTwo31);
  return static_cast<float>(lo + (static_cast<double>(hi) - lo) * stored / kTwo31);
}
float WordBitsToFloat(int32_t word) {
  float f;
  std::memcpy(&f, &word, sizeof f);
  return f;
}
int32_t FloatToWordBits(float f) {
  int32_t w;
  std::memcpy(&w, &f, sizeof w);
  return w;
}
}  // namespace

// The pairs hold the parameters whose ids are 0 .. n-1, each as a fraction
// of its range. What they cannot give back as it was (a parameter whose id
// lies beyond n - 1, a value the fraction does not reproduce to the bit)
// follows the extra data as id and exact value, so that every parameter
// survives a save and load; a reader that knows only the pairs and the
// extra data reads past it.
const int32_t* CAudioEffect::SaveParametersToBuffer(int32_t* length) {
  int32_t extraLength = 0;
  const void* extra = GetExtraData(&extraLength, 0);
  if (!extra || extraLength < 0) extraLength = 0;
  const int n = static_cast<int>(params_.size());
  std::vector<std::pair<int32_t, float>> exact;
  for (CAudioParameter* p : params_) {
    if (p == nullptr || !p->IsStored() || !std::isfinite(p->GetValue())) continue;
    const int32_t id = p->GetId();
    float lo, hi;
    p->GetRange(&lo, &hi, nullptr);
    // The form keeps values inside their ranges, the exact ones too.
    const float value = hi > lo ? std::clamp(p->GetValue(), lo, hi) : lo;
    const bool paired = id >= 0 && id < n;
    if (paired && RangeValue(RangeWord(value, lo, hi), lo, hi) == value) continue;
    exact.emplace_back(id, value);
  }
  int64_t total = 2LL * n + 5;
  if (extraLength > 0 || !exact.empty()) total += 1 + (extraLength + 3) / 4;
  if (!exact.empty()) total += 2 + 2LL * static_cast<int64_t>(exact.size());
  if (total > std::numeric_limits<int32_t>::max() / 4) {
    if (length) *length = 0;
    return nullptr;
  }
  auto* words = new (std::nothrow) int32_t[static_cast<size_t>(total)]();
  if (!words) {
    if (length) *length = 0;
    return nullptr;
  }
  words[0] = static_cast<int32_t>(total);
  words[1] = GetEffectId();
  words[2] = static_cast<int32_t>(switch_);
  words[3] = n;
  words[4] = 2 * n;
  for (int i = 0; i < n; ++i) {
    words[5 + 2 * i] = i;
    CAudioParameter* p = ParameterAt(FindParameterIndex(i));
    int32_t stored = 0;
    if (p) {
      float lo, hi;
      p->GetRange(&lo, &hi, nullptr);
      stored = RangeWord(p->GetValue(), lo, hi);
    }
    words[6 + 2 * i] = stored;
  }
  int64_t at = 5 + 2LL * n;
  if (extraLength > 0 || !exact.empty()) {
    words[at] = extraLength;
    if (extraLength > 0) std::memcpy(words + at + 1, extra, static_cast<size_t>(extraLength));
    at += 1 + (extraLength + 3) / 4;
  }
  if (!exact.empty()) {
    words[at++] = kExactValuesTag;
    words[at++] = static_cast<int32_t>(exact.size());
    for (const auto& [id, value] : exact) {
      words[at++] = id;
      words[at++] = FloatToWordBits(value);
    }
  }
  FreeSavedParameters();
  savedSettings_ = words;
  savedLength_ = static_cast<int32_t>(total);
  if (length) *length = savedLength_;
  return savedSettings_;
}

int CAudioEffect::LoadParametersFromBuffer(const int32_t* words, int32_t availableWords) {
  if (!words) return afx::kBadArgument;
  const int32_t total = words[0];
  if (total < 5) return afx::kNoMemory;
  // Never read past what the caller has, nor past what the array says it holds.
  const int64_t limit = availableWords >= 0 ? std::min<int64_t>(availableWords, total) : total;
  if (limit < 5) return afx::kNoMemory;
  const int32_t n = words[3];
  int64_t next = 5;
  bool own = false;
  if (n >= 0 && n == GetParameterCount() && words[1] == GetEffectId() && 5 + 2LL * n <= limit) {
    own = true;
    SetSwitchFlags(static_cast<uint32_t>(words[2]), true);
    for (int i = 0; i < n; ++i) {
      if (words[5 + 2 * i] != i) return afx::kNoMemory;
      // Pair i holds the parameter whose id is i; ids need not follow the
      // declaration order, so the value goes back to that same parameter.
      const int index = FindParameterIndex(i);
      CAudioParameter* p = ParameterAt(index);
      if (!p) continue;
      float lo, hi;
      p->GetRange(&lo, &hi, nullptr);
      SetParameterValue(index, RangeValue(words[6 + 2 * i], lo, hi), true, false);
    }
    next = 5 + 2LL * n;
  } else if (n >= 0 && 5 + 2LL * n <= limit) {
    next = 5 + 2LL * n;  // skip the pairs of another effect; its extra data follows them
  }
  if (next >= limit) return 0;
  const int32_t extraLength = words[next];
  const int64_t room = (limit - next - 1) * 4;
  if (extraLength < 0 || extraLength > room) return 0;
  const int64_t exactAt = next + 1 + (extraLength + 3) / 4;
  if (own && exactAt + 2 <= limit && words[exactAt] == kExactValuesTag) {
    const int64_t count = words[exactAt + 1];
    if (count >= 0 && exactAt + 2 + 2 * count <= limit) {
      for (int64_t k = 0; k < count; ++k) {
        const int index = FindParameterIndex(words[exactAt + 2 + 2 * k]);
        const float value = WordBitsToFloat(words[exactAt + 3 + 2 * k]);
        // Saved inside its range; a damaged word keeps it there too.
        if (index >= 0 && std::isfinite(value)) SetParameterValue(index, value, true, true);
      }
    }
  }
  if (extraLength > 0) return SetExtraData(words + next + 1, extraLength);
  return 0;
}

// --- presets (the rest is in audio_effect_presets.cpp) ---

void CAudioEffect::DeletePreset(AudioEffectPreset* p) { delete p; }

// ---------------------------------------------------------------------------
// Names and groups

const char* GetAudioEffectName(AudioEffectId id) {
  switch (id) {
    case 0: return "Audio Effect";
    case 1: return "Audio Effect Chain";
    case 3: return "no effect";
    case 15: return "short to float converter";
    case 17: return "mono to stereo converter";
    case 22: return "Reverb";
    case 24: return "reverb";
    case 25: return "medium";
    case 26: return "long";
    case 27: return "short";
    case 28: return "huge";
    case 29: return "dark";
    case 30: return "Metallic";
    case 41: return "Echo/Delay Effect";
    case 42: return "Echo with Feedback";
    case 43: return "Robotize";
    case 44: return "Medium";
    case 45: return "Long";
    case 46: return "no echo";
    case 47: return "1/8 delay";
    case 48: return "1/4 delay";
    case 49: return "1/2 delay";
    case 50: return "normal";
    case 51: return "metallic";
    case 52: return "One Delay";
    case 53: return "one delay";
    case 54: return "MultiTap";
    case 55: return "multi tap";
    case 81: return "Compressor";
    case 82: return "AnalogCompressor";
    case 83: return "Synchrones Gate";
    case 84: return "no compressor";
    case 85: return "normal";
    case 86: return "hard";
    case 87: return "soft";
    case 88: return "leveler";
    case 89: return "Expander";
    case 90: return "Limiter";
    case 91: return "Limiter100";
    case 92: return "limiter max";
    case 93: return "limiter";
    case 94: return "Gate";
    case 95: return "gate";
    case 101: return "Graph EQ";
    case 102: return "Param EQ";
    case 121: return "parametric EQ";
    case 122: return "filter none";
    case 123: return "filter wah";
    case 124: return "low cut";
    case 125: return "high cut";
    case 126: return "mid boost";
    case 127: return "high boost";
    case 141: case 148: return "tempo-pitch";
    case 149: return "resample";
    case 150: return "Tempo-Pitch/Resample effect";
    case 171: return "Stereo Enhancer";
    case 172: return "Karaoke";
    case 193: return "Declipper";
    case 200: case 350: case 360: return "Denoiser";
    case 201: case 351: case 361: return "Dehisser";
    case 202: case 352: case 362: return "FFT Filter";
    case 203: case 353: case 363: return "Denoiser/Dehisser/FFT Filter";
    case 235: return "MB Stereo Enhancer";
    case 237: case 400: return "Advanced Dynamics";
    case 238: return "MB Advanced Dynamics";
    case 239: return "Brilliance Enhancer";
    case 243: return "SpectrInt";
    default: return "unknown Effect ID";
  }
}

bool EffectIdMatchesGroup(AudioEffectId actual, AudioEffectId wanted) {
  auto in = [actual](int lo, int hi) { return actual >= lo && actual <= hi; };
  switch (wanted) {
    case 0: return true;
    case 4: return false;
    case 20: return in(22, 58);
    case 21: return in(22, 38);
    case 40: return in(40, 58);
    case 60: return in(60, 78);
    case 80: return in(81, 98);
    case 100: return in(101, 118);
    case 120: return in(120, 138);
    case 140: return in(140, 169);
    case 170: return in(171, 188) || actual == 235;
    case 211: return in(212, 219);
    case 221: return in(222, 229);
    default: return actual == wanted;
  }
}

int GetEffectGroupOfId(AudioEffectId id) {
  auto in = [id](int lo, int hi) { return id >= lo && id <= hi; };
  if (in(22, 38) || in(41, 58) || id == 237 || id == 400) return 5;
  if (in(61, 78) || in(81, 98) || in(101, 118) || in(121, 138) || in(171, 188)) return 3;
  if (id == 203 || id == 353 || id == 363) return 10;
  if (id == 210) return 4;
  if (id == 239) return 15;
  return 0;
}
