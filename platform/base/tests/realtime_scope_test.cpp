// The scope the real-time tests of every folder rely on: it must see every
// kind of allocation and every lock wait of its own thread, and nothing of
// other threads.
#include "platform/testing/realtime_scope.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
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
  EXPECT_EQ(waits.Violations(), 1u);
}

}  // namespace
