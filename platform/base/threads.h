#pragma once
// Threads and synchronisation for code that must not depend on Qt.
// Plain atomics come from <atomic>; these add what the standard library lacks:
// a recursive lock that reports its owner and can wait with a time limit,
// Windows-style auto/manual reset events, and named threads with a priority
// hint.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace rx::platform {

// Waits forever when given as a timeout.
inline constexpr uint32_t kInfinite = 0xFFFFFFFFu;

// The kernel thread id of the caller (never 0).
using ThreadId = uint64_t;
ThreadId CurrentThreadId();

class RecursiveLock {
 public:
  RecursiveLock() = default;
  RecursiveLock(const RecursiveLock&) = delete;
  RecursiveLock& operator=(const RecursiveLock&) = delete;

  void Lock();
  // Takes the lock within timeoutMs (0: only when free or already ours;
  // kInfinite: waits like Lock). True when taken.
  bool TryLock(uint32_t timeoutMs = 0);
  // Must be called by the owner, once per successful Lock/TryLock.
  void Unlock();

  // The owning thread, 0 when free. Racy by nature unless the caller owns it.
  ThreadId Owner() const { return owner_.load(std::memory_order_acquire); }
  bool IsHeldByCurrentThread() const { return Owner() == CurrentThreadId(); }
  // How often the owner holds it (0 when free); meaningful for the owner.
  int RecursionCount() const { return count_.load(std::memory_order_acquire); }

 private:
  void Acquired();
  std::recursive_timed_mutex mutex_;
  std::atomic<ThreadId> owner_{0};
  std::atomic<int> count_{0};
};

// Holds a RecursiveLock for its scope.
class ScopedLock {
 public:
  explicit ScopedLock(RecursiveLock& lock) : lock_(lock) { lock_.Lock(); }
  ~ScopedLock() { lock_.Unlock(); }
  ScopedLock(const ScopedLock&) = delete;
  ScopedLock& operator=(const ScopedLock&) = delete;

 private:
  RecursiveLock& lock_;
};

// An event in the Windows sense: a manual-reset event stays signalled until
// Reset and releases every waiter; an auto-reset event releases one waiter
// and turns unsignalled again.
class Event {
 public:
  explicit Event(bool manualReset = false, bool initiallySet = false)
      : manualReset_(manualReset), set_(initiallySet) {}
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  void Set();
  void Reset();
  // True when the event was signalled within timeoutMs (kInfinite waits
  // forever, 0 only tests).
  bool Wait(uint32_t timeoutMs = kInfinite);
  bool IsManualReset() const { return manualReset_; }

 private:
  const bool manualReset_;
  std::mutex mutex_;
  std::condition_variable cv_;
  bool set_;
};

// Priority hints. Raising a priority above Normal usually needs privileges
// the user does not have; the hint is then dropped silently and the thread
// runs at normal priority.
enum class ThreadPriority { Idle, Lowest, BelowNormal, Normal, AboveNormal, Highest, TimeCritical };

// A started thread. Join waits for its end. Destroying a handle that is
// still joinable joins it, so stop the thread's loop before that.
class Thread {
 public:
  Thread() = default;
  Thread(Thread&&) noexcept = default;
  Thread& operator=(Thread&& other) noexcept;
  ~Thread();

  bool Joinable() const { return thread_.joinable(); }
  void Join();
  void Detach();
  // The kernel thread id once the thread runs (0 before it started or for an
  // empty handle).
  ThreadId Id() const;

 private:
  friend Thread StartThread(const std::string&, ThreadPriority, std::function<void()>);
  std::thread thread_;
  std::shared_ptr<std::atomic<ThreadId>> id_;
};

// Starts body on a new thread named name (cut to 15 bytes, the kernel's
// limit) with the priority hint. The returned handle is empty (not
// joinable) when the thread could not be created.
Thread StartThread(const std::string& name, ThreadPriority priority, std::function<void()> body);

// Sets the calling thread's priority hint; false when the system refused.
bool SetCurrentThreadPriority(ThreadPriority priority);

// The processors the calling thread may run on now (its affinity, as
// taskset or a container's processor set leave it), at least 1: the
// processors of the machine may be more than a second thread can use.
[[nodiscard]] int UsableProcessorCount();

}  // namespace rx::platform
