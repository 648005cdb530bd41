#pragma once
// A single-rate FIR filter for up to two channels whose taps can be replaced
// while audio runs, without a click: the new filter takes over the old one's
// delay line at a block boundary.
//
// Hand-over: SetTaps (user-interface thread) prepares pending states and
// publishes them through one atomic word (idle, pending, swapping); Process
// (audio thread) claims a pending swap with a compare-and-swap, moves the
// delay lines and publishes the new current states. The user-interface
// thread never frees a current state, and frees pending or retired states
// only after it has withdrawn the pending swap and seen no swap running.
#include <atomic>
#include <cstdint>
#include <mutex>

#include "effects/compute/fft_helpers.h"
#include "platform/dsp/fir.h"

class CFIRFilter : public BlockFIRFilter {
 public:
  CFIRFilter() = default;
  ~CFIRFilter() override;
  CFIRFilter(const CFIRFilter&) = delete;
  CFIRFilter& operator=(const CFIRFilter&) = delete;

  // --- User-interface thread (audio may run) ---

  // Prepares new states for every channel from one tap set (callers on
  // several non-audio threads are serialised); initialDelayLines
  // is null or one pointer per channel (null: zeros; newest sample first).
  // A channel count of 0 keeps the previous count. The first call makes the
  // states current at once; later ones leave a swap pending until the next
  // Process of channel 0 with swapFirst. Answers the status; a tap count
  // below 1, no taps or a channel count above 2 change nothing.
  int SetTaps(const float* taps, int32_t tapCount, const float* const* initialDelayLines, int32_t channelCount);

  // --- Audio thread: no allocation, no wait ---

  // Channel 0 with swapFirst takes a pending tap set first; then filters
  // length samples of the channel with its current state. A channel above 1
  // does nothing.
  void Process(const float* source, float* destination, int32_t length, int32_t channel, bool swapFirst) override;

  // Any thread.
  bool IsReady(int32_t channel) const override;
  int32_t Status() const { return status_.load(std::memory_order_relaxed); }
  int32_t ChannelCount() const { return channelCount_.load(std::memory_order_acquire); }
  bool SwapPending() const { return swap_.load(std::memory_order_acquire) == kPending; }
  int32_t CurrentTapCount(int32_t channel) const;

 private:
  enum : int32_t { kIdle = 0, kPending = 1, kSwapping = 2 };
  void SwapDelayLines();  // audio thread, inside a claimed swap
  void ReleaseState(int channel, rx::dsp::FIRState* state);

  std::atomic<int32_t> status_{-9};
  std::atomic<rx::dsp::FIRState*> current_[2] = {};
  rx::dsp::FIRState* pending_[2] = {};
  rx::dsp::FIRState* retired_[2] = {};
  float* scratch_ = nullptr;  // MemType 24; carries a delay line across a swap
  int32_t scratchLength_ = 0;
  std::atomic<int32_t> channelCount_{0};
  std::atomic<int32_t> swap_{kIdle};
  // Serialises the tap-setting threads: the pending and retired slots and
  // the scratch belong to one of them at a time. The audio thread never
  // takes it.
  std::mutex setTapsMutex_;
};

// One direct-form FIR step over a block on the caller's delay line.
struct FIRTapsDesc {
  const float* taps = nullptr;
  int32_t count = 0;
};
struct FIRDelayDesc {
  float* line = nullptr;  // 2 * tap count floats
  int32_t index = 0;      // advanced by the call
};
int FIRDirect(const FIRTapsDesc* taps, FIRDelayDesc* delay, const float* source, float* destination, int32_t count);
