/*
 * Filters audio blocks with one state per channel and swaps in new tap sets between blocks.
 * SetTaps builds the states off the audio thread, parks them as pending and raises swap_; Process
 * on channel 0 claims that word, moves the delay lines and leaves the old states as retired. The
 * next SetTaps frees those.
 */
#include "effects/dsp/fir_filter.h"

#include <cstring>
#include <thread>

#include "engine/core/memory.h"
#include "platform/dsp/dsp_status.h"

using rx::dsp::FIRState;
using rx::dsp::kStsNullPtrErr;
using rx::dsp::kStsOk;
using rx::dsp::kStsSizeErr;

CFIRFilter::~CFIRFilter() {
  // Release every handle once, though it may stand in several slots.
  for (int c = 0; c < 2; ++c) {
    FIRState* cur = current_[c].load(std::memory_order_relaxed);
    // After the first tap set the pending slot still holds the current state, so repeated handles
    // are nulled before the loop frees the slots.
    if (pending_[c] == cur) pending_[c] = nullptr;
    if (retired_[c] == cur) retired_[c] = nullptr;
    if (retired_[c] == pending_[c]) retired_[c] = nullptr;
    for (FIRState* s : {cur, pending_[c], retired_[c]}) status_.store(rx::dsp::FIRStateFree(s));
    current_[c].store(nullptr);
    pending_[c] = retired_[c] = nullptr;
  }
  rx::MyGlobalFreeMemPtr(scratch_, static_cast<int64_t>(scratchLength_) * 4, rx::mem::kAnalysis);
}

void CFIRFilter::ReleaseState(int c, FIRState* state) {
  if (state == nullptr) return;
  if (pending_[c] == state) pending_[c] = nullptr;
  if (retired_[c] == state) retired_[c] = nullptr;
  status_.store(rx::dsp::FIRStateFree(state), std::memory_order_relaxed);
}

int CFIRFilter::SetTaps(const float* taps, int32_t tapCount, const float* const* initialDelayLines,
                        int32_t channelCount) {
  if (taps == nullptr) return kStsNullPtrErr;
  if (tapCount < 1 || channelCount < 0 || channelCount > 2) return kStsSizeErr;
  std::lock_guard<std::mutex> lock(setTapsMutex_);

  // Withdraw a pending swap, or wait for a running one to end: afterwards
  // the audio thread touches only current states until swap_ is pending
  // again. A swap only copies two delay lines, so the wait is short.
  for (;;) {
    // Once the word reads idle, the pending and retired slots and the scratch belong to this
    // thread. The weak exchange may fail spuriously, and the loop then looks again.
    int32_t s = swap_.load(std::memory_order_acquire);
    if (s == kIdle) break;
    if (s == kPending && swap_.compare_exchange_weak(s, kIdle, std::memory_order_acq_rel)) break;
    if (s == kSwapping) std::this_thread::yield();
  }

  for (int c = 0; c < 2; ++c) {
    FIRState* r = retired_[c];
    retired_[c] = nullptr;
    if (r != nullptr && r != current_[c].load(std::memory_order_relaxed)) ReleaseState(c, r);
  }

  const int32_t count = channelCount == 0 ? channelCount_.load(std::memory_order_relaxed) : channelCount;
  FIRState* made[2] = {};
  for (int c = 0; c < count; ++c) {
    // Initial delay lines last only for the first tap set: SwapDelayLines overwrites those of a
    // later one.
    const float* dly = initialDelayLines != nullptr ? initialDelayLines[c] : nullptr;
    const int st = rx::dsp::FIRStateCreate(&made[c], taps, tapCount, dly);
    status_.store(st, std::memory_order_relaxed);
    if (st != kStsOk) {
      for (FIRState* m : made) rx::dsp::FIRStateFree(m);
      return st;
    }
  }

  // The scratch never shrinks, so it holds the delay line of the current state as well as that of
  // the new one. Its replacement is allocated before the old block goes, which keeps the old one
  // on failure.
  if (tapCount > scratchLength_) {
    auto* s = static_cast<float*>(rx::MyGlobalAllocMemPtr(static_cast<int64_t>(tapCount) * 4, rx::mem::kAnalysis));
    if (s == nullptr) {
      for (FIRState* m : made) rx::dsp::FIRStateFree(m);
      return status_ = rx::dsp::kStsMemAllocErr;
    }
    rx::MyGlobalFreeMemPtr(scratch_, static_cast<int64_t>(scratchLength_) * 4, rx::mem::kAnalysis);
    scratch_ = s;
    scratchLength_ = tapCount;
  }

  for (int c = 0; c < count; ++c) {
    FIRState* p = pending_[c];
    pending_[c] = nullptr;
    // A withdrawn set still sits here unused and is freed; the state made current by the first
    // call must survive.
    if (p != nullptr && p != current_[c].load(std::memory_order_relaxed)) ReleaseState(c, p);
    pending_[c] = made[c];
  }

  if (current_[0].load(std::memory_order_acquire) == nullptr) {
    // The first tap set: no audio ran through this filter yet.
    for (int c = 0; c < count; ++c) current_[c].store(pending_[c], std::memory_order_release);
    channelCount_.store(count, std::memory_order_release);
    return status_.load(std::memory_order_relaxed);
  }
  channelCount_.store(count, std::memory_order_release);
  // Stored last: the release makes the pending states, scratch and channel count visible to the
  // thread that claims the swap.
  swap_.store(kPending, std::memory_order_release);
  return status_.load(std::memory_order_relaxed);
}

void CFIRFilter::SwapDelayLines() {
  const int32_t count = channelCount_.load(std::memory_order_acquire);
  for (int c = 0; c < count; ++c) {
    FIRState* next = pending_[c];
    FIRState* cur = current_[c].load(std::memory_order_relaxed);
    if (next == nullptr || next == cur) continue;
    // Zeros cover the positions the old line doesn't reach: going from 64 to 100 taps carries 64
    // samples and leaves 36 zeros.
    std::memset(scratch_, 0, static_cast<size_t>(scratchLength_) * 4);
    if (cur != nullptr) rx::dsp::FIRGetDelayLine(cur, scratch_);
    rx::dsp::FIRSetDelayLine(next, scratch_);
    retired_[c] = cur;
    current_[c].store(next, std::memory_order_release);
    pending_[c] = nullptr;
  }
}

void CFIRFilter::Process(const float* source, float* destination, int32_t length, int32_t channel, bool swapFirst) {
  if (channel < 0 || channel > 1) return;
  // One claim swaps every channel, so channel 0 must come first in a block for both channels to
  // change taps together. If SetTaps has withdrawn the swap, the exchange fails and the current
  // states go on filtering.
  if (channel == 0 && swapFirst) {
    int32_t expected = kPending;
    if (swap_.compare_exchange_strong(expected, kSwapping, std::memory_order_acq_rel)) {
      SwapDelayLines();
      swap_.store(kIdle, std::memory_order_release);
    }
  }
  status_.store(rx::dsp::FIRFilter(current_[channel].load(std::memory_order_acquire), source, destination, length),
                std::memory_order_relaxed);
}

bool CFIRFilter::IsReady(int32_t channel) const {
  return channel >= 0 && channel < channelCount_.load(std::memory_order_acquire) && channel < 2 &&
         current_[channel].load(std::memory_order_acquire) != nullptr;
}

int32_t CFIRFilter::CurrentTapCount(int32_t channel) const {
  if (channel < 0 || channel > 1) return 0;
  return rx::dsp::FIRTapCount(current_[channel].load(std::memory_order_acquire));
}

int FIRDirect(const FIRTapsDesc* taps, FIRDelayDesc* delay, const float* source, float* destination, int32_t count) {
  if (taps == nullptr || delay == nullptr) return kStsNullPtrErr;
  return rx::dsp::FIRDirect(source, destination, count, taps->taps, taps->count, delay->line, &delay->index);
}
