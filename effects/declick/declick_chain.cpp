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

enum SlotState { kFree = 0, kReady = 1, kBusy = 2 };

struct Slot {
  CDeclickDecrackBase* owner = nullptr;
  // Changed under the table's lock, except busy to ready at the end of a
  // block, which is a store of its own (see ProcessDscr).
  std::atomic<int> state{kFree};
  uint8_t* buffer = nullptr;
  int32_t readPosition = 0;
  int32_t pending = 0;
};

// The library runs three instances at most; owners beyond that wait in
// order. The table is shared by every thread that starts, stops or runs a
// declicker, so it has a lock of its own; processing itself runs outside it.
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
    if (t.slots[i].owner == owner && t.slots[i].state != kFree) return i;
  return -1;
}

int AcquireLocked(DscrInstanceTable& t, CDeclickDecrackBase* owner) {
  for (int i = 0; i < kDscrInstances; ++i) {
    if (t.slots[i].state != kFree) continue;
    if (t.active <= 0 && InitDscr() != 0) return afx::kNoMemory;
    t.slots[i].owner = owner;
    t.slots[i].state = kReady;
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
  if (slot >= 0 && t.slots[slot].state == kBusy) {
    // A block of this owner is being computed on another thread: its
    // buffer must not go away under it.
    ++t.waiting;
    t.idle.wait_for(guard, std::chrono::seconds(2), [&] { return t.slots[slot].state != kBusy; });
    --t.waiting;
    slot = FindSlot(t, owner);
  }
  if (slot >= 0 && t.slots[slot].state == kReady) {
    Slot& s = t.slots[slot];
    result = 0;
    if (s.buffer) {
      std::memset(s.buffer, 0, kBlock);
      if (DoDscr(reinterpret_cast<float*>(s.buffer), 0.0f, 0, slot) != 0) result = afx::kNoMemory;
      FreeEffectMemory(s.buffer, kBlock);
      s.buffer = nullptr;
      s.readPosition = s.pending = 0;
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
    s.readPosition = s.pending = 0;
  }
  std::vector<CDeclickDecrackBase*>().swap(t.queue);
  t.active = 0;
}

int ProcessDscr(CDeclickDecrackBase* owner, uint8_t* out, int32_t length, float amount, int level) {
  if (!out || !owner || length < 8) return afx::kBadArgument;
  DscrInstanceTable& t = Table();
  int slotIndex;
  {
    std::lock_guard<std::mutex> guard(t.lock);
    slotIndex = FindSlot(t, owner);
    if (slotIndex < 0) return afx::kNoMember;
    if (t.slots[slotIndex].state == kBusy) return 0;
    t.slots[slotIndex].state = kBusy;
  }
  Slot& s = t.slots[slotIndex];
  // One lock round trip per block: the end of the block is a store. A
  // release that waits raises `waiting` and then reads the state, both
  // under the lock; this side stores the state and then reads `waiting`
  // (all sequentially consistent), so at least one sees the other. The lock
  // is taken before waking, so the release is either still before its check
  // or already waiting.
  auto finish = [&](int result) {
    s.state.store(kReady);
    if (t.waiting.load() > 0) {
      { std::lock_guard<std::mutex> guard(t.lock); }
      t.idle.notify_all();
    }
    return result;
  };

  bool priming = false;
  if (!s.buffer) {
    s.buffer = static_cast<uint8_t*>(AllocEffectMemory(kBlock));
    if (!s.buffer) return finish(afx::kNoMemory);
    s.readPosition = s.pending = 0;
    priming = true;
  }

  // Click markers strengthen the declicker around them.
  CDeclickDecrackChain* chain = owner->AsDeclickChain();
  const bool markerCheck = chain && chain->UsesClickMarkers();
  int32_t rate = 44100, bytesPerFrame = 8;
  int64_t streamFrames = 0;
  if (markerCheck) {
    int32_t format = 0, r = 0;
    chain->GetProperty(4, &format);
    chain->GetProperty(1, &r);
    rate = r > 0 ? r : 44100;
    bytesPerFrame = ((format & 1) ? 4 : 2) * ((format & 2) ? 2 : 1);
    streamFrames = chain->GetFillStart() + chain->GetProcessedBytes() / bytesPerFrame;
  }

  int32_t written = 0;
  if (s.pending > 0) {
    const int32_t n = std::min({s.pending, length, kBlock - s.readPosition});
    std::memcpy(out, s.buffer + s.readPosition, static_cast<size_t>(n));
    s.readPosition += n;
    s.pending -= n;
    written += n;
  }
  int result = 0;
  bool markersFound = false;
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
    float blockAmount = amount;
    if (markerCheck) {
      const double half = rate * 0.5;
      TAFXAutomationQuery q;
      q.position = streamFrames + written / bytesPerFrame - 256 - static_cast<int64_t>(std::max(half, 0.0));
      q.length = static_cast<int32_t>(std::trunc(std::trunc(half + 1792) + half));
      q.laneId = 0;
      q.kind = 1;
      q.sourceKind = 0;
      if (chain->GetAutomatedValue(&q) > 0.0f) {
        markersFound = true;
        blockAmount = 1.0f;
      }
      chain->SetParameterValueById(16648, markersFound ? 1.0f : 0.0f, true, true);
    }
    auto* samples = reinterpret_cast<float*>(block);
    for (int32_t i = 0; i < kBlock / 4; ++i) samples[i] = std::clamp(samples[i], -1.0f, 1.0f);
    if (DoDscr(samples, blockAmount, level, slotIndex) != 0) {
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
  if (priming) {
    // No block got through the library: the next call primes again, or its
    // output would carry the library's delay in front and lag the input.
    FreeEffectMemory(s.buffer, kBlock);
    s.buffer = nullptr;
  }
  return finish(result);
}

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
  float amount = 0.0f;
  int level = 0;
  if (!IsBypassed(1)) {
    CAudioEffect* d = Declicker();
    CAudioEffect* c = Decrackler();
    if (d && d->IsOn(1)) amount = d->GetParameterValueById(0);
    if (c && c->IsOn(1)) level = static_cast<int>(c->GetParameterValueById(0));
  }
  return ProcessDscr(this, buffer, bytes, amount, level);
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
  float amount = 0.0f;
  int level = 0;
  GetSettings(&amount, &level);
  return ProcessDscr(this, buffer, bytes, amount, level);
}

CDeclicker::CDeclicker(const TAFXStreamInfo* stream, bool define) : CEasyAlgoDscr(212, stream) {
  if (define) AddParameter(0, "declick", 0.0f, 1.0f, 0.0f, 0);
}

void CDeclicker::GetSettings(float* amount, int* level) {
  *amount = GetParameterValueById(0);
  *level = 0;
}

CDecrackler::CDecrackler(const TAFXStreamInfo* stream, bool define) : CEasyAlgoDscr(222, stream) {
  if (define) AddParameter(0, "decrack", 0.0f, 4.0f, 0.0f, 0);
}

void CDecrackler::GetSettings(float* amount, int* level) {
  *amount = 0.0f;
  *level = static_cast<int>(GetParameterValueById(0));
}
