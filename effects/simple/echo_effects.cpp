/*
 * Adds delayed copies of the signal to itself through a ring that holds wet output still to be
 * heard. For each input value a routine adds the slot at the read position to the dry value and
 * writes decayed copies into slots further ahead. Play start allocates the ring at the largest
 * size its kind can need, so a block just picks how much of it to use. ProcessBlock chooses
 * between echo and multi-tap, and between float and 16-bit, and carries the read position from
 * call to call in the ring. Start, stop and blocks share the ring under one lock, which blocks
 * merely try.
 */
#include "effects/simple/echo_effects.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "effects/framework/effect_memory.h"
#include "effects/simple/graph_points.h"
#include "engine/services/master_bus.h"

namespace {

// Echo kinds: reported id, dry/wet, delay, feedback (min, max, default),
// delay bounds of the ring, multi-tap.
constexpr CEchoDelay::Kind kNone = {46, {0, 1, 0}, {2205, 88200, 22050}, {1, 5, 5}, 2205, 88200, false};
constexpr CEchoDelay::Kind kUltraShort = {43, {0, 1, 0.78f}, {0, 441, 0}, {1, 5, 5}, 0, 441, false};
constexpr CEchoDelay::Kind kMedium = {44, {0, 1, 0.78f}, {4410, 17240, 10000}, {1, 5, 5}, 4410, 17240, false};
constexpr CEchoDelay::Kind kLong = {45, {0, 1, 0.78f}, {0, 88200, 44100}, {1, 5, 2}, 0, 88200, false};
constexpr CEchoDelay::Kind kEcho8 = {47, {0, 1, 0.75f}, {2205, 88200, 22050}, {1, 5, 1}, 2205, 88200, false};
constexpr CEchoDelay::Kind kEcho4 = {48, {0, 1, 0.75f}, {2205, 88200, 22050}, {1, 5, 1}, 2205, 88200, false};
constexpr CEchoDelay::Kind kEcho2 = {49, {0, 1, 0.75f}, {2205, 88200, 22050}, {1, 5, 1}, 2205, 88200, false};
constexpr CEchoDelay::Kind kNormal = {50, {0, 1, 0.6f}, {2205, 88200, 22050}, {1, 5, 5}, 2205, 88200, false};
// The minimum of 44.1 is cut to 44 when a block casts the delay to a whole number, which agrees
// with the ring bound of 44.
constexpr CEchoDelay::Kind kMetallic = {51, {0, 1, 0.78f}, {44.1f, 2205, 882}, {1, 5, 5}, 44, 2205, false};
constexpr CEchoDelay::Kind kOneDelay = {53, {0, 1, 0.8f}, {0, 11025, 11025}, {1, 5, 1}, 0, 44100, false};
constexpr CEchoDelay::Kind kMultiTap = {55, {0, 1, 0.66f}, {0, 88200, 34839}, {1, 5, 1}, 0, 88200, true};

int16_t Sat16(int32_t v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }

}  // namespace

// CEchoKind dereferences the result without a test, so an id it is instantiated with must keep its
// case here. Id 40 shares the row of 46 and therefore reports 46.
const CEchoDelay::Kind* FindEchoKind(AudioEffectId id) {
  switch (id) {
    case 40: case 46: return &kNone;
    case 43: return &kUltraShort;
    case 44: return &kMedium;
    case 45: return &kLong;
    case 47: return &kEcho8;
    case 48: return &kEcho4;
    case 49: return &kEcho2;
    case 50: return &kNormal;
    case 51: return &kMetallic;
    case 53: return &kOneDelay;
    case 55: return &kMultiTap;
    default: return nullptr;
  }
}

bool CRingBuffer::Allocate(uint32_t bytes) {
  // Freeing first also zeroes the size and position, so a failed allocation leaves an empty ring
  // and not a stale one.
  Free();
  if (bytes == 0) return false;
  data_ = static_cast<uint8_t*>(AllocEffectMemory(bytes));
  if (!data_) return false;
  size_ = bytes;
  Reset(true);
  return true;
}

void CRingBuffer::Reset(bool clear) {
  position = 0;
  if (clear && data_) std::memset(data_, 0, size_);
}

void CRingBuffer::Free() {
  // The size goes back with the block, so size_ must stay what AllocEffectMemory was asked for.
  if (data_) FreeEffectMemory(data_, size_);
  data_ = nullptr;
  size_ = 0;
  position = 0;
}

CEchoDelay::CEchoDelay(const Kind& kind, const TAFXStreamInfo* stream) : CAudioEffect(0, 0x3, stream), kind_(kind) {
  SetEffectIdField(kind.id);
  // The values follow the parameter ids: dry/wet 0, delay 22050, feedback 5.
  if (kind.id == 46) {
    const float none[3] = {0.0f, 22050.0f, 5.0f};
    AddPresetValues("None", none, 3);
  }
  // The ranges come from kind_, which the initializer list has already filled. Called from a
  // constructor, this runs the version of this class whatever the derived type.
  DefineParameters();
  Reset();
}

CEchoDelay::~CEchoDelay() = default;

int CEchoDelay::DefineParameters() {
  AddParameter(0, "dry/wet relation", kind_.dryWet.minimum, kind_.dryWet.maximum, kind_.dryWet.def, 0);
  AddParameter(1, "delay length", kind_.delay.minimum, kind_.delay.maximum, kind_.delay.def, 0);
  AddParameter(2, "feedback", kind_.feedback.minimum, kind_.feedback.maximum, kind_.feedback.def, 0);
  return 0;
}

// The result points at a member of the effect, so the next call overwrites it. An index other than
// 0 or 1 changes nothing and reports -1 twice.
const int32_t* CEchoDelay::SetGraphPoint(int index, float position) {
  if (index != 0 && index != 1) {
    changed_[0] = changed_[1] = -1;
    return changed_;
  }
  return SetGraphPosition(this, index, position, changed_);
}

float CEchoDelay::GetGraphPoint(int index) {
  return index == 0 || index == 1 ? GraphPositionOf(this, index) : 0.0f;
}

// A finite count of echoes needs one longest delay per echo, because the last lands that many
// delays ahead. At its maximum the feedback is recursive and one delay is enough. With a longest
// delay of 88200 and a maximum of 5, feedback 3 takes 4 * 88200 * 3 = 1058400 bytes, and feedback
// 5 takes 352800.
uint32_t CEchoDelay::EchoRingBytes(int feedback) const {
  const int fmax = std::max(1, static_cast<int>(kind_.feedback.maximum));
  const uint32_t bytes = 4u * static_cast<uint32_t>(std::max(kind_.maxDelay, 1));
  return feedback < fmax ? bytes * static_cast<uint32_t>(std::max(feedback, 1)) : bytes;
}

// The setting just below the maximum needs the most: with a maximum of 5 that is four delays. A
// feedback edit during play then fits the ring already made.
uint32_t CEchoDelay::LargestRingBytes() const {
  if (kind_.multiTap) return 4u * static_cast<uint32_t>(std::max(kind_.maxDelay, 1));
  const int fmax = std::max(1, static_cast<int>(kind_.feedback.maximum));
  return EchoRingBytes(std::max(1, fmax - 1));
}

int CEchoDelay::OnGlobalPlayStart() {
  std::lock_guard<std::mutex> g(processLock_);
  if (!ring_.Allocated() && !ring_.Allocate(LargestRingBytes())) return afx::kNoMemory;
  return 0;
}

int CEchoDelay::OnGlobalPlayStop() {
  FreeRing();
  return 0;
}

int CEchoDelay::OnLocalPlayStart() {
  std::lock_guard<std::mutex> g(processLock_);
  // Covers a local start that no global start came before; a ring already there is kept and only
  // cleared.
  if (!ring_.Allocated() && !ring_.Allocate(LargestRingBytes())) return afx::kNoMemory;
  ring_.Reset(true);
  // Neither -1 nor 0 matches a real setting, so the next block sets ringValues_ anew.
  ringFeedback_ = -1;
  ringKind_ = 0;
  return 0;
}

// The ring stays while the stream plays: a block after a local stop (the
// chain still running) finds it, and it goes at the global stop.
int CEchoDelay::OnLocalPlayStop() { return 0; }

// A local stop ends the engine; the ring stays while the stream plays.
int CEchoDelay::FreeEngine() {
  if (!HasFlag(EFFECT_GLOBAL_PLAYING)) FreeRing();
  return 0;
}

void CEchoDelay::FreeRing() {
  // Waits for a block in progress to finish; a block that comes later finds no ring and passes
  // dry.
  std::lock_guard<std::mutex> g(processLock_);
  ring_.Free();
  ringFeedback_ = -1;
}

int CEchoDelay::ProcessBlock(uint8_t* block, int32_t bytes, EffectWorkBufferSet* buffers) {
  const int check = CheckProcessInput(block, bytes, buffers);
  if (check < 0) return check;
  if (!block || !IsActive()) return 0;
  int32_t kind = 1;
  GetProperty(3, &kind);
  const bool isFloat = kind == 2;
  // Read ahead of the lock attempt, so if the first piece passes dry the later pieces still have
  // this block's settings.
  if (settingsGate_.FirstInBlock()) {
    blockWet_ = GetParameterValueById(0);
    blockDelay_ = static_cast<int32_t>(GetParameterValueById(1));
    blockFeedback_ = static_cast<int>(GetParameterValueById(2));
  }
  const float g = blockWet_;
  const int32_t D = blockDelay_;
  // The ring is made and freed at play start and stop, never here. While
  // one of them holds it (or without a play start) the block passes dry:
  // the audio thread does not wait.
  std::unique_lock<std::mutex> lock(processLock_, std::try_to_lock);
  if (!lock.owns_lock() || !ring_.Allocated()) return 0;
  if (kind_.multiTap) {
    // The ring holds values of one sample kind: another kind starts silent.
    if (ringKind_ != kind) {
      ring_.Reset(true);
      ringKind_ = kind;
      ringValues_ = static_cast<uint32_t>(std::max(kind_.maxDelay, 1));
    }
    if (isFloat)
      MultiTapFloat(reinterpret_cast<float*>(block), bytes / 4, g, D);
    else
      MultiTap16(reinterpret_cast<int16_t*>(block), bytes / 2, g, D);
    return 0;
  }
  const int F = blockFeedback_;
  // The length in use depends on the feedback, so pending echoes would come out at wrong times
  // after a change. Values of the other sample kind would be misread.
  if (F != ringFeedback_ || ringKind_ != kind) {
    ring_.Reset(true);
    ringFeedback_ = F;
    ringKind_ = kind;
    // The same bytes hold twice as many 16-bit values: 1058400 bytes are 264600 floats or 529200
    // shorts.
    ringValues_ = EchoRingBytes(F) / (isFloat ? 4u : 2u);
  }
  if (isFloat)
    EchoFloat(reinterpret_cast<float*>(block), bytes / 4, g, D, F);
  else
    Echo16(reinterpret_cast<int16_t*>(block), bytes / 2, g, D, F);
  return 0;
}

namespace {

// 1 + g + ... + g^F, counting only powers below the feedback maximum.
float EchoNorm(float g, int F, int fmax) {
  float n = 1.0f, p = 1.0f;
  for (int i = 1; i <= F && i < fmax; ++i) {
    p *= g;
    n += p;
  }
  return n;
}

}  // namespace

void CEchoDelay::EchoFloat(float* v, int32_t n, float g, int32_t D, int F) {
  const int fmax = std::max(1, static_cast<int>(kind_.feedback.maximum));
  const float N = EchoNorm(g, F, fmax);
  // Delays of 0 and 1 become step 0, since the unsigned conversion would turn a negative step into
  // a huge one. A delay of 22050 steps 22048 slots.
  const uint32_t len = ringValues_, s = D < 2 ? 0u : static_cast<uint32_t>(D - 2) % len;
  float* ring = reinterpret_cast<float*>(ring_.Data());
  uint32_t q = ring_.position % len;
  for (int32_t i = 0; i < n; ++i) {
    const float x = v[i];
    float e = x / N;
    if (F >= fmax) {
      // Recursive echo: what is heard now goes back in with the input, scaled by g, and so decays
      // without a fixed count.
      e += ring[q];
      ring[(q + s) % len] = e * g;
    } else {
      uint32_t p = q;
      for (int j = 1; j <= F; ++j) {
        p = (p + s) % len;
        e *= g;
        // The last echo reaches a slot before the nearer ones do, so it overwrites what was
        // already played there; the others add to it.
        if (j < F)
          ring[p] += e;
        else
          ring[p] = e;
      }
    }
    const float y = x + ring[q];
    v[i] = std::fabs(y) > 32767.0f ? std::copysign(32767.0f, y) : y;
    q = q + 1 == len ? 0 : q + 1;
  }
  ring_.position = q;
}

void CEchoDelay::Echo16(int16_t* v, int32_t n, float g, int32_t D, int F) {
  const int fmax = std::max(1, static_cast<int>(kind_.feedback.maximum));
  // The factors are fractions of 32768, undone by the shifts of 15; a already contains the
  // division by the norm.
  const int32_t a = static_cast<int32_t>(32767.0f / EchoNorm(g, F, fmax));
  const int32_t b = static_cast<int32_t>(g * 32767.0f);
  const uint32_t len = ringValues_, s = D < 2 ? 0u : static_cast<uint32_t>(D - 2) % len;
  int16_t* ring = reinterpret_cast<int16_t*>(ring_.Data());
  uint32_t q = ring_.position % len;
  for (int32_t i = 0; i < n; ++i) {
    const int32_t x = v[i];
    int32_t e = (x * a) >> 15;
    if (F >= fmax) {
      e += ring[q];
      ring[(q + s) % len] = Sat16((e * b) >> 15);
    } else {
      uint32_t p = q;
      for (int j = 1; j <= F; ++j) {
        p = (p + s) % len;
        e = (e * b) >> 15;
        ring[p] = Sat16(j < F ? ring[p] + e : e);
      }
    }
    v[i] = Sat16(x + ring[q]);
    q = q + 1 == len ? 0 : q + 1;
  }
  ring_.position = q;
}

namespace {

// Gains in 32768ths, so 30000 is about 0.92; the signs alternate from tap to tap.
constexpr int32_t kTapGains[5] = {30000, -25000, 16000, -9000, 7000};

// Works in halves and doubles the result, so each offset is even and interleaved stereo stays on
// its own side. The shares add up along the way: a delay of 34839 gives h = 17419 and offsets
// 10102, 15326, 19506, 25080 and 34486.
void TapOffsets(int32_t D, uint32_t len, uint32_t o[5]) {
  const int32_t h = D / 2;
  static const float kShares[5] = {0.29f, 0.15f, 0.12f, 0.16f, 0.27f};
  uint32_t sum = 0;
  for (int k = 0; k < 5; ++k) {
    sum += 2u * static_cast<uint32_t>(std::floor(kShares[k] * static_cast<float>(h)));
    o[k] = sum % len;
  }
}

}  // namespace

void CEchoDelay::MultiTapFloat(float* v, int32_t n, float g, int32_t D) {
  const uint32_t len = ringValues_;
  uint32_t o[5];
  TapOffsets(D, len, o);
  const float k = 0.7f * g / 32768.0f;
  float* ring = reinterpret_cast<float*>(ring_.Data());
  uint32_t q = ring_.position % len;
  for (int32_t i = 0; i < n; ++i) {
    const float y = v[i] + ring[q] * g;
    const float limited = std::fabs(y) > 32767.0f ? std::copysign(32767.0f, y) : y;
    v[i] = limited;
    ring[(q + o[0]) % len] += limited * kTapGains[0] * k;
    for (int t = 1; t < 4; ++t) ring[(q + o[t]) % len] += y * kTapGains[t] * k;
    // The farthest tap is the first to reach a slot, so it replaces the played value and the
    // nearer taps add to it later.
    ring[(q + o[4]) % len] = y * kTapGains[4] * k;
    q = q + 1 == len ? 0 : q + 1;
  }
  ring_.position = q;
}

void CEchoDelay::MultiTap16(int16_t* v, int32_t n, float g, int32_t D) {
  const uint32_t len = ringValues_;
  uint32_t o[5];
  TapOffsets(D, len, o);
  const int32_t m = static_cast<int32_t>(g * 32767.0f);
  // For g = 0.66, m is 21626 and w 15138, which makes the first tap 13859, about 0.42 of the
  // output.
  const int32_t w = static_cast<int32_t>(m * 0.7f);
  int16_t* ring = reinterpret_cast<int16_t*>(ring_.Data());
  uint32_t q = ring_.position % len;
  uint32_t clipped = 0;
  for (int32_t i = 0; i < n; ++i) {
    int32_t y = v[i] + ((ring[q] * m) >> 15);
    // Limiting before the taps also keeps the products below within 32 bits.
    if (y > 32767 || y < -32768) {
      ++clipped;
      y = std::clamp(y, -32768, 32767);
    }
    v[i] = static_cast<int16_t>(y);
    for (int t = 0; t < 4; ++t) {
      int16_t& r = ring[(q + o[t]) % len];
      r = Sat16(r + ((y * ((w * kTapGains[t]) >> 15)) >> 15));
    }
    ring[(q + o[4]) % len] = Sat16((y * ((w * kTapGains[4]) >> 15)) >> 15);
    q = q + 1 == len ? 0 : q + 1;
  }
  ring_.position = q;
  // Clips are counted locally and added to the shared counter once per call.
  if (clipped) rx::MixClipCount += clipped;
}
