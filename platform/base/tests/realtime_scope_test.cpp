// The scope the real-time tests of every folder rely on: it must see every
// kind of allocation and every lock wait of its own thread, and nothing of
// other threads.
#include "platform/testing/realtime_scope.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/threads.h"

using rx::testing::RealtimeScope;

namespace {

// Keeps the compiler from dropping an allocation it can see through.
void* volatile g_sink = nullptr;

TEST(RealtimeScope, SeesEveryKindOfAllocation) {
  struct Case {
    const char* what;
    void (*allocate)();
  };
  const Case cases[] = {
      {"malloc", [] { g_sink = std::malloc(24); std::free(g_sink); }},
      {"calloc", [] { g_sink = std::calloc(3, 8); std::free(g_sink); }},
      {"realloc", [] { g_sink = std::realloc(nullptr, 40); std::free(g_sink); }},
      {"aligned_alloc", [] { g_sink = std::aligned_alloc(64, 128); std::free(g_sink); }},
      {"posix_memalign", [] {
         void* p = nullptr;
         if (posix_memalign(&p, 32, 96) == 0) g_sink = p;
         std::free(p);
       }},
      {"new", [] { auto p = std::make_unique<int[]>(5); g_sink = p.get(); }},
      {"vector", [] { std::vector<float> v(1000); g_sink = v.data(); }},
      {"string", [] { std::string s(100, 'x'); g_sink = s.data(); }},
  };
  for (const Case& c : cases) {
    RealtimeScope rt;
    c.allocate();
    EXPECT_GE(rt.Allocations(), 1u) << c.what;
    EXPECT_EQ(rt.LockWaits(), 0u) << c.what;
  }
  RealtimeScope quiet;
  std::vector<float> none;
  none.reserve(0);
  EXPECT_EQ(quiet.Violations(), 0u);
}

TEST(RealtimeScope, CountsOnlyItsOwnThread) {
  // Starting the thread allocates (its state) on this thread; what the
  // thread allocates itself never shows here.
  RealtimeScope after;
  std::thread again([] {
    std::vector<int> v(100);
    g_sink = v.data();
  });
  const uint64_t startCost = after.Allocations();
  again.join();
  EXPECT_EQ(after.Allocations(), startCost);
}

TEST(RealtimeScope, SeesAWaitForAHeldLock) {
  rx::platform::RecursiveLock lock;
  {
    RealtimeScope rt;
    lock.Lock();  // free: no wait
    EXPECT_TRUE(lock.TryLock());  // held by this thread: no wait
    lock.Unlock();
    lock.Unlock();
    EXPECT_EQ(rt.LockWaits(), 0u);
  }
  std::atomic<bool> held{false}, release{false};
  std::thread holder([&] {
    lock.Lock();
    held = true;
    while (!release) std::this_thread::yield();
    lock.Unlock();
  });
  while (!held) std::this_thread::yield();
  RealtimeScope rt;
  EXPECT_FALSE(lock.TryLock(0));  // a try that gives up at once is no wait
  EXPECT_EQ(rt.LockWaits(), 0u);
  EXPECT_FALSE(lock.TryLock(5));
  EXPECT_EQ(rt.LockWaits(), 1u);
  release = true;
  lock.Lock();
  lock.Unlock();
  EXPECT_GE(rt.LockWaits(), 1u);
  EXPECT_EQ(rt.Allocations(), 0u);
  holder.join();

  rx::platform::Event event;
  RealtimeScope waits;
  EXPECT_FALSE(event.Wait(0));
  EXPECT_EQ(waits.LockWaits(), 0u);
  EXPECT_FALSE(event.Wait(2));
  EXPECT_EQ(waits.LockWaits(), 1u);
  // Both waits also locked the event's mutex.
  EXPECT_EQ(waits.MutexLocks(), 2u);
  EXPECT_EQ(waits.Violations(), 3u);
}

// A mutex of the standard library is seen whenever it is locked, free or
// not (a block that finds it free now may find it held the next time),
// and as a wait when another thread held it; a try is neither.
TEST(RealtimeScope, SeesEveryLockOfAMutex) {
  struct Case {
    const char* what;
    void (*lock)();
    uint64_t locks;
  };
  static std::mutex plain;
  static std::recursive_mutex recursive;
  const Case cases[] = {
      {"lock_guard", [] { const std::lock_guard<std::mutex> g(plain); }, 1},
      {"unique_lock", [] { std::unique_lock<std::mutex> g(plain); g.unlock(); g.lock(); }, 2},
      {"recursive, twice", [] {
         const std::lock_guard<std::recursive_mutex> outer(recursive);
         const std::lock_guard<std::recursive_mutex> inner(recursive);
       }, 2},
      {"try_lock", [] { if (plain.try_lock()) plain.unlock(); }, 0},
      {"try_to_lock", [] { std::unique_lock<std::recursive_mutex> g(recursive, std::try_to_lock); }, 0},
  };
  for (const Case& c : cases) {
    RealtimeScope rt;
    c.lock();
    EXPECT_EQ(rt.MutexLocks(), c.locks) << c.what;
    EXPECT_EQ(rt.LockWaits(), 0u) << c.what;
    // A lock the audio thread takes is a violation even when it was free.
    EXPECT_EQ(rt.Violations(), c.locks) << c.what;
  }
  std::mutex m;
  std::atomic<bool> held{false}, locking{false};
  std::thread holder([&] {
    const std::lock_guard<std::mutex> g(m);
    held = true;
    while (!locking) std::this_thread::yield();
    // Long enough for the lock below to find the mutex held.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  });
  while (!held) std::this_thread::yield();
  RealtimeScope rt;
  EXPECT_FALSE(m.try_lock());
  EXPECT_EQ(rt.LockWaits(), 0u);
  EXPECT_EQ(rt.MutexLocks(), 0u);
  locking = true;
  m.lock();
  m.unlock();
  EXPECT_EQ(rt.LockWaits(), 1u);
  EXPECT_EQ(rt.MutexLocks(), 1u);
  holder.join();
}

}  // namespace
