#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "core_test_util.h"
#include "engine/core/lists.h"
#include "engine/core/locks.h"
#include "platform/testing/expect_failure.h"

namespace rx {
namespace {

using namespace std::chrono_literals;

// Waits (without a time limit of its own) until the condition holds.
template <class F>
void WaitUntil(F condition) {
  while (!condition()) std::this_thread::sleep_for(1ms);
}

TEST(Locks, NestedGuardsCountAndRelease) {
  {
    PlayLock outer(1);
    EXPECT_TRUE(outer.Held());
    {
      PlayLock inner(1);
      EXPECT_TRUE(inner.Held());
      const LockSnapshot s = GetLockSnapshot(ProgramLock::kPlayLock);
      EXPECT_EQ(s.owner, ProgramThreadId());
      EXPECT_EQ(s.recursion, 2);
    }
    EXPECT_EQ(GetLockSnapshot(ProgramLock::kPlayLock).recursion, 1);
  }
  const LockSnapshot s = GetLockSnapshot(ProgramLock::kPlayLock);
  EXPECT_EQ(s.owner, -1);
  EXPECT_EQ(s.recursion, 0);
  EXPECT_EQ(s.waiters, 0);
}

TEST(Locks, DisabledGuardDoesNothing) {
  {
    DSPLock guard(__FILE__, __LINE__, 0);
    EXPECT_FALSE(guard.Held());
    EXPECT_EQ(GetLockSnapshot(ProgramLock::kDSPLock).owner, -1);
  }
  EXPECT_EQ(GetLockSnapshot(ProgramLock::kDSPLock).owner, -1);
}

TEST(Locks, HandDrivenListGuardEntersAndLeavesOnce) {
  {
    ListAccess guard(0, kListIndexCursors);
    EXPECT_FALSE(guard.Held());
    EXPECT_EQ(GetLockSnapshot(ProgramLock::kListAccess, kListIndexCursors).owner, -1);
    EXPECT_TRUE(guard.Lock());
    EXPECT_TRUE(guard.Locked());
    EXPECT_EQ(GetLockSnapshot(ProgramLock::kListAccess, kListIndexCursors).owner,
              ProgramThreadId());
    guard.Release();
    EXPECT_FALSE(guard.Locked());
    EXPECT_EQ(GetLockSnapshot(ProgramLock::kListAccess, kListIndexCursors).owner, -1);
  }
  EXPECT_EQ(GetLockSnapshot(ProgramLock::kListAccess, kListIndexCursors).owner, -1);
}

TEST(Locks, WithoutOtherWaitersAThreadBlocksUntilFree) {
  const DeadLockCounters before = GetDeadLockCounters();
  std::atomic<bool> entered{false};
  std::thread t;
  {
    PlayBufferLock hold(1);
    t = std::thread([&] {
      PlayBufferLock guard(1);
      entered = guard.Held();
    });
    // Longer than the polling time of the give-up rule.
    std::this_thread::sleep_for(120ms);
    EXPECT_FALSE(entered.load());
    EXPECT_EQ(GetLockSnapshot(ProgramLock::kPlayBufferLock).waiters, 1);
  }
  t.join();
  EXPECT_TRUE(entered.load());
  const DeadLockCounters after = GetDeadLockCounters();
  EXPECT_EQ(after.playBufferLock, before.playBufferLock);
  EXPECT_EQ(after.listAccess, before.listAccess);
}

// The first thread holds PageAccess and PlayLock, a second waits for
// PlayLock, and a third asks for PageAccess. The third counts a dead lock
// after its polling, reports it, and then keeps waiting: it never enters
// PageAccess while the first thread holds it.
TEST(Locks, ThirdThreadCountsADeadLockButNeverRunsUnlocked) {
  ExpectInternalFailure expect;
  coretest::ClearCrashLog();
  const DeadLockCounters before = GetDeadLockCounters();
  std::atomic<bool> release{false};
  std::atomic<bool> firstHolds{false};
  std::atomic<bool> firstInside{false};
  std::atomic<bool> overlap{false};
  std::atomic<bool> thirdEntered{false};

  std::thread first([&] {
    PageAccess page(1);
    PlayLock play(1);
    firstInside = true;
    firstHolds = true;
    WaitUntil([&] { return release.load(); });
    firstInside = false;
  });
  WaitUntil([&] { return firstHolds.load(); });

  std::thread second([&] { PlayLock play(1); });
  WaitUntil([] { return GetLockSnapshot(ProgramLock::kPlayLock).waiters == 1; });

  std::thread third([&] {
    PageAccess page(1);
    if (firstInside.load()) overlap = true;
    thirdEntered = page.Held();
  });
  WaitUntil([&] { return GetDeadLockCounters().pageAccess == before.pageAccess + 1; });
  std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(thirdEntered.load());

  release = true;
  first.join();
  second.join();
  third.join();
  EXPECT_TRUE(thirdEntered.load());
  EXPECT_FALSE(overlap.load());
  const DeadLockCounters after = GetDeadLockCounters();
  EXPECT_EQ(after.pageAccess, before.pageAccess + 1);
  EXPECT_EQ(after.playLock, before.playLock);
  const std::string log = coretest::ReadCrashLog();
  EXPECT_NE(log.find("PageAccess"), std::string::npos);
  EXPECT_NE(log.find("DeadLocksDetected:  ListAccess"), std::string::npos);
  EXPECT_EQ(GetLockSnapshot(ProgramLock::kPageAccess).owner, -1);
  EXPECT_EQ(GetLockSnapshot(ProgramLock::kPlayLock).owner, -1);
}

TEST(Locks, EffectLockWaitersMakeOthersPoll) {
  ExpectInternalFailure expect;
  const DeadLockCounters before = GetDeadLockCounters();
  std::atomic<bool> done{false};
  std::thread t;
  {
    DSPLock hold(__FILE__, __LINE__, 1);
    EffectLockWaitBegin();
    t = std::thread([&] {
      DSPLock guard(__FILE__, __LINE__, 1);
      done = true;
    });
    WaitUntil([&] { return GetDeadLockCounters().dspLock == before.dspLock + 1; });
    EffectLockWaitEnd();
    EXPECT_FALSE(done.load());
  }
  t.join();
  EXPECT_TRUE(done.load());
}

TEST(Locks, NegativeListIndexTakesNoLock) {
  ListHeader h;
  int32_t count = 0;
  ListInit(&h, &count);
  ListNode a{};
  std::atomic<bool> holding{false}, release{false};
  std::thread holder([&] {
    ListAccess guard(1, kListIndexLists);
    holding = true;
    WaitUntil([&] { return release.load(); });
  });
  WaitUntil([&] { return holding.load(); });
  ListAddTail(&h, &a, &count, -1);  // would wait for the holder with index 0
  EXPECT_EQ(count, 1);
  release = true;
  holder.join();
}

}  // namespace
}  // namespace rx
