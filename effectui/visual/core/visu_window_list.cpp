/*
 * Moves audio from the writing threads to the analysers through one interleaved float ring, and
 * decides how far a reader may go. Write converts a block and appends it under a lock it merely
 * tries; when the ring has the wrong size it leaves a request that ApplyPendingFormat carries out
 * later. Read copies frames from a registration's own position up to the audible or written end.
 * Positions count frames since the last reset, so a reset bumps a counter that Analyse and
 * PutReadIndexBack compare to notice that their older positions or analyser state no longer apply.
 */
#include "effectui/visual/core/visu_window_list.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "effectui/visual/core/visu_kinds.h"

namespace rx {

namespace {

// Maps -32768 to exactly -1.0 and 32767 to just under 1.0.
constexpr float kScale15 = 1.0f / 32768.0f;
constexpr double kScale31 = 1.0 / 2147483648.0;

void ConvertInt16(const uint8_t* __restrict from, float* __restrict to, int64_t n) {
  for (int64_t i = 0; i < n; ++i) {
    int16_t v;
    std::memcpy(&v, from + 2 * i, 2);
    to[i] = static_cast<float>(v) * kScale15;
  }
}

// The low byte of the word stays zero, so the integer has at most 24 significant bits and converts
// to float exactly. Bytes 00 00 40 become 0x40000000, which scales to 0.5.
void ConvertInt24Plain(const uint8_t* __restrict from, float* __restrict to, int64_t n) {
  constexpr float kScale = static_cast<float>(kScale31);
  for (int64_t i = 0; i < n; ++i) {
    const uint8_t* p = from + 3 * i;
    // The three bytes are the upper 24 bits of a signed word.
    const uint32_t word = static_cast<uint32_t>(p[0]) << 8 | static_cast<uint32_t>(p[1]) << 16 |
                          static_cast<uint32_t>(p[2]) << 24;
    to[i] = static_cast<float>(static_cast<int32_t>(word)) * kScale;
  }
}

#if defined(__x86_64__)
// Four packed samples at a time: a byte shuffle puts each into the upper
// 24 bits of a word. A 16-byte load reads 4 bytes past the 12 it uses, so
// the last samples go the plain way.
__attribute__((target("ssse3"))) void ConvertInt24Shuffled(const uint8_t* __restrict from, float* __restrict to,
                                                           int64_t n) {
  // Each -1 writes a zero byte. It stands first in every group of four because the lowest byte of
  // a little-endian word comes first.
  const __m128i order = _mm_setr_epi8(-1, 0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11);
  const __m128 scale = _mm_set1_ps(static_cast<float>(kScale31));
  int64_t i = 0;
  // A load at sample i needs 3i + 16 bytes within 3n, which means at least six samples left. With
  // n = 6 there are 18 bytes and one pass fits; with n = 5 there are 15 and the load would run one
  // byte over.
  for (; i + 6 <= n; i += 4) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 3 * i));
    const __m128i words = _mm_shuffle_epi8(bytes, order);
    _mm_storeu_ps(to + i, _mm_mul_ps(_mm_cvtepi32_ps(words), scale));
  }
  // After at least one pass, 2 to 5 samples remain; with n below 6 the plain loop does them all.
  ConvertInt24Plain(from + 3 * i, to + i, n - i);
}

// Until this initialiser has run the flag reads as false, so an earlier call takes the plain path,
// which yields the same values.
const bool kHasShuffle = [] {
  __builtin_cpu_init();  // static initialisers may run before the library's own
  return __builtin_cpu_supports("ssse3") != 0;
}();
#endif

void ConvertInt24(const uint8_t* __restrict from, float* __restrict to, int64_t n) {
#if defined(__x86_64__)
  if (kHasShuffle) {
    ConvertInt24Shuffled(from, to, n);
    return;
  }
#endif
  ConvertInt24Plain(from, to, n);
}

// The product is formed in double, which holds every 32-bit integer exactly, so rounding happens
// once, at the cast to float.
void ConvertInt32(const uint8_t* __restrict from, float* __restrict to, int64_t n) {
  for (int64_t i = 0; i < n; ++i) {
    int32_t v;
    std::memcpy(&v, from + 4 * i, 4);
    to[i] = static_cast<float>(v * kScale31);
  }
}

// Both numbers travel in one atomic word, so the reader cannot pair a new capacity with an old
// channel count. 131072 frames of 2 channels give 0x0002000000000002. The inner casts to unsigned
// keep a sign from spreading into the upper half.
uint64_t PackFormat(int32_t capacity, int32_t channels) {
  return static_cast<uint64_t>(static_cast<uint32_t>(capacity)) << 32 | static_cast<uint32_t>(channels);
}

}  // namespace

VisuWindowList::VisuWindowList(int32_t groupId) : groupId_(groupId), firstFeed_(groupId == kVisuGroupPlayback) {}

VisuWindowList::~VisuWindowList() {
  // A window leaving tells the group (Forget): the lists are taken first.
  factory_ = nullptr;
  changed_ = nullptr;
  std::vector<VisuGroupWindow*> windows, deferred;
  windows.swap(windows_);
  deferred.swap(deferred_);
  for (VisuGroupWindow* w : windows) delete w;
  for (VisuGroupWindow* w : deferred) delete w;
}

char VisuWindowList::GroupLetter() const {
  return groupId_ == kVisuGroupPlayback ? 'P' : groupId_ == kVisuGroupRecord ? 'R' : '?';
}

// Full turns count whole capacities: with 2 channels, capacity 131072, one wrap and a write offset
// of 200 samples, the result is 100 + 131072 = 131172.
int64_t VisuWindowList::Written() const {
  // Under the lock, or on the thread that writes.
  return channels_ > 0 ? writeSample_ / channels_ + static_cast<int64_t>(wrap_) * capacity_ : 0;
}

int32_t VisuWindowList::Write(bool restart, bool silence, const void* samples, int32_t format, int32_t channels,
                              int32_t blockFrames, int32_t offset, int32_t frames, int32_t clockOffset,
                              int64_t position) {
  if (format < 0) silence = true;
  // Blocks of 1024 frames ask for 8192 and get the minimum of 131072; blocks of 32768 ask for
  // 262144. The product is 64-bit so a huge block length cannot overflow before the range check.
  const int64_t wanted = std::max<int64_t>(static_cast<int64_t>(blockFrames) * 8, kVisuMinRingFrames);
  std::unique_lock<std::mutex> guard(lock_, std::try_to_lock);
  if (!guard.owns_lock()) {
    // A read or a reset holds the ring: the block is not waited for.
    dropped_.fetch_add(1, std::memory_order_relaxed);
    return 0;
  }
  // A block without channels, or one longer than any ring, has nothing the
  // ring can take.
  if (channels <= 0 || wanted > INT32_MAX) return 0;
  // After FreeRing the capacity is 0, which differs from every wanted size, so the first block
  // afterwards also lands here and asks for a ring.
  if (wanted != capacity_ || channels != channels_) {
    // Sizing allocates: the user-interface thread does it at its next tick.
    wantedFormat_.store(PackFormat(static_cast<int32_t>(wanted), channels), std::memory_order_release);
    dropped_.fetch_add(1, std::memory_order_relaxed);
    return 0;
  }
  // This applies to silent blocks too, so they need a non-null pointer. The offset serves the
  // bounds check alone; conversion starts at samples itself. Frames are at most an eighth of the
  // capacity from here on, so a block wraps at most once.
  if (ring_.empty() || channels_ <= 0 || samples == nullptr || frames <= 0 || offset < 0 ||
      static_cast<int64_t>(offset) + frames > blockFrames)
    return 0;
  // The mode changes here, under the lock and together with the reset, so no reader sees the new
  // mode with positions counted under the old one.
  const bool freeRunning = wantFreeRunning_.load(std::memory_order_acquire);
  if (freeRunning != freeRunning_.load(std::memory_order_relaxed)) {
    freeRunning_.store(freeRunning, std::memory_order_release);
    ResetLocked();
    captionRefresh_.store(true, std::memory_order_release);
  }
  // The exchange comes first in the condition, so the first block to get here uses up the mark
  // even when its position is not negative.
  if (firstFeed_.exchange(false, std::memory_order_acq_rel) && position < 0) restart = true;
  // Only the rising edge of restart resets: a caller that keeps it set over three blocks in a row
  // loses nothing written by the first two.
  if (clockOffset != clockOffset_ || (restart && !lastRestart_)) {
    ResetLocked();
    clockOffset_ = clockOffset;
  }
  lastRestart_ = restart;
  // Set once per reset, by the first block after it. A negative position gives -2, which makes
  // TargetLocked follow the write position instead of the clock.
  if (groupId_ == kVisuGroupPlayback && start_ == -1) start_ = position < 0 ? -2 : position + clockOffset;

  const int32_t ringChannels = channels_;
  const int64_t ringSamples = static_cast<int64_t>(ring_.size());
  float* ring = ring_.data();
  int64_t w = writeSample_;
  auto store = [&](float v) {
    ring[w] = v;
    if (++w == ringSamples) {
      w = 0;
      ++wrap_;
    }
  };
  int32_t result = frames;
  if (silence) {
    for (int64_t i = 0; i < static_cast<int64_t>(frames) * ringChannels; ++i) store(0.0f);
    result = frames * ringChannels;
  } else if (format == kVisuFormatInt16 || format == kVisuFormatInt24 || format == kVisuFormatInt32 ||
             format == kVisuFormatFloat) {
    // The block's frames are the ring's (a block of another channel count
    // was dropped above until the ring follows it): converted in runs up to
    // the wrap.
    const auto* bytes = static_cast<const uint8_t*>(samples);
    const int64_t total = static_cast<int64_t>(frames) * ringChannels;
    for (int64_t done = 0; done < total;) {
      // With a ring of 262144 samples, w at 262000 and 512 samples to store, the first run takes
      // 144 and the second 368 from the start of the ring.
      const int64_t run = std::min(total - done, ringSamples - w);
      float* to = ring + w;
      switch (format) {
        case kVisuFormatInt16: ConvertInt16(bytes + done * 2, to, run); break;
        case kVisuFormatInt24: ConvertInt24(bytes + done * 3, to, run); break;
        case kVisuFormatInt32: ConvertInt32(bytes + done * 4, to, run); break;
        default: std::memcpy(to, bytes + done * 4, static_cast<size_t>(run) * 4); break;
      }
      done += run;
      w += run;
      if (w == ringSamples) {
        w = 0;
        ++wrap_;
      }
    }
  } else {
    result = 0;  // a format the ring does not know: nothing stored
  }
  writeSample_ = w;
  ++feedCount_;
  return result;
}

int64_t VisuWindowList::SetRingFormat(int32_t frames, int32_t channels) {
  std::lock_guard<std::mutex> guard(lock_);
  const bool channelsChanged = channels != channels_;
  channels_ = std::max(channels, 0);
  if (frames >= 0 && static_cast<int64_t>(frames) * channels_ * 4 != static_cast<int64_t>(ring_.size()) * 4) {
    // Swapping with an empty vector gives the memory back; clear() would keep it allocated.
    std::vector<float>().swap(ring_);
    capacity_ = 0;
    if (static_cast<int64_t>(frames) * channels_ > 0) {
      ring_.assign(static_cast<size_t>(frames) * channels_, 0.0f);
      capacity_ = frames;
    }
  }
  ResetLocked();
  if (channelsChanged) {
    // The names lock is taken inside the ring lock here. Code that needs both must keep this
    // order, or two threads could block each other.
    std::lock_guard<std::mutex> names(namesLock_);
    names_.clear();
  }
  return static_cast<int64_t>(ring_.size()) * 4;
}

bool VisuWindowList::ApplyPendingFormat() {
  // Taking and clearing in one step means a request stored just afterwards survives for the next
  // call. Zero can stand for none because a requested capacity is at least 131072.
  const uint64_t wanted = wantedFormat_.exchange(0, std::memory_order_acq_rel);
  if (wanted == 0) return false;
  const auto capacity = static_cast<int32_t>(wanted >> 32);
  const auto channels = static_cast<int32_t>(wanted & 0xFFFFFFFFu);
  // A request may be out of date by now; resizing to the present size would reset the ring for
  // nothing. Reading both without the lock relies on this thread being the one that changes them.
  if (capacity == capacity_ && channels == channels_) return false;
  (void)SetRingFormat(capacity, channels);
  (void)SetChannelNames(channels);
  return true;
}

void VisuWindowList::FreeRing() {
  std::lock_guard<std::mutex> guard(lock_);
  std::vector<float>().swap(ring_);
  capacity_ = 0;
  writeSample_ = 0;
  wrap_ = 0;
}

bool VisuWindowList::ResetRing() {
  std::lock_guard<std::mutex> guard(lock_);
  if (ring_.empty()) return false;
  std::fill(ring_.begin(), ring_.end(), 0.0f);
  ResetLocked();
  return true;
}

// The caller holds lock_.
void VisuWindowList::ResetLocked() {
  // The samples stay: nothing beyond W is ever read, and clearing a whole
  // ring on the audio thread would cost a block's time. The analysers reset
  // on the user-interface thread before their next analysis.
  start_ = -1;
  feedCount_ = 0;
  writeSample_ = 0;
  wrap_ = 0;
  ++resets_;
  for (VisuRegistration& r : registrations_) r.readIndex = 0;
}

// Gives the frame a reader should end at, or -1 when there is nothing to show yet. With frame 0 at
// clock 48000 and the clock at 50400, the target is 2400; following the writer with 10000 frames
// written, it is 9999.
int64_t VisuWindowList::TargetLocked(int64_t written) const {
  if (groupId_ == kVisuGroupPlayback) {
    int64_t r;
    // The clock function runs with lock_ held, so it must not call a method of this group that
    // locks, which would deadlock.
    if (!freeRunning_.load(std::memory_order_acquire) && start_ != -2 && audibleClock_)
      r = audibleClock_() - std::max<int64_t>(start_, 0);
    else
      r = written - 1;
    return feedCount_ == 0 || r <= 0 ? -1 : r;
  }
  if (groupId_ == kVisuGroupRecord) return feedCount_ == 0 || written - 1 <= 0 ? -1 : written - 1;
  return -1;
}

void VisuWindowList::SetIndex(VisuRegistration& r, int64_t index, int64_t written) {
  // The inner maximum keeps the upper bound at 0 with nothing written; std::clamp is undefined
  // when the bounds cross.
  r.readIndex = std::clamp<int64_t>(index, 0, std::max<int64_t>(written - 1, 0));
}

void VisuWindowList::MoveReadPosition(int64_t delta, VisuRegistration& registration) {
  if (delta == 0) return;
  std::lock_guard<std::mutex> guard(lock_);
  SetIndex(registration, registration.readIndex + delta, Written());
}

int64_t VisuWindowList::ReadIndex(const VisuRegistration& registration) const {
  std::lock_guard<std::mutex> guard(lock_);
  return registration.readIndex;
}

void VisuWindowList::PutReadIndexBack(VisuRegistration& registration, int64_t index, uint32_t resetsBefore) {
  std::lock_guard<std::mutex> guard(lock_);
  // A reset in between has moved the position to the new start already.
  if (resets_ == resetsBefore) registration.readIndex = index;
}

uint32_t VisuWindowList::Resets() const {
  std::lock_guard<std::mutex> guard(lock_);
  return resets_;
}

int32_t VisuWindowList::Read(VisuAnalyzer* analyzer, float* destination, int32_t destinationChannels,
                             int32_t frames) {
  if (analyzer == nullptr || destination == nullptr || frames <= 0 || destinationChannels <= 0) return 0;
  std::lock_guard<std::mutex> guard(lock_);
  if (ring_.empty() || channels_ <= 0 || frames > capacity_) return 0;
  const int64_t written = Written();
  const int64_t target = TargetLocked(written);
  lastTarget_ = target;
  // A clock that has run past the written frames, as in an underrun, yields no data rather than
  // old samples.
  if (!(target >= 0 && target < written)) return 0;
  VisuRegistration* reg = nullptr;
  for (VisuRegistration& r : registrations_)
    if (r.analyzer.get() == analyzer) reg = &r;
  if (reg == nullptr || reg->readIndex > written) return 0;
  // A snapshot ignores its earlier position and takes the frames just before the target: target
  // 5000 and 1024 frames start at 3976. Near the start it begins at 0 and gets fewer.
  if (analyzer->IsSnapshot()) {
    reg->readIndex = std::max<int64_t>(target - frames, 0);
  } else {
    // Stepping back makes successive reads share frames: 50 percent of 1024 frames steps back 512,
    // so a full read moves on by 512 net.
    if (reg->overlap > 0) {
      if (reg->overlap > kVisuMaxOverlap) reg->overlap = kVisuMaxOverlap;
      // Less than a frame of overlap leaves the position alone: clamping it
      // would pull a reader at the written end back by one frame.
      const auto back = static_cast<int64_t>(reg->overlap * frames * 0.01);
      if (back != 0) SetIndex(*reg, reg->readIndex - back, written);
    }
    // A reader that fell behind by more than a whole ring skips to the
    // oldest frame still held.
    if (written - reg->readIndex - 1 > capacity_) reg->readIndex = std::max<int64_t>(written - capacity_, 0);
  }
  // A reader one frame short of the end counts as being at the end, so that last frame waits until
  // more arrive.
  if (written - reg->readIndex - 1 <= 0) {
    analyzer->AddFlags(kVisuReadAtWritten);
    return 0;
  }
  const int32_t ch = channels_;
  const float* ring = ring_.data();
  int64_t index = reg->readIndex;
  // The copy ends at the target (when the reader is before it) or at the
  // written end, whichever comes first.
  const bool beforeTarget = index < target;
  // With 10000 written, index 9000, target 9500 and 1024 frames asked, the written end allows 1000
  // and the target cuts that to 500.
  int64_t limit = std::min<int64_t>(frames, written - index);
  if (beforeTarget) limit = std::min(limit, target - index);
  float* out = destination;
  for (int64_t left = limit; left > 0;) {
    // Absolute frame 131172 in a ring of 131072 lies at slot 100; the copy splits where the slots
    // run out.
    const int64_t at = index % capacity_;
    const int64_t run = std::min(left, static_cast<int64_t>(capacity_) - at);
    const float* from = ring + at * ch;
    if (destinationChannels == ch) {
      std::memcpy(out, from, static_cast<size_t>(run * ch) * sizeof(float));
      out += run * ch;
    } else {
      // The source steps by the ring's channel count, so ring channels beyond the destination's
      // are skipped.
      for (int64_t f = 0; f < run; ++f, from += ch) {
        for (int32_t c = 0; c < destinationChannels; ++c) {
          // A mono ring fills every channel; channels the ring lacks are silent.
          if (c < ch)
            *out++ = from[c];
          else
            *out++ = ch == 1 ? from[0] : 0.0f;
        }
      }
    }
    index += run;
    left -= run;
  }
  const auto copied = static_cast<int32_t>(limit);
  if (beforeTarget && index == target)
    analyzer->AddFlags(kVisuReadAtAudible);
  else if (index == written)
    analyzer->AddFlags(kVisuReadAtWritten);
  reg->readIndex = index;
  return copied;
}

uint32_t VisuWindowList::Register(std::unique_ptr<VisuAnalyzer> analyzer, int32_t overlap) {
  if (analyzer == nullptr) return 0;
  std::lock_guard<std::mutex> guard(lock_);
  // The new id is one above the highest in use, so an id can return once its holder has left:
  // after 1, 2 and 3, removing 3 makes the next one 3 again.
  uint32_t id = 0;
  for (const VisuRegistration& r : registrations_) {
    if (r.analyzer.get() == analyzer.get()) return 0;
    id = std::max(id, r.id);
  }
  VisuRegistration reg;
  reg.overlap = overlap;
  reg.analyzer = std::move(analyzer);
  reg.id = id + 1;
  // Starts at the present count, so earlier resets do not trigger a Reset at the first analysis.
  reg.resetSeen = resets_;
  const int64_t target = TargetLocked(Written());
  // A new reader joins at the current sound instead of working through the ring; without a target
  // it stays at 0.
  if (target >= 0) reg.readIndex = target;
  registrations_.push_back(std::move(reg));
  registered_.store(static_cast<int32_t>(registrations_.size()), std::memory_order_release);
  return id + 1;
}

std::unique_ptr<VisuAnalyzer> VisuWindowList::Unregister(uint32_t id) {
  std::lock_guard<std::mutex> guard(lock_);
  for (auto it = registrations_.begin(); it != registrations_.end(); ++it) {
    if (it->id != id) continue;
    // Moved out before the erase, so the analyser outlives its registration and its owner can
    // destroy it after the lock is released.
    std::unique_ptr<VisuAnalyzer> analyzer = std::move(it->analyzer);
    registrations_.erase(it);
    registered_.store(static_cast<int32_t>(registrations_.size()), std::memory_order_release);
    return analyzer;
  }
  return nullptr;
}

// The pointer goes into the vector, so the next Register, Unregister or Clear may leave it
// dangling. No lock is taken, which confines this to the user-interface thread.
VisuRegistration* VisuWindowList::FindRegistration(const VisuAnalyzer* analyzer) {
  for (VisuRegistration& r : registrations_)
    if (r.analyzer.get() == analyzer) return &r;
  return nullptr;
}

VisuRegistration* VisuWindowList::FindRegistrationById(uint32_t id) {
  for (VisuRegistration& r : registrations_)
    if (r.id == id) return &r;
  return nullptr;
}

bool VisuWindowList::Analyse(uint32_t id, VisuResult& result) {
  VisuRegistration* reg = FindRegistrationById(id);
  if (reg == nullptr || reg->analyzer == nullptr) return false;
  // The count is copied and the lock released before the analyser runs: Read takes the same
  // non-recursive lock, and a long hold would make the writers drop blocks.
  uint32_t resets;
  {
    std::lock_guard<std::mutex> guard(lock_);
    resets = resets_;
  }
  if (reg->resetSeen != resets) {
    // The ring was reset (source change, restart) since the last analysis.
    reg->analyzer->Reset(true);
    reg->resetSeen = resets;
  }
  (void)reg->analyzer->SetSampleRate(result);
  (void)reg->analyzer->Analyse();
  return reg->analyzer->GetResults(result, reg);
}

bool VisuWindowList::SetFreeRunning(bool flag) {
  if (freeRunning_.load(std::memory_order_acquire) == flag) return false;
  std::lock_guard<std::mutex> guard(lock_);
  freeRunning_.store(flag, std::memory_order_release);
  // Both flags are set, or the next Write would find them different, switch back and reset again.
  wantFreeRunning_.store(flag, std::memory_order_release);
  ResetLocked();
  captionRefresh_.store(true, std::memory_order_release);
  return true;
}

bool VisuWindowList::SetChannelNames(int32_t count) {
  std::lock_guard<std::mutex> guard(namesLock_);
  // An equal count leaves the present names as they are.
  if (count < 0 || static_cast<int32_t>(names_.size()) == count) return false;
  names_.clear();
  for (int32_t i = 0; i < count; ++i) {
    char name[16];
    // Six channels give CH01 to CH06; one and two channels are renamed below.
    std::snprintf(name, sizeof name, "CH%02d", i + 1);
    names_.emplace_back(name);
  }
  if (count == 1) names_[0] = "Mono";
  if (count == 2) {
    names_[0] = "Left";
    names_[1] = "Right";
  }
  return true;
}

bool VisuWindowList::GetChannelName(int32_t index, std::string& name) const {
  std::lock_guard<std::mutex> guard(namesLock_);
  if (index < 0 || index >= static_cast<int32_t>(names_.size())) return false;
  name = names_[static_cast<size_t>(index)];
  return true;
}

void VisuWindowList::SetAudibleClock(std::function<int64_t()> clock) {
  // The lock keeps the function from being replaced while a read is calling it.
  std::lock_guard<std::mutex> guard(lock_);
  audibleClock_ = std::move(clock);
}

void VisuWindowList::Clear() {
  {
    const std::vector<VisuGroupWindow*> windows = std::move(windows_);
    windows_.clear();
    for (VisuGroupWindow* w : windows) deferred_.push_back(w);
    PurgeDeferred();
  }
  // Declared outside the locked block, so the analysers are destroyed after the lock is released
  // and their destructors may use the group's locking methods.
  std::vector<VisuRegistration> gone;
  {
    std::lock_guard<std::mutex> guard(lock_);
    gone.swap(registrations_);
    registered_.store(0, std::memory_order_release);
    std::vector<float>().swap(ring_);
    capacity_ = 0;
    writeSample_ = 0;
    wrap_ = 0;
  }
}

}  // namespace rx
