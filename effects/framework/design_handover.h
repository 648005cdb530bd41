#pragma once
// A design (coefficients, gains, lengths) made on the user-interface thread
// and handed to the audio thread without waiting. The settings thread
// edits a staged copy under the design lock; a block takes the staged copy
// when the lock is free and a newer one is there, and otherwise runs on
// with the design it had. A block therefore never waits for a redesign and
// always runs one whole design, the old or the new, never a mix of both;
// a chain block that runs the effect in pieces runs one design in all.
#include <cstdint>
#include <mutex>
#include <type_traits>

#include "effects/framework/chain_block_epoch.h"

template <class Design>
class DesignHandover {
  static_assert(std::is_trivially_copyable_v<Design>, "a block copies the design: it must not allocate");

 public:
  // Not on the audio thread. `edit` changes the staged design (the last one
  // made, which a block may not have taken yet) under the design lock; the
  // next free block takes it.
  template <class Edit>
  void Redesign(Edit&& edit) {
    std::lock_guard<std::mutex> g(lock_);
    edit(staged_);
    ++stagedVersion_;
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
    if (!gate_.FirstInBlock()) {
      if (taken) *taken = false;
      return running_;
    }
    std::unique_lock<std::mutex> g(lock_, std::try_to_lock);
    const bool fresh = g.owns_lock() && stagedVersion_ != runningVersion_;
    if (fresh) {
      running_ = staged_;
      runningVersion_ = stagedVersion_;
    }
    if (taken) *taken = fresh;
    return running_;
  }

  // Tests: the lock a redesign holds.
  std::mutex& DesignLock() { return lock_; }

 private:
  std::mutex lock_;
  Design staged_{};
  Design running_{};
  uint64_t stagedVersion_ = 0;
  uint64_t runningVersion_ = 0;
  rx::effects::BlockSettingsGate gate_;
};
