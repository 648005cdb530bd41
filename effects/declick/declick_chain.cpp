#include "effects/declick/declick_chain.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "effects/framework/effect_memory.h"
#include "platform/declick/dscr.h"

namespace {

constexpr int32_t kBlock = kDscrBlockBytes;
constexpr int32_t kLatency = kDscrLatencyBytes;

// kReleasing: a release owns the slot while it flushes and frees it.
enum SlotState { kFree = 0, kReady = 1, kBusy = 2, kReleasing = 3 };

struct Slot {
  // Written under the table's lock while the slot is not busy; read by the
  // audio thread without it.
  std::atomic<CDeclickDecrackBase*> owner{nullptr};
  // Changed under the table's lock, except the audio thread's ready to busy
  // and back, which are atomic steps of their own (see ProcessDscr).
  std::atomic<int> state{kFree};
  // Made when the slot is taken (not on the audio thread), freed on release.
  uint8_t* buffer = nullptr;
  // The next block primes the instance: its output carries the delay.
  bool primed = false;
  int32_t readPosition = 0;
  int32_t pending = 0;
};

// The library runs three instances at most; owners beyond that wait in
// order. The table is shared by every thread that starts, stops or runs a
// declicker, so it has a lock of its own for taking and giving up slots;
// a block finds and claims its slot without it.
struct DscrInstanceTable {
  std::mutex lock;
  std::condition_variable idle;  // a slot left the busy state
  std::atomic<int> waiting{0};   // threads waiting on `idle`
  Slot slots[kDscrInstances];
  std::vector<CDeclickDecrackBase*> queue;
  int active = 0;
};

DscrInstanceTable& Table() {
  static DscrInstanceTable table;
  return table;
}

int FindSlot(const DscrInstanceTable& t, const CDeclickDecrackBase* owner) {
  for (int i = 0; i < kDscrInstances; ++i)
    if (t.slots[i].owner.load() == owner && t.slots[i].state.load() != kFree) return i;
  return -1;
}

int AcquireLocked(DscrInstanceTable& t, CDeclickDecrackBase* owner) {
  for (int i = 0; i < kDscrInstances; ++i) {
    Slot& s = t.slots[i];
    if (s.state != kFree) continue;
    // The block buffer is made here, so that no block allocates.
    if (!s.buffer) s.buffer = static_cast<uint8_t*>(AllocEffectMemory(kBlock));
    if (!s.buffer) return afx::kNoMemory;
    if (t.active <= 0 && InitDscr() != 0) return afx::kNoMemory;
    s.primed = false;
    s.readPosition = s.pending = 0;
    s.owner = owner;
    s.state = kReady;
    ++t.active;
    return 0;
  }
  try {
    t.queue.push_back(owner);
  } catch (...) {
    return afx::kNoMemory;
  }
  return 0;
}

}  // namespace

int AcquireDscrInstance(CDeclickDecrackBase* owner) {
  DscrInstanceTable& t = Table();
  std::lock_guard<std::mutex> guard(t.lock);
  return AcquireLocked(t, owner);
}

int ReleaseDscrInstance(CDeclickDecrackBase* owner) {
  DscrInstanceTable& t = Table();
  std::unique_lock<std::mutex> guard(t.lock);
  int result;
  int slot = FindSlot(t, owner);
  // Claims the slot from the audio thread: a block of this owner that is
  // being computed on another thread keeps it busy, and its buffer must not
  // go away under it.
  auto claim = [&] {
    int ready = kReady;
    return slot >= 0 && t.slots[slot].state.compare_exchange_strong(ready, kReleasing);
  };
  bool claimed = claim();
  if (!claimed && slot >= 0 && t.slots[slot].state == kBusy) {
    ++t.waiting;
    t.idle.wait_for(guard, std::chrono::seconds(2), [&] { return t.slots[slot].state != kBusy; });
    --t.waiting;
    slot = FindSlot(t, owner);
    claimed = claim();
  }
  if (claimed) {
    Slot& s = t.slots[slot];
    result = 0;
    if (s.buffer) {
      std::memset(s.buffer, 0, kBlock);
      if (DoDscr(reinterpret_cast<float*>(s.buffer), 0.0f, 0, slot) != 0) result = afx::kNoMemory;
      FreeEffectMemory(s.buffer, kBlock);
      s.buffer = nullptr;
      s.readPosition = s.pending = 0;
      s.primed = false;
    }
    s.owner = nullptr;
    s.state = kFree;
    --t.active;
    if (!t.queue.empty() && t.queue.front()) {
      CDeclickDecrackBase* next = t.queue.front();
      if (AcquireLocked(t, next) == 0) {
        // AcquireLocked found the freed slot, so `next` did not queue again.
        t.queue.erase(t.queue.begin());
      }
    }
  } else if (slot >= 0) {
    result = afx::kNoMemory;  // still busy
  } else {
    auto it = std::find(t.queue.begin(), t.queue.end(), owner);
    if (it != t.queue.end()) {
      t.queue.erase(it);
      result = 0;
    } else {
      result = afx::kNoMember;
    }
  }
  if (t.active <= 0) {
    t.active = 0;
    ExitDscr();
    if (t.queue.empty()) std::vector<CDeclickDecrackBase*>().swap(t.queue);
  }
  return result;
}

int GetDscrSlot(const CDeclickDecrackBase* owner) {
  DscrInstanceTable& t = Table();
  std::lock_guard<std::mutex> guard(t.lock);
  return FindSlot(t, owner);
}

void ShutdownDscrInstanceTable() {
  DscrInstanceTable& t = Table();
  std::lock_guard<std::mutex> guard(t.lock);
  for (Slot& s : t.slots) {
    FreeEffectMemory(s.buffer, s.buffer ? kBlock : 0);
    s.owner = nullptr;
    s.state = kFree;
    s.buffer = nullptr;
    s.primed = false;
    s.readPosition = s.pending = 0;
  }
  std::vector<CDeclickDecrackBase*>().swap(t.queue);
  t.active = 0;
}

int ProcessDscr(CDeclickDecrackBase* owner, uint8_t* out, int32_t length, float amount, int level) {
  return ProcessDscrTuned(owner, out, length, amount, static_cast<float>(level), kDscrDefaultSensitivity);
}

namespace {

// The slot of a block: found and claimed without the table's lock (ready to
// busy is one atomic step, and a release claims a ready slot the same way,
// so only one of them gets it). Its answer is the slot (0..2), or what the
// block answers: kOwnerBusy while another block of the owner runs (the block
// then answers 0 and writes nothing), -7 without a slot.
constexpr int kOwnerBusy = -1000;
int ClaimSlot(DscrInstanceTable& t, CDeclickDecrackBase* owner) {
  const int slotIndex = FindSlot(t, owner);
  if (slotIndex < 0) return afx::kNoMember;
  Slot& s = t.slots[slotIndex];
  int ready = kReady;
  if (!s.state.compare_exchange_strong(ready, kBusy)) return ready == kBusy ? kOwnerBusy : afx::kNoMember;
  if (s.owner.load() != owner) {
    // Given up and handed to another owner between the look and the claim.
    s.state.store(kReady);
    return afx::kNoMember;
  }
  return slotIndex;
}

// Hands the slot back. The end of the block is a store. A release that
// waits raises `waiting` and then reads the state, both under the lock;
// this side stores the state and then reads `waiting` (all sequentially
// consistent), so at least one sees the other. The lock is taken before
// waking, so the release is either still before its check or already
// waiting: only then does a block touch the lock.
int FinishSlot(DscrInstanceTable& t, Slot& s, int result) {
  s.state.store(kReady);
  if (t.waiting.load() > 0) {
    { std::lock_guard<std::mutex> guard(t.lock); }
    t.idle.notify_all();
  }
  return result;
}

// What the click markers ask of a block of the chain: the amount, and
// whether markers were found (the meter stays up for the rest of the call).
struct MarkerCheck {
  CDeclickDecrackChain* chain = nullptr;
  int32_t rate = 44100, bytesPerFrame = 8;
  int64_t streamFrames = 0;
  bool found = false;

  explicit MarkerCheck(CDeclickDecrackBase* owner) {
    CDeclickDecrackChain* c = owner->AsDeclickChain();
    if (!c || !c->UsesClickMarkers()) return;
    chain = c;
    int32_t format = 0, r = 0;
    chain->GetProperty(4, &format);
    chain->GetProperty(1, &r);
    rate = r > 0 ? r : 44100;
    bytesPerFrame = ((format & 1) ? 4 : 2) * ((format & 2) ? 2 : 1);
    streamFrames = chain->GetFillStart() + chain->GetProcessedBytes() / bytesPerFrame;
  }
  float AmountFor(float amount, int32_t writtenBytes) {
    if (!chain) return amount;
    const double half = rate * 0.5;
    TAFXAutomationQuery q;
    q.position = streamFrames + writtenBytes / bytesPerFrame - 256 - static_cast<int64_t>(std::max(half, 0.0));
    q.length = static_cast<int32_t>(std::trunc(std::trunc(half + 1792) + half));
    q.laneId = 0;
    q.kind = 1;
    q.sourceKind = 0;
    float result = amount;
    if (chain->GetAutomatedValue(&q) > 0.0f) {
      found = true;
      result = 1.0f;
    }
    chain->SetParameterValueById(16648, found ? 1.0f : 0.0f, true, true);
    return result;
  }
};

void ClampBlock(uint8_t* block) {
  auto* samples = reinterpret_cast<float*>(block);
  for (int32_t i = 0; i < kBlock / 4; ++i) samples[i] = std::clamp(samples[i], -1.0f, 1.0f);
}

}  // namespace

int ProcessDscrTuned(CDeclickDecrackBase* owner, uint8_t* out, int32_t length, float amount, float level,
                     float sensitivity) {
  if (!out || !owner || length < 8) return afx::kBadArgument;
  DscrInstanceTable& t = Table();
  const int slotIndex = ClaimSlot(t, owner);
  if (slotIndex < 0) return slotIndex == kOwnerBusy ? 0 : slotIndex;
  Slot& s = t.slots[slotIndex];
  auto finish = [&](int result) { return FinishSlot(t, s, result); };

  if (!s.buffer) return finish(afx::kNoMemory);
  bool priming = false;
  if (!s.primed) {
    s.readPosition = s.pending = 0;
    priming = true;
  }

  // Click markers strengthen the declicker around them.
  MarkerCheck markers(owner);

  int32_t written = 0;
  if (s.pending > 0) {
    const int32_t n = std::min({s.pending, length, kBlock - s.readPosition});
    std::memcpy(out, s.buffer + s.readPosition, static_cast<size_t>(n));
    s.readPosition += n;
    s.pending -= n;
    written += n;
  }
  int result = 0;
  while (written < length && result == 0) {
    uint8_t* in = owner->GetInputBlock(kBlock, 0);
    if (!in) {
      result = afx::kNoMemory;
      break;
    }
    const int32_t space = length - written;
    const bool inSlot = priming || space < kBlock;
    uint8_t* block = inSlot ? s.buffer : out + written;
    if (block != in) std::memmove(block, in, kBlock);
    const float blockAmount = markers.AmountFor(amount, written);
    ClampBlock(block);
    if (DoDscrTuned(reinterpret_cast<float*>(block), blockAmount, level, sensitivity, slotIndex) != 0) {
      result = afx::kNoMemory;
      break;
    }
    if (priming) {
      // The first block carries the library's delay in front.
      const int32_t n = std::min(space, kBlock - kLatency);
      std::memcpy(out + written, block + kLatency, static_cast<size_t>(n));
      written += n;
      s.readPosition = kLatency + n;
      s.pending = kBlock - kLatency - n;
      priming = false;
      s.primed = true;
    } else if (!inSlot) {
      written += kBlock;
    } else {
      const int32_t n = std::min(space, kBlock);
      std::memcpy(out + written, block, static_cast<size_t>(n));
      written += n;
      s.readPosition = n;
      s.pending = kBlock - n;
    }
  }
  // When no block got through the library, the next call primes again, or
  // its output would carry the library's delay in front and lag the input.
  return finish(result);
}

// ---------------------------------------------------------------------------
// Latency

namespace {

// Blocks are read ahead of the output by up to one block and the library's
// delay. A playing chain holds that much input before it hands the first
// block on, and so the output is late by it; a chain that fills from its
// source reads ahead itself.
int AnswerLatency(void* query) {
  if (auto* q = static_cast<TAFXLatencyQuery*>(query)) {
    q->latency = kDscrReadAheadFrames;
    q->outputLatency = kDscrReadAheadFrames;
  }
  return kDscrReadAheadFrames;
}

}  // namespace

int CDeclickDecrackChain::GetLatency(void* query) { return AnswerLatency(query); }
int CEasyAlgoDscr::GetLatency(void* query) { return AnswerLatency(query); }

// ---------------------------------------------------------------------------
// Facades

CVirtualDeclicker::CVirtualDeclicker(const TAFXStreamInfo* stream) : CVirtualAudioEffect(0x3, stream) {
  SetEffectIdField(212);
  AddParameter(0, "declick", 0.0f, 1.0f, 0.0f, 0);
  AddParameter(1, "FlagUseMarkers", 0.0f, 1.0f, 0.0f, 0);
  AddParameter(2, "Sensitivity", 0.0f, 100.0f, 30.0f, 1);
  const float none = 0.0f, low = 0.3f, medium = 0.7f, strong = 1.0f;
  AddPresetValues("None", &none, 1);
  AddPresetValues("Low", &low, 1);
  AddPresetValues("Medium", &medium, 1);
  AddPresetValues("Strong", &strong, 1);
}

bool CVirtualDeclicker::HasAudibleSetting(int) {
  return GetParameterValueById(0) > 0.0f || GetParameterValueById(1) > 0.0f;
}

CVirtualDecrackler::CVirtualDecrackler(const TAFXStreamInfo* stream) : CVirtualAudioEffect(0x3, stream) {
  SetEffectIdField(222);
  AddParameter(0, "decrack", 0.0f, 4.0f, 0.0f, 0);
  const float none = 0.0f, low = 2.0f, medium = 3.0f, strong = 4.0f;
  AddPresetValues("None", &none, 1);
  AddPresetValues("Low", &low, 1);
  AddPresetValues("Medium", &medium, 1);
  AddPresetValues("Strong", &strong, 1);
}

bool CVirtualDecrackler::HasAudibleSetting(int) { return GetParameterValueById(0) > 0.0f; }

// ---------------------------------------------------------------------------
// The chain

CDeclickDecrackChain::CDeclickDecrackChain(const TAFXStreamInfo* stream) : CCompoundEffChain(210, 0, 0x13, stream) {
  auto* declicker = new (std::nothrow) CVirtualDeclicker(stream);
  if (declicker) {
    declicker->SetCompoundChain(this);
    InsertEffect(declicker, nullptr, true, nullptr);
  }
  auto* decrackler = new (std::nothrow) CVirtualDecrackler(stream);
  if (decrackler) {
    decrackler->SetCompoundChain(this);
    InsertEffect(decrackler, nullptr, true, nullptr);
  }
  AddCommonParameter(16386, 0x1);
  AddCommonParameter(16642, 0x1);
  AddCommonParameter(16643, 0x1);
  AddCommonParameter(16648, 0x1);
  CCompoundEffChain::Reset();
}

uint8_t* CDeclickDecrackChain::GetInputBlock(int32_t bytes, uint32_t) {
  return CAudioEffect::GetInputBlock(bytes, false, nullptr);
}

int CDeclickDecrackChain::OnLocalPlayStart() {
  int32_t format = 0;
  GetProperty(5, &format);
  const int r = (format & 1) ? AcquireDscrInstance(this) : afx::kNoMemory;
  SetParameterValueById(16648, 0.0f, true, true);
  return r;
}

int CDeclickDecrackChain::OnLocalPlayStop() { return ReleaseDscrInstance(this); }

bool CDeclickDecrackChain::IsActive() {
  CAudioEffect* d = Declicker();
  CAudioEffect* c = Decrackler();
  return (d && d->IsOn(1)) || (c && c->IsOn(1));
}

bool CDeclickDecrackChain::UsesClickMarkers() {
  CAudioEffect* d = Declicker();
  return d && d->IsOn(1) && d->GetParameterValueById(1) > 0.5f;
}

void CDeclickDecrackChain::BeforeFill() { EnableSourceAutomation(0, 1, 0, UsesClickMarkers()); }

int CDeclickDecrackChain::DoProcess(uint8_t* buffer, int32_t bytes, void*, EffectWorkBufferSet*) {
  if (!buffer || bytes < 4) return afx::kBadArgument;
  float amount = 0.0f, level = 0.0f, sensitivity = kDscrDefaultSensitivity;
  if (!IsBypassed(1)) {
    CAudioEffect* d = Declicker();
    CAudioEffect* c = Decrackler();
    if (d && d->IsOn(1)) {
      amount = d->GetParameterValueById(0);
      sensitivity = d->GetParameterValueById(2);
    }
    // The level acts as set: 2.9 lies near level 3, not at level 2.
    if (c && c->IsOn(1)) level = c->GetParameterValueById(0);
  }
  return ProcessDscrTuned(this, buffer, bytes, amount, level, sensitivity);
}

// ---------------------------------------------------------------------------
// Single effects

CEasyAlgoDscr::CEasyAlgoDscr(AudioEffectId id, const TAFXStreamInfo* stream) : CAudioEffect(0, 0x13, stream) {
  SetEffectIdField(id);
}

uint8_t* CEasyAlgoDscr::GetInputBlock(int32_t bytes, uint32_t) {
  return CAudioEffect::GetInputBlock(bytes, false, nullptr);
}

int CEasyAlgoDscr::OnLocalPlayStart() {
  int32_t format = 0;
  GetProperty(5, &format);
  return (format == 5 || format == 7) ? AcquireDscrInstance(this) : 0;
}

int CEasyAlgoDscr::OnLocalPlayStop() { return ReleaseDscrInstance(this); }

int CEasyAlgoDscr::DoProcess(uint8_t* buffer, int32_t bytes, void*, EffectWorkBufferSet*) {
  if (!buffer || bytes < 4) return afx::kBadArgument;
  float amount = 0.0f, level = 0.0f;
  GetSettings(&amount, &level);
  return ProcessDscrTuned(this, buffer, bytes, amount, level, kDscrDefaultSensitivity);
}

CDeclicker::CDeclicker(const TAFXStreamInfo* stream, bool define) : CEasyAlgoDscr(212, stream) {
  if (define) AddParameter(0, "declick", 0.0f, 1.0f, 0.0f, 0);
}

void CDeclicker::GetSettings(float* amount, float* level) {
  *amount = GetParameterValueById(0);
  *level = 0.0f;
}

CDecrackler::CDecrackler(const TAFXStreamInfo* stream, bool define) : CEasyAlgoDscr(222, stream) {
  if (define) AddParameter(0, "decrack", 0.0f, 4.0f, 0.0f, 0);
}

void CDecrackler::GetSettings(float* amount, float* level) {
  *amount = 0.0f;
  *level = GetParameterValueById(0);
}
