#pragma once
// A design (coefficients, gains, lengths) made on the user-interface thread
// and handed to the audio thread without waiting. The settings thread
// edits a staged copy under the design lock and then publishes it whole
// into one of three slots; a block takes the last published slot with one
// atomic exchange. A block therefore never waits for a redesign, always
// runs one whole design, and runs the last one finished before it began,
// even while a later redesign is still being made (a lock held then would
// have kept back a finished edit too, heard a block late). A chain block
// that runs the effect in pieces runs one design in all.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <type_traits>

#include "effects/framework/chain_block_epoch.h"

template <class Design>
class DesignHandover {
  static_assert(std::is_trivially_copyable_v<Design>, "a block copies the design: it must not allocate");

 public:
  // Not on the audio thread. `edit` changes the staged design (the last one
  // made) under the design lock and publishes it.
  template <class Edit>
  void Redesign(Edit&& edit) {
    std::lock_guard<std::mutex> g(lock_);
    edit(staged_);
    slots_[back_] = staged_;
    back_ = ready_.exchange(back_ | kFresh, std::memory_order_acq_rel) & kIndex;
  }
  // Not on the audio thread: a copy of the staged design.
  Design Staged() {
    std::lock_guard<std::mutex> g(lock_);
    return staged_;
  }

  // Audio thread: the design this block runs. `taken` (optional) is set
  // when it is newer than the last block's, so the caller can move its
  // running state over. Never waits nor allocates.
  const Design& ForBlock(bool* taken = nullptr) {
    bool fresh = false;
    if (gate_.FirstInBlock() && (ready_.load(std::memory_order_acquire) & kFresh)) {
      front_ = ready_.exchange(front_, std::memory_order_acq_rel) & kIndex;
      fresh = true;
    }
    if (taken) *taken = fresh;
    return slots_[front_];
  }

  // Tests: the lock a redesign holds.
  std::mutex& DesignLock() { return lock_; }

 private:
  static constexpr uint32_t kIndex = 3u, kFresh = 4u;
  std::mutex lock_;  // settings side only
  Design staged_{};
  // Three slots: the settings side writes `back_`, the blocks read
  // `front_`, and `ready_` holds the one between them (with kFresh while
  // no block has taken it). Each side owns its own index.
  Design slots_[3]{};
  uint32_t back_ = 0;
  std::atomic<uint32_t> ready_{1};
  uint32_t front_ = 2;
  rx::effects::BlockSettingsGate gate_;
};
