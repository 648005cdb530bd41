#include "platform/audio/wave.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>

#include "platform/audio/wave_device.h"
#include "platform/base/realtime_watch.h"
#include "platform/base/wake_event.h"

namespace rx::audio {

// ---- formats ---------------------------------------------------------------------

WaveFormat MakeWaveFormat(int channels, uint32_t rate, int bits, bool isFloat) {
  WaveFormat f;
  f.tag = isFloat ? kWaveTagFloat : kWaveTagPcm;
  f.channels = static_cast<uint16_t>(channels);
  f.sampleRate = rate;
  f.bitsPerSample = static_cast<uint16_t>(bits);
  f.blockAlign = static_cast<uint16_t>(channels * ((bits + 7) / 8));
  f.avgBytesPerSec = rate * f.blockAlign;
  return f;
}

WaveFormat MakeExtensibleFormat(const WaveFormat& plain, uint32_t channelMask) {
  WaveFormat f = plain;
  f.subFormat = plain.tag == kWaveTagExtensible ? plain.subFormat : plain.tag;
  f.tag = kWaveTagExtensible;
  f.validBits = plain.bitsPerSample;
  f.channelMask = channelMask;
  return f;
}

bool IsFloatFormat(const WaveFormat& format) {
  return format.tag == kWaveTagFloat || (format.tag == kWaveTagExtensible && format.subFormat == kWaveTagFloat);
}

std::string WaveFormatProblem(const WaveFormat& f) {
  const uint16_t kind = f.tag == kWaveTagExtensible ? f.subFormat : f.tag;
  if (kind != kWaveTagPcm && kind != kWaveTagFloat) return "unknown format tag " + std::to_string(f.tag);
  if (f.channels < 1 || f.channels > kWaveMaxChannels) return std::to_string(f.channels) + " channels";
  const int bits = f.bitsPerSample;
  if (kind == kWaveTagFloat ? bits != 32 : (bits != 8 && bits != 16 && bits != 24 && bits != 32)) {
    return std::to_string(bits) + " bits";
  }
  if (f.tag == kWaveTagExtensible && (f.validBits == 0 || f.validBits > bits)) {
    return std::to_string(f.validBits) + " valid bits";
  }
  if (f.sampleRate < 1000 || f.sampleRate > 768000) return std::to_string(f.sampleRate) + " Hz";
  if (f.blockAlign != f.channels * (bits / 8)) return "block align " + std::to_string(f.blockAlign);
  if (f.avgBytesPerSec != f.sampleRate * f.blockAlign) return "byte rate " + std::to_string(f.avgBytesPerSec);
  return {};
}

// ---- time ------------------------------------------------------------------------

namespace {
uint32_t SteadyMilliseconds() {
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}
std::atomic<uint32_t (*)()> g_timeSource{&SteadyMilliseconds};
}  // namespace

uint32_t TimeGetTime() { return g_timeSource.load(std::memory_order_acquire)(); }
void SetTimeSource(uint32_t (*source)()) {
  g_timeSource.store(source != nullptr ? source : &SteadyMilliseconds, std::memory_order_release);
}

// ---- the device list -----------------------------------------------------------------

namespace {
std::mutex& ListMutex() {
  static std::mutex m;
  return m;
}
WaveDeviceList& CurrentList() {
  static WaveDeviceList list;
  return list;
}
// A copy of the list, made once on first use: the default list asks
// PortAudio, which is slow and must not run per call.
WaveDeviceList Devices() {
  std::lock_guard lock(ListMutex());
  WaveDeviceList& list = CurrentList();
  if (list.outputs.empty() && list.inputs.empty()) list = DefaultWaveDevices();
  return list;
}
}  // namespace

void SetWaveDevices(WaveDeviceList list) {
  std::lock_guard lock(ListMutex());
  CurrentList() = std::move(list);
}

// ---- the queue and device thread of one handle ------------------------------------------

namespace {

// A stack of headers linked through their own `next`, which any thread
// pushes onto without a lock; its taker takes it whole.
void PushHeader(std::atomic<WaveHeader*>& stack, WaveHeader* h) {
  WaveHeader* top = stack.load(std::memory_order_relaxed);
  do {
    h->next = top;
  } while (!stack.compare_exchange_weak(top, h, std::memory_order_release, std::memory_order_relaxed));
}

// The whole stack, oldest first.
WaveHeader* TakeHeaders(std::atomic<WaveHeader*>& stack) {
  WaveHeader* h = stack.exchange(nullptr, std::memory_order_acquire);
  WaveHeader* ordered = nullptr;
  while (h != nullptr) {
    WaveHeader* next = h->next;
    h->next = ordered;
    ordered = h;
    h = next;
  }
  return ordered;
}

// The headers given to a device, the ones it is done with, and the thread
// that calls the owner back. Headers are linked through their own `next`,
// so queueing never allocates.
//
// The device side (a sound card's callback, a null or file device's
// thread) moves bytes through the queue once a buffer and may not wait, so
// nothing it touches takes a lock: new headers come to it on a lock-free
// stack, it owns the queue they join, and it hands the used ones back on
// another such stack and wakes the handle's thread through an event
// descriptor. Only a reset or stop, from the owner's side, takes the queue
// away from it for a moment (QueueControl); the device side then moves
// nothing that buffer instead of waiting (QueueClaim).
class DeviceQueue {
 public:
  virtual ~DeviceQueue() = default;

  void StartThread() {
    thread_ = std::thread([this] { Run(); });
  }

  // Ends the device thread after it called back what is done; the
  // closing message is its last call.
  void StopThread() {
    quitting_.store(true, std::memory_order_release);
    wake_.Wake();
    if (thread_.joinable()) thread_.join();
  }

  bool OnDeviceThread() const { return std::this_thread::get_id() == threadId_.load(); }

  // Not on the device side: waits for the handle's thread.
  void WaitDelivered() {
    if (OnDeviceThread()) return;
    const uint64_t handed = handed_.load(std::memory_order_acquire);
    std::unique_lock lock(deliveredMutex_);
    deliveredChanged_.wait(lock, [&] { return delivered_ >= handed; });
  }

  std::shared_ptr<WaveFaults> faults;

 protected:
  virtual void Call(WaveMessage message, WaveHeader* header) = 0;
  virtual WaveMessage OpenMessage() const = 0;
  virtual WaveMessage CloseMessage() const = 0;
  virtual WaveMessage DoneMessage() const = 0;

  // The device side's hold on the queue for one buffer; false (and no
  // hold) while a QueueControl has it.
  class QueueClaim {
   public:
    explicit QueueClaim(DeviceQueue& q) : q_(q) {
      q_.claimed_.store(true, std::memory_order_seq_cst);
      held_ = !q_.controlled_.load(std::memory_order_seq_cst);
      if (!held_) q_.claimed_.store(false, std::memory_order_release);
    }
    ~QueueClaim() {
      if (held_) q_.claimed_.store(false, std::memory_order_release);
    }
    QueueClaim(const QueueClaim&) = delete;
    QueueClaim& operator=(const QueueClaim&) = delete;
    explicit operator bool() const { return held_; }

   private:
    DeviceQueue& q_;
    bool held_;
  };

  // The owner's side (not the device side): the queue for a reset or stop,
  // once the device side's buffer in progress is done.
  class QueueControl {
   public:
    explicit QueueControl(DeviceQueue& q) : q_(q), one_(q.control_) {
      q_.controlled_.store(true, std::memory_order_seq_cst);
      if (q_.claimed_.load(std::memory_order_seq_cst)) {
        rx::platform::NoteLockWait();
        while (q_.claimed_.load(std::memory_order_seq_cst)) std::this_thread::yield();
      }
    }
    ~QueueControl() { q_.controlled_.store(false, std::memory_order_release); }
    QueueControl(const QueueControl&) = delete;
    QueueControl& operator=(const QueueControl&) = delete;

   private:
    DeviceQueue& q_;
    std::lock_guard<std::mutex> one_;  // one control at a time
  };

  // Any thread, without a lock: the header counts as the handle's from now
  // until its DONE/DATA callback returns.
  void Arrive(WaveHeader* h) {
    live_.fetch_add(1, std::memory_order_acq_rel);
    PushHeader(arrivals_, h);
  }

  // The queue's holder: the arrivals join the queue in the order they came.
  void TakeArrivals() {
    WaveHeader* ordered = TakeHeaders(arrivals_);
    while (ordered != nullptr) {
      WaveHeader* h = ordered;
      ordered = h->next;
      Enqueue(h);
    }
  }
  void Enqueue(WaveHeader* h) {
    h->next = nullptr;
    h->deviceOffset = 0;
    if (tail_ != nullptr) tail_->next = h; else head_ = h;
    tail_ = h;
  }
  WaveHeader* PopQueued() {
    WaveHeader* h = head_;
    if (h == nullptr) return nullptr;
    head_ = h->next;
    if (head_ == nullptr) tail_ = nullptr;
    h->next = nullptr;
    return h;
  }
  // The queue's holder: the header goes to the handle's thread, which
  // WakeDeviceThread then wakes.
  void HandBack(WaveHeader* h) {
    handed_.fetch_add(1, std::memory_order_acq_rel);
    PushHeader(done_, h);
  }
  // Any thread; never blocks.
  void WakeDeviceThread() { wake_.Wake(); }
  // Headers written or added whose callback has not returned yet.
  bool Busy() const { return live_.load(std::memory_order_acquire) != 0; }

  // Owned by whoever holds the queue: the device side under a QueueClaim,
  // a reset or stop under a QueueControl.
  WaveHeader* head_ = nullptr;
  WaveHeader* tail_ = nullptr;

 private:
  void Run() {
    threadId_.store(std::this_thread::get_id());
    Call(OpenMessage(), nullptr);
    for (;;) {
      WaveHeader* h = TakeHeaders(done_);
      if (h == nullptr) {
        // StopThread comes after the last hand-back: what is left was
        // handed before it.
        if (quitting_.load(std::memory_order_acquire) && (h = TakeHeaders(done_)) == nullptr) break;
        if (h == nullptr) {
          wake_.Sleep(rx::platform::WakeEvent::kNoLimit);
          continue;
        }
      }
      while (h != nullptr) {
        WaveHeader* next = h->next;
        h->next = nullptr;
        if (faults && faults->lateDoneMs.load() > 0) {
          std::this_thread::sleep_for(std::chrono::milliseconds(faults->lateDoneMs.load()));
        }
        h->flags = (h->flags | kWhdrDone) & ~kWhdrInQueue;
        Call(DoneMessage(), h);
        live_.fetch_sub(1, std::memory_order_acq_rel);
        {
          std::lock_guard lock(deliveredMutex_);
          ++delivered_;
        }
        deliveredChanged_.notify_all();
        h = next;
      }
    }
    Call(CloseMessage(), nullptr);
  }

  // Newest first, linked through their `next`.
  std::atomic<WaveHeader*> arrivals_{nullptr};
  std::atomic<WaveHeader*> done_{nullptr};
  std::atomic<int64_t> live_{0};
  std::atomic<uint64_t> handed_{0};
  std::atomic<bool> claimed_{false};
  std::atomic<bool> controlled_{false};
  std::mutex control_;
  rx::platform::WakeEvent wake_;
  std::mutex deliveredMutex_;
  std::condition_variable deliveredChanged_;
  uint64_t delivered_ = 0;  // callbacks returned, under deliveredMutex_
  std::atomic<bool> quitting_{false};
  std::thread thread_;
  std::atomic<std::thread::id> threadId_{};
};

// Live handles, so that a stale or foreign pointer is refused instead of used.
// The playback thread asks on every write and position read, so the check
// takes no lock: handles sit in a fixed table of atomic slots. Only past
// its size do further handles go to a set under a mutex, and only then does
// a check of an unlisted pointer look there.
constexpr std::size_t kLiveSlots = 256;
std::atomic<const void*>& LiveSlot(std::size_t i) {
  static std::atomic<const void*> slots[kLiveSlots] = {};
  return slots[i];
}
std::atomic<int> g_overflowHandles{0};
std::mutex& HandleMutex() {
  static std::mutex m;
  return m;
}
std::set<const void*>& Handles() {
  static std::set<const void*> s;
  return s;
}
bool IsLive(const void* h) {
  if (h == nullptr) return false;
  for (std::size_t i = 0; i < kLiveSlots; ++i) {
    if (LiveSlot(i).load(std::memory_order_acquire) == h) return true;
  }
  if (g_overflowHandles.load(std::memory_order_acquire) == 0) return false;
  std::lock_guard lock(HandleMutex());
  return Handles().count(h) != 0;
}
void AddLive(const void* h) {
  for (std::size_t i = 0; i < kLiveSlots; ++i) {
    const void* empty = nullptr;
    if (LiveSlot(i).compare_exchange_strong(empty, h, std::memory_order_acq_rel)) return;
  }
  std::lock_guard lock(HandleMutex());
  Handles().insert(h);
  g_overflowHandles.fetch_add(1, std::memory_order_release);
}
void RemoveLive(const void* h) {
  for (std::size_t i = 0; i < kLiveSlots; ++i) {
    const void* mine = h;
    if (LiveSlot(i).compare_exchange_strong(mine, nullptr, std::memory_order_acq_rel)) return;
  }
  std::lock_guard lock(HandleMutex());
  if (Handles().erase(h) != 0) g_overflowHandles.fetch_sub(1, std::memory_order_release);
}

uint64_t Answer(WaveTime* time, uint64_t bytes, const WaveFormat& format, const WaveFaults* faults) {
  int64_t frames = static_cast<int64_t>(bytes / format.blockAlign);
  if (faults != nullptr) frames = std::max<int64_t>(0, frames + faults->positionShift.load());
  const bool inBytes = time->type == WaveTimeType::kBytes || (faults != nullptr && faults->positionInBytes.load());
  time->type = inBytes ? WaveTimeType::kBytes : WaveTimeType::kSamples;
  time->value = inBytes ? static_cast<uint64_t>(frames) * format.blockAlign : static_cast<uint64_t>(frames);
  return time->value;
}

int Prepare(WaveHeader* h) {
  if (h == nullptr || (h->data == nullptr && h->bufferLength != 0)) return kWaveInvalidParam;
  h->flags |= kWhdrPrepared;
  return kWaveNoError;
}

int Unprepare(WaveHeader* h) {
  if (h == nullptr) return kWaveInvalidParam;
  if ((h->flags & kWhdrInQueue) != 0) return kWaveStillPlaying;
  h->flags &= ~kWhdrPrepared;
  return kWaveNoError;
}

int CheckQueueable(WaveHeader* h) {
  if (h == nullptr || h->data == nullptr || h->bufferLength == 0) return kWaveInvalidParam;
  if ((h->flags & kWhdrPrepared) == 0) return kWaveUnprepared;
  if ((h->flags & kWhdrInQueue) != 0) return kWaveStillPlaying;
  return kWaveNoError;
}

}  // namespace

// ---- output ----------------------------------------------------------------------

class WaveOut final : public DeviceQueue, public WaveOutPort {
 public:
  WaveOut(const WaveFormat& format, WaveOutProc proc, void* instance)
      : format_(format), proc_(proc), instance_(instance) {}

  int Open(WaveOutDevice& device) {
    const int result = device.Open(format_, this, &endpoint_);
    if (result != kWaveNoError) return result;
    StartThread();
    return kWaveNoError;
  }

  int Close() {
    if (OnDeviceThread()) return kWaveError;
    if (Busy()) return kWaveStillPlaying;
    endpoint_.reset();
    StopThread();
    return kWaveNoError;
  }

  // The playback thread's call once a buffer: takes no lock. The header is
  // the writer's until it is queued, so its checks need none either.
  int Write(WaveHeader* h) {
    if (const int problem = CheckQueueable(h); problem != kWaveNoError) return problem;
    if (faults) {
      int left = faults->writesBeforeFailure.load();
      do {
        if (left == 0) return kWaveError;
      } while (left > 0 && !faults->writesBeforeFailure.compare_exchange_weak(left, left - 1));
    }
    h->flags = (h->flags & ~kWhdrDone) | kWhdrInQueue;
    // Counted before it arrives, so that a pull never takes more than is counted.
    pending_.fetch_add(h->bufferLength);
    Arrive(h);
    if (endpoint_) endpoint_->Wake();
    return kWaveNoError;
  }

  void SetPaused(bool paused) {
    paused_.store(paused, std::memory_order_release);
    if (!paused && endpoint_) endpoint_->Wake();
  }

  void Reset() {
    {
      QueueControl control(*this);
      TakeArrivals();
      uint64_t left = 0;
      while (WaveHeader* h = PopQueued()) {
        left += h->bufferLength - h->deviceOffset;
        HandBack(h);
      }
      pending_.fetch_sub(left);
      played_.store(0, std::memory_order_release);
    }
    WakeDeviceThread();
    WaitDelivered();
  }

  // Lock-free: the playback thread asks once a buffer.
  int Position(WaveTime* time) {
    Answer(time, played_.load(std::memory_order_acquire), format_, faults.get());
    return kWaveNoError;
  }

  // The device side, once a buffer: takes no lock, allocates nothing.
  std::size_t Pull(uint8_t* dst, std::size_t bytes) override {
    std::size_t taken = 0;
    bool handed = false;
    {
      QueueClaim claim(*this);
      if (!claim || paused_.load(std::memory_order_acquire)) return 0;
      TakeArrivals();
      while (taken < bytes && head_ != nullptr) {
        WaveHeader* h = head_;
        const std::size_t n = std::min<std::size_t>(bytes - taken, h->bufferLength - h->deviceOffset);
        if (dst != nullptr) std::memcpy(dst + taken, h->data + h->deviceOffset, n);
        h->deviceOffset += static_cast<uint32_t>(n);
        taken += n;
        if (h->deviceOffset == h->bufferLength) {
          HandBack(PopQueued());
          handed = true;
        }
      }
      pending_.fetch_sub(taken);
      played_.fetch_add(taken, std::memory_order_release);
    }
    if (handed) WakeDeviceThread();
    return taken;
  }

  std::size_t Pending() override {
    return paused_.load(std::memory_order_acquire) ? 0 : static_cast<std::size_t>(pending_.load());
  }

  void WaitDelivered() override { DeviceQueue::WaitDelivered(); }
  void SetFaults(std::shared_ptr<WaveFaults> f) override { faults = std::move(f); }

 protected:
  void Call(WaveMessage message, WaveHeader* header) override {
    if (proc_ != nullptr) proc_(this, message, instance_, header);
  }
  WaveMessage OpenMessage() const override { return WaveMessage::kOutOpen; }
  WaveMessage CloseMessage() const override { return WaveMessage::kOutClose; }
  WaveMessage DoneMessage() const override { return WaveMessage::kOutDone; }

 private:
  const WaveFormat format_;
  const WaveOutProc proc_;
  void* const instance_;
  std::unique_ptr<WaveEndpoint> endpoint_;
  std::atomic<bool> paused_{false};
  // Bytes written and not yet pulled: added by Write, taken by the queue's holder.
  std::atomic<uint64_t> pending_{0};
  // Bytes since open or reset: written by the queue's holder, read by any thread.
  std::atomic<uint64_t> played_{0};
};

int WaveOutDeviceCount() { return static_cast<int>(Devices().outputs.size()); }

int WaveOutGetCaps(int device, WaveCaps* caps) {
  const WaveDeviceList list = Devices();
  if (caps == nullptr) return kWaveInvalidParam;
  if (device < 0 || device >= static_cast<int>(list.outputs.size())) return kWaveBadDeviceId;
  *caps = list.outputs[device]->Caps();
  return kWaveNoError;
}

int WaveOutGetVolume(int device, uint32_t* volume) {
  const WaveDeviceList list = Devices();
  if (volume == nullptr) return kWaveInvalidParam;
  if (device < 0 || device >= static_cast<int>(list.outputs.size())) return kWaveBadDeviceId;
  return list.outputs[device]->GetVolume(volume);
}

int WaveOutSetVolume(int device, uint32_t volume) {
  const WaveDeviceList list = Devices();
  if (device < 0 || device >= static_cast<int>(list.outputs.size())) return kWaveBadDeviceId;
  return list.outputs[device]->SetVolume(volume);
}

int WaveOutOpen(WaveOut** handle, int device, const WaveFormat& format, WaveOutProc proc, void* instance,
                unsigned flags) {
  if (handle != nullptr) *handle = nullptr;
  const WaveDeviceList list = Devices();
  if (device < 0 || device >= static_cast<int>(list.outputs.size())) return kWaveBadDeviceId;
  if (!WaveFormatProblem(format).empty()) return kWaveBadFormat;
  WaveOutDevice& d = *list.outputs[device];
  if (const int r = d.CheckFormat(format); r != kWaveNoError) return r;
  if ((flags & kWaveFormatQuery) != 0) return kWaveNoError;
  if (handle == nullptr) return kWaveInvalidParam;
  auto out = std::make_unique<WaveOut>(format, proc, instance);
  if (const int r = out->Open(d); r != kWaveNoError) return r;
  *handle = out.release();
  AddLive(*handle);
  return kWaveNoError;
}

int WaveOutClose(WaveOut* handle) {
  if (!IsLive(handle)) return kWaveInvalidHandle;
  if (const int r = handle->Close(); r != kWaveNoError) return r;
  RemoveLive(handle);
  delete handle;
  return kWaveNoError;
}

int WaveOutPrepareHeader(WaveOut* handle, WaveHeader* header) {
  return IsLive(handle) ? Prepare(header) : kWaveInvalidHandle;
}
int WaveOutUnprepareHeader(WaveOut* handle, WaveHeader* header) {
  return IsLive(handle) ? Unprepare(header) : kWaveInvalidHandle;
}
int WaveOutWrite(WaveOut* handle, WaveHeader* header) {
  return IsLive(handle) ? handle->Write(header) : kWaveInvalidHandle;
}
int WaveOutPause(WaveOut* handle) {
  if (!IsLive(handle)) return kWaveInvalidHandle;
  handle->SetPaused(true);
  return kWaveNoError;
}
int WaveOutRestart(WaveOut* handle) {
  if (!IsLive(handle)) return kWaveInvalidHandle;
  handle->SetPaused(false);
  return kWaveNoError;
}
int WaveOutReset(WaveOut* handle) {
  if (!IsLive(handle)) return kWaveInvalidHandle;
  handle->Reset();
  return kWaveNoError;
}
int WaveOutGetPosition(WaveOut* handle, WaveTime* time) {
  if (!IsLive(handle)) return kWaveInvalidHandle;
  if (time == nullptr) return kWaveInvalidParam;
  return handle->Position(time);
}

// ---- input -----------------------------------------------------------------------

class WaveIn final : public DeviceQueue, public WaveInPort {
 public:
  WaveIn(const WaveFormat& format, WaveInProc proc, void* instance)
      : format_(format), proc_(proc), instance_(instance) {}

  int Open(WaveInDevice& device) {
    const int result = device.Open(format_, this, &endpoint_);
    if (result != kWaveNoError) return result;
    StartThread();
    return kWaveNoError;
  }

  int Close() {
    if (OnDeviceThread()) return kWaveError;
    if (Busy()) return kWaveStillPlaying;
    started_.store(false, std::memory_order_release);
    endpoint_.reset();
    StopThread();
    return kWaveNoError;
  }

  // The recording's call once a buffer (often from its DATA callback):
  // takes no lock. The header is the adder's until it is queued.
  int Add(WaveHeader* h) {
    if (const int problem = CheckQueueable(h); problem != kWaveNoError) return problem;
    h->flags = (h->flags & ~kWhdrDone) | kWhdrInQueue;
    h->bytesRecorded = 0;
    Arrive(h);
    if (endpoint_) endpoint_->Wake();
    return kWaveNoError;
  }

  void Start() {
    started_.store(true, std::memory_order_release);
    if (endpoint_) endpoint_->Wake();
  }

  // Stop gives back the partly filled header only; reset gives back all.
  void Stop(bool reset) {
    {
      QueueControl control(*this);
      started_.store(false, std::memory_order_release);
      TakeArrivals();
      while (head_ != nullptr && (reset || head_->deviceOffset > 0)) {
        WaveHeader* h = PopQueued();
        h->bytesRecorded = h->deviceOffset;
        HandBack(h);
        if (!reset) break;
      }
      if (reset) captured_.store(0, std::memory_order_release);
    }
    WakeDeviceThread();
    WaitDelivered();
  }

  // Lock-free: the recording asks once a buffer.
  int Position(WaveTime* time) {
    Answer(time, captured_.load(std::memory_order_acquire), format_, faults.get());
    return kWaveNoError;
  }

  // The device side, once a buffer: takes no lock, allocates nothing.
  std::size_t Push(const uint8_t* src, std::size_t bytes) override {
    std::size_t stored = 0;
    bool handed = false;
    {
      QueueClaim claim(*this);
      if (!claim || !started_.load(std::memory_order_acquire)) return 0;
      TakeArrivals();
      while (stored < bytes && head_ != nullptr) {
        WaveHeader* h = head_;
        const std::size_t n = std::min<std::size_t>(bytes - stored, h->bufferLength - h->deviceOffset);
        std::memcpy(h->data + h->deviceOffset, src + stored, n);
        h->deviceOffset += static_cast<uint32_t>(n);
        stored += n;
        if (h->deviceOffset == h->bufferLength) {
          h->bytesRecorded = h->bufferLength;
          HandBack(PopQueued());
          handed = true;
        }
      }
      captured_.fetch_add(bytes, std::memory_order_release);
    }
    if (handed) WakeDeviceThread();
    return stored;
  }

  bool Ready() override {
    if (!started_.load(std::memory_order_acquire)) return false;
    QueueClaim claim(*this);
    if (!claim) return false;
    TakeArrivals();
    return head_ != nullptr;
  }

  void WaitDelivered() override { DeviceQueue::WaitDelivered(); }
  void SetFaults(std::shared_ptr<WaveFaults> f) override { faults = std::move(f); }

 protected:
  void Call(WaveMessage message, WaveHeader* header) override {
    if (proc_ != nullptr) proc_(this, message, instance_, header);
  }
  WaveMessage OpenMessage() const override { return WaveMessage::kInOpen; }
  WaveMessage CloseMessage() const override { return WaveMessage::kInClose; }
  WaveMessage DoneMessage() const override { return WaveMessage::kInData; }

 private:
  const WaveFormat format_;
  const WaveInProc proc_;
  void* const instance_;
  std::unique_ptr<WaveEndpoint> endpoint_;
  std::atomic<bool> started_{false};
  // Bytes since open or reset: written by the queue's holder, read by any thread.
  std::atomic<uint64_t> captured_{0};
};

int WaveInDeviceCount() { return static_cast<int>(Devices().inputs.size()); }

int WaveInGetCaps(int device, WaveCaps* caps) {
  const WaveDeviceList list = Devices();
  if (caps == nullptr) return kWaveInvalidParam;
  if (device < 0 || device >= static_cast<int>(list.inputs.size())) return kWaveBadDeviceId;
  *caps = list.inputs[device]->Caps();
  return kWaveNoError;
}

int WaveInOpen(WaveIn** handle, int device, const WaveFormat& format, WaveInProc proc, void* instance,
               unsigned flags) {
  if (handle != nullptr) *handle = nullptr;
  const WaveDeviceList list = Devices();
  if (device < 0 || device >= static_cast<int>(list.inputs.size())) return kWaveBadDeviceId;
  if (!WaveFormatProblem(format).empty()) return kWaveBadFormat;
  WaveInDevice& d = *list.inputs[device];
  if (const int r = d.CheckFormat(format); r != kWaveNoError) return r;
  if ((flags & kWaveFormatQuery) != 0) return kWaveNoError;
  if (handle == nullptr) return kWaveInvalidParam;
  auto in = std::make_unique<WaveIn>(format, proc, instance);
  if (const int r = in->Open(d); r != kWaveNoError) return r;
  *handle = in.release();
  AddLive(*handle);
  return kWaveNoError;
}

int WaveInClose(WaveIn* handle) {
  if (!IsLive(handle)) return kWaveInvalidHandle;
  if (const int r = handle->Close(); r != kWaveNoError) return r;
  RemoveLive(handle);
  delete handle;
  return kWaveNoError;
}

int WaveInPrepareHeader(WaveIn* handle, WaveHeader* header) {
  return IsLive(handle) ? Prepare(header) : kWaveInvalidHandle;
}
int WaveInUnprepareHeader(WaveIn* handle, WaveHeader* header) {
  return IsLive(handle) ? Unprepare(header) : kWaveInvalidHandle;
}
int WaveInAddBuffer(WaveIn* handle, WaveHeader* header) {
  return IsLive(handle) ? handle->Add(header) : kWaveInvalidHandle;
}
int WaveInStart(WaveIn* handle) {
  if (!IsLive(handle)) return kWaveInvalidHandle;
  handle->Start();
  return kWaveNoError;
}
int WaveInStop(WaveIn* handle) {
  if (!IsLive(handle)) return kWaveInvalidHandle;
  handle->Stop(false);
  return kWaveNoError;
}
int WaveInReset(WaveIn* handle) {
  if (!IsLive(handle)) return kWaveInvalidHandle;
  handle->Stop(true);
  return kWaveNoError;
}
int WaveInMessage(WaveIn* handle, unsigned /*message*/, uintptr_t /*value*/) {
  // ALSA, PortAudio and the file and null back ends run at the rate they
  // were opened with; none follows a speed the program sends.
  return IsLive(handle) ? kWaveNotSupported : kWaveInvalidHandle;
}
int WaveInGetPosition(WaveIn* handle, WaveTime* time) {
  if (!IsLive(handle)) return kWaveInvalidHandle;
  if (time == nullptr) return kWaveInvalidParam;
  return handle->Position(time);
}

}  // namespace rx::audio
