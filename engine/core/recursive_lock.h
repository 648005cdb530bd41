#pragma once
// A recursive lock for locks taken on every audio block (effects, chains,
// the program-wide locks). Its holder's id sits beside a plain mutex, so
// taking it again costs no atomic read-modify-write and a free lock costs
// one try of the mutex. Any thread; never allocates.
#include <atomic>
#include <cstdint>

#include "platform/base/realtime_watch.h"

namespace rx {

namespace detail {
int64_t NextProgramThreadId();
}

// A small number per thread (1, 2, 3 ...), never 0 or -1. A constant
// initial value keeps the read a plain thread-local load.
inline int64_t ProgramThreadId() {
  thread_local int64_t id = 0;
  if (id == 0) [[unlikely]] id = detail::NextProgramThreadId();
  return id;
}

// A plain mutex whose free path is inline: one compare-and-swap to take it,
// one exchange to leave it; the kernel is asked only when a thread waits.
class FastMutex {
 public:
  bool try_lock() {
    int free = 0;
    return state_.compare_exchange_strong(free, 1, std::memory_order_acquire, std::memory_order_relaxed);
  }
  void lock() {
    if (try_lock()) return;
    rx::platform::NoteLockWait();
    // 2: held, and someone may be waiting, so the holder must wake one.
    while (state_.exchange(2, std::memory_order_acquire) != 0) state_.wait(2, std::memory_order_relaxed);
  }
  void unlock() {
    if (state_.exchange(0, std::memory_order_release) == 2) state_.notify_one();
  }

 private:
  std::atomic<int> state_{0};
};

class RecursiveLock {
 public:
  RecursiveLock() = default;
  RecursiveLock(const RecursiveLock&) = delete;
  RecursiveLock& operator=(const RecursiveLock&) = delete;

  // Only the holder ever stores its own id, so a relaxed read cannot show
  // this thread as holder unless it is.
  bool HeldByMe() const { return owner_.load(std::memory_order_relaxed) == ProgramThreadId(); }

  // Takes the lock without waiting; false leaves it untouched.
  [[nodiscard]] bool TryLock() {
    if (HeldByMe()) {
      Deepen();
      return true;
    }
    if (!mutex_.try_lock()) return false;
    Enter();
    return true;
  }
  void Lock() {
    if (HeldByMe()) {
      Deepen();
      return;
    }
    mutex_.lock();
    Enter();
  }
  // False (and nothing changed) when this thread does not hold the lock.
  bool Unlock() {
    if (!HeldByMe()) return false;
    const int32_t depth = depth_.load(std::memory_order_relaxed) - 1;
    if (depth > 0) {
      depth_.store(depth, std::memory_order_relaxed);
      return true;
    }
    depth_.store(0, std::memory_order_relaxed);
    owner_.store(0, std::memory_order_relaxed);
    mutex_.unlock();
    return true;
  }

  // For reports: the holder's id (0 when free) and how often it holds it.
  int64_t Owner() const { return owner_.load(std::memory_order_relaxed); }
  int32_t Depth() const { return depth_.load(std::memory_order_relaxed); }

  // The standard names, for std::lock_guard and std::unique_lock.
  void lock() { Lock(); }
  bool try_lock() { return TryLock(); }
  void unlock() { Unlock(); }

 private:
  void Deepen() { depth_.store(depth_.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed); }
  void Enter() {
    owner_.store(ProgramThreadId(), std::memory_order_relaxed);
    depth_.store(1, std::memory_order_relaxed);
  }

  FastMutex mutex_;
  std::atomic<int64_t> owner_{0};
  std::atomic<int32_t> depth_{0};
};

}  // namespace rx
