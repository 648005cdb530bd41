#pragma once
// What the audio thread must never do, counted per thread: the program's
// own lock primitives note here every time a thread had to wait for a lock
// that another thread held (their slow paths only; a free lock costs
// nothing extra). Tests read the count through RealtimeScope
// (platform/testing/realtime_scope.h) to prove that a block never waited.
// Any thread; never allocates.
#include <cstdint>

namespace rx::platform {

namespace detail {
inline thread_local uint64_t t_lockWaits = 0;
}

// The calling thread is about to wait (or poll) for a lock held elsewhere.
inline void NoteLockWait() { ++detail::t_lockWaits; }
// How often the calling thread has waited so far.
[[nodiscard]] inline uint64_t ThreadLockWaits() { return detail::t_lockWaits; }

}  // namespace rx::platform
