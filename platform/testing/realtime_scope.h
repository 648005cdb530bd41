#pragma once
// Proof that a piece of code keeps the audio thread's rules: it neither
// allocates nor waits for a lock.
//
//   RealtimeScope rt;
//   chain->ProcessAsynch(...);
//   EXPECT_EQ(rt.Violations(), 0u);
//
// Counts on the calling thread only, so the work of other threads (a UI
// thread redesigning, a loader) never shows. Allocations are every malloc,
// calloc, realloc and aligned allocation (operator new included, and
// through it every container), in plain and sanitized builds alike; lock
// waits are what the program's lock primitives note (rx::platform::
// NoteLockWait); mutex locks every blocking lock of a pthread mutex
// (std::mutex), free or held elsewhere. All three are violations. Run a test with RX_TRAP_REALTIME=1 under a debugger to
// stop at an allocation inside a scope.
#include <cstdint>

#include "platform/base/realtime_watch.h"

namespace rx::testing {

// Allocations made so far by the calling thread.
[[nodiscard]] uint64_t ThreadAllocations();
// Blocks given back so far by the calling thread (free, operator delete, a
// realloc of a block): the audio thread gives none back.
[[nodiscard]] uint64_t ThreadFrees();
// Allocations made so far by every thread.
[[nodiscard]] uint64_t ProcessAllocations();
// Calls of operator new so far, by every thread (with the address
// sanitizer, whose allocator stays in place: every allocation).
[[nodiscard]] uint64_t OperatorNewCalls();
// Blocking locks of a pthread mutex (std::mutex and its kin) so far by the
// calling thread, whether or not the mutex was free: a block takes none, as
// a free one may be held by another thread the next time.
[[nodiscard]] uint64_t ThreadMutexLocks();
// Scopes open on the calling thread (for RX_TRAP_REALTIME=1, which stops
// the program at an allocation inside one, for a debugger to show).
void EnterRealtimeScope();
void LeaveRealtimeScope();

class RealtimeScope {
 public:
  RealtimeScope()
      : allocations_(ThreadAllocations()),
        frees_(ThreadFrees()),
        waits_(rx::platform::ThreadLockWaits()),
        mutexLocks_(ThreadMutexLocks()) {
    EnterRealtimeScope();
  }
  ~RealtimeScope() { LeaveRealtimeScope(); }
  RealtimeScope(const RealtimeScope&) = delete;
  RealtimeScope& operator=(const RealtimeScope&) = delete;

  // Since the scope began, on this thread.
  [[nodiscard]] uint64_t Allocations() const { return ThreadAllocations() - allocations_; }
  // Not among the violations: kept apart for the tests that ask for it.
  [[nodiscard]] uint64_t Frees() const { return ThreadFrees() - frees_; }
  [[nodiscard]] uint64_t LockWaits() const { return rx::platform::ThreadLockWaits() - waits_; }
  // Every blocking take of a pthread mutex: a block takes none, free or
  // not, since the next time another thread may hold it.
  [[nodiscard]] uint64_t MutexLocks() const { return ThreadMutexLocks() - mutexLocks_; }
  [[nodiscard]] uint64_t Violations() const { return Allocations() + LockWaits() + MutexLocks(); }

 private:
  uint64_t allocations_;
  uint64_t frees_;
  uint64_t waits_;
  uint64_t mutexLocks_;
};

}  // namespace rx::testing
