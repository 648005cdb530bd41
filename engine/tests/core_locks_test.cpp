#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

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

// A first thread holds PlayLock and PageAccess and a second waits for
// PlayLock; a third thread then asks for PageAccess (the caller's part).
class HeldPageScene {
 public:
  HeldPageScene() {
    first_ = std::thread([this] {
      PlayLock play(1);
      PageAccess page(1);
      firstInside_ = true;
      WaitUntil([this] { return release_.load(); });
      firstInside_ = false;
    });
    WaitUntil([this] { return firstInside_.load(); });
    second_ = std::thread([] { PlayLock play(1); });
    WaitUntil([] { return GetLockSnapshot(ProgramLock::kPlayLock).waiters == 1; });
  }
  // Runs the third thread's request; records whether it held the lock and
  // whether it ever did so while the first thread held it too.
  void Ask(LockWait wait) {
    third_ = std::thread([this, wait] {
      PageAccess page(1, wait);
      if (page.Held() && firstInside_.load()) overlap_ = true;
      thirdHeld_ = page.Held();
      thirdDone_ = true;
    });
  }
  void Finish() {
    release_ = true;
    first_.join();
    second_.join();
    third_.join();
    EXPECT_FALSE(overlap_.load());
    EXPECT_EQ(GetLockSnapshot(ProgramLock::kPageAccess).owner, -1);
    EXPECT_EQ(GetLockSnapshot(ProgramLock::kPlayLock).owner, -1);
  }
  bool ThirdDone() const { return thirdDone_.load(); }
  bool ThirdHeld() const { return thirdHeld_.load(); }

 private:
  std::thread first_, second_, third_;
  std::atomic<bool> release_{false}, firstInside_{false}, overlap_{false};
  std::atomic<bool> thirdDone_{false}, thirdHeld_{false};
};

// With a guard that may give up, the third thread counts a dead lock after
// its polling, reports it and comes back holding nothing.
TEST(Locks, AGuardThatGivesUpHoldsNothing) {
  ExpectInternalFailure expect;
  coretest::ClearCrashLog();
  const DeadLockCounters before = GetDeadLockCounters();
  HeldPageScene scene;
  const auto asked = std::chrono::steady_clock::now();
  scene.Ask(LockWait::kGiveUp);
  WaitUntil([&] { return scene.ThirdDone(); });
  EXPECT_GE(std::chrono::steady_clock::now() - asked, 40ms);  // nine sleeps of 5 ms
  EXPECT_FALSE(scene.ThirdHeld());
  EXPECT_EQ(GetDeadLockCounters().pageAccess, before.pageAccess + 1);
  scene.Finish();
  const DeadLockCounters after = GetDeadLockCounters();
  EXPECT_EQ(after.pageAccess, before.pageAccess + 1);
  EXPECT_EQ(after.playLock, before.playLock);
  const std::string log = coretest::ReadCrashLog();
  EXPECT_NE(log.find("PageAccess"), std::string::npos);
  EXPECT_NE(log.find("DeadLocksDetected:  ListAccess"), std::string::npos);
}

// With the default guard the third thread, holding nothing that anyone could
// wait for, goes on asking until the first lets go, and counts no dead lock.
TEST(Locks, AThreadHoldingNothingWaitsItsTurn) {
  const DeadLockCounters before = GetDeadLockCounters();
  HeldPageScene scene;
  scene.Ask(LockWait::kRetry);
  std::this_thread::sleep_for(120ms);
  EXPECT_FALSE(scene.ThirdDone());
  scene.Finish();
  EXPECT_TRUE(scene.ThirdHeld());
  EXPECT_EQ(GetDeadLockCounters().pageAccess, before.pageAccess);
}

TEST(Locks, OrderIsPlayBufferPlayDspPageThenLists) {
  EXPECT_TRUE(LockOrderAllows(ProgramLock::kPageAccess));
  {
    // The refill: the mix takes PlayLock around its effect stages inside
    // the buffer's PlayBufferLock.
    PlayBufferLock refill(1);
    EXPECT_TRUE(LockOrderAllows(ProgramLock::kPlayLock));
    PlayLock play(1);
    EXPECT_TRUE(LockOrderAllows(ProgramLock::kDSPLock));
    EXPECT_TRUE(LockOrderAllows(ProgramLock::kPlayBufferLock));  // held already: recursion
  }
  {
    PlayLock play(1);
    PageAccess page(1);
    EXPECT_TRUE(LockOrderAllows(ProgramLock::kListAccess, kListIndexLists));
    EXPECT_TRUE(LockOrderAllows(ProgramLock::kPlayLock));  // held already: recursion
    EXPECT_FALSE(LockOrderAllows(ProgramLock::kPlayBufferLock));
    EXPECT_FALSE(LockOrderAllows(ProgramLock::kDSPLock));
  }
  {
    ListAccess lists(1, kListIndexDiskCache);
    EXPECT_TRUE(LockOrderAllows(ProgramLock::kListAccess, kListIndexRecordCache));
    EXPECT_FALSE(LockOrderAllows(ProgramLock::kListAccess, kListIndexLists));
    EXPECT_FALSE(LockOrderAllows(ProgramLock::kPageAccess));
    EXPECT_FALSE(LockOrderAllows(ProgramLock::kPlayLock));
  }
  EXPECT_TRUE(LockOrderAllows(ProgramLock::kPlayLock));
  EXPECT_TRUE(LockOrderAllows(ProgramLock::kListAccess, kListIndexLists));
}

#ifdef NDEBUG
// Thread A holds PageAccess and asks for PlayLock (against the order) while
// B holds PlayLock and asks for PageAccess. Whichever side gives up backs
// off; the other finishes, then the first tries again. Both end, and no
// thread ever works on data without its lock. Debug builds stop at A's
// request instead (the order is asserted).
TEST(Locks, ACycleOfTwoThreadsEndsByGivingUp) {
  ExpectInternalFailure expect;  // each give-up is reported
  coretest::ClearCrashLog();
  const DeadLockCounters before = GetDeadLockCounters();
  int pageData = 0, playData = 0;  // plain ints: the sanitizers see unlocked use
  std::atomic<int> pageUsers{0}, playUsers{0};
  std::atomic<bool> overlap{false};
  std::atomic<int> giveUps{0};
  std::atomic<int> ready{0};
  const auto touch = [&](std::atomic<int>& users, int& data) {
    if (users.fetch_add(1) != 0) overlap = true;
    ++data;
    users.fetch_sub(1);
  };
  // One attempt of an operation that needs both locks; false when it backed off.
  const auto attempt = [&](bool pageFirst) {
    if (pageFirst) {
      PageAccess page(1);
      if (!page.Held()) return false;
      touch(pageUsers, pageData);
      ready.fetch_add(1);
      WaitUntil([&] { return ready.load() >= 2; });
      PlayLock play(1);
      if (!play.Held()) return false;
      touch(playUsers, playData);
      touch(pageUsers, pageData);
      return true;
    }
    PlayLock play(1);
    if (!play.Held()) return false;
    touch(playUsers, playData);
    ready.fetch_add(1);
    WaitUntil([&] { return ready.load() >= 2; });
    PageAccess page(1);
    if (!page.Held()) return false;
    touch(pageUsers, pageData);
    touch(playUsers, playData);
    return true;
  };
  const auto run = [&](bool pageFirst) {
    while (!attempt(pageFirst)) {
      giveUps.fetch_add(1);
      std::this_thread::sleep_for(2ms);
    }
  };
  const auto started = std::chrono::steady_clock::now();
  std::thread a(run, true);
  std::thread b(run, false);
  a.join();
  b.join();
  // A bound for a hang, not a speed: a machine busy with other builds can
  // keep the polling threads off the processor for long stretches.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
  EXPECT_FALSE(overlap.load());
  EXPECT_GE(giveUps.load(), 1);
  const DeadLockCounters after = GetDeadLockCounters();
  EXPECT_EQ(after.playLock + after.pageAccess, before.playLock + before.pageAccess + giveUps.load());
  // Each finished operation touched its data three times, each attempt that
  // backed off once.
  EXPECT_EQ(pageData + playData, 6 + giveUps.load());
  EXPECT_EQ(GetLockSnapshot(ProgramLock::kPageAccess).owner, -1);
  EXPECT_EQ(GetLockSnapshot(ProgramLock::kPlayLock).owner, -1);
}
#endif

TEST(Locks, EffectLockWaitersMakeOthersPoll) {
  ExpectInternalFailure expect;
  const DeadLockCounters before = GetDeadLockCounters();
  std::atomic<bool> done{false}, held{true};
  std::thread t;
  {
    DSPLock hold(__FILE__, __LINE__, 1);
    EffectLockWaitBegin();
    t = std::thread([&] {
      DSPLock guard(__FILE__, __LINE__, 1, LockWait::kGiveUp);
      held = guard.Held();
      done = true;
    });
    WaitUntil([&] { return done.load(); });
    EffectLockWaitEnd();
  }
  t.join();
  EXPECT_FALSE(held.load());
  EXPECT_EQ(GetDeadLockCounters().dspLock, before.dspLock + 1);
}

// Pairs of threads contend for each of three locks, and every thread also
// takes one list entry that all share, inside its own lock (in order) and
// sometimes twice. Plain counters show any entry that was not exclusive; no
// request keeps the order and gives up, so no dead lock may be counted.
TEST(Locks, ManyThreadsOnOwnAndSharedLocksKeepCountsExact) {
  const DeadLockCounters before = GetDeadLockCounters();
  constexpr int kRounds = 20000;
  constexpr int kPairs = 3;
  int own[kPairs] = {};
  int shared = 0;
  std::atomic<int> inside[kPairs] = {};
  std::atomic<int> sharedInside{0};
  std::atomic<bool> overlap{false}, missed{false};
  const auto enter = [&](std::atomic<int>& users) {
    if (users.fetch_add(1) != 0) overlap = true;
  };
  const auto work = [&](int pair, int thread) {
    for (int round = 0; round < kRounds; ++round) {
      auto body = [&](bool held) {
        if (!held) {
          missed = true;
          return;
        }
        enter(inside[pair]);
        ++own[pair];
        {
          ListAccess list(1, kListIndexPeakPool2);
          if (!list.Held()) missed = true;
          enter(sharedInside);
          ++shared;
          if ((round + thread) % 7 == 0) {
            ListAccess again(1, kListIndexPeakPool2);  // recursion on the shared entry
            if (!again.Held()) missed = true;
          }
          sharedInside.fetch_sub(1);
        }
        inside[pair].fetch_sub(1);
      };
      switch (pair) {
        case 0: {
          PlayBufferLock l(1);
          body(l.Held());
          break;
        }
        case 1: {
          DSPLock l(__FILE__, __LINE__, 1);
          if (round % 5 == 0) {
            DSPLock nested(__FILE__, __LINE__, 1);
            body(l.Held() && nested.Held());
          } else {
            body(l.Held());
          }
          break;
        }
        default: {
          PageAccess l(1);
          body(l.Held());
          break;
        }
      }
    }
  };
  const auto started = std::chrono::steady_clock::now();
  std::vector<std::thread> threads;
  for (int pair = 0; pair < kPairs; ++pair) {
    for (int t = 0; t < 2; ++t) threads.emplace_back(work, pair, t);
  }
  for (std::thread& t : threads) t.join();
  EXPECT_FALSE(overlap.load());
  EXPECT_FALSE(missed.load());
  for (int pair = 0; pair < kPairs; ++pair) EXPECT_EQ(own[pair], 2 * kRounds) << pair;
  EXPECT_EQ(shared, 2 * kPairs * kRounds);
  const DeadLockCounters after = GetDeadLockCounters();
  EXPECT_EQ(after.listAccess, before.listAccess);
  EXPECT_EQ(after.dspLock, before.dspLock);
  EXPECT_EQ(after.pageAccess, before.pageAccess);
  EXPECT_EQ(after.playBufferLock, before.playBufferLock);
  for (ProgramLock l : {ProgramLock::kPlayBufferLock, ProgramLock::kDSPLock, ProgramLock::kPageAccess}) {
    const LockSnapshot s = GetLockSnapshot(l);
    EXPECT_EQ(s.owner, -1);
    EXPECT_EQ(s.recursion, 0);
    EXPECT_EQ(s.waiters, 0);
  }
  const LockSnapshot list = GetLockSnapshot(ProgramLock::kListAccess, kListIndexPeakPool2);
  EXPECT_EQ(list.owner, -1);
  EXPECT_EQ(list.waiters, 0);
  EXPECT_EQ(EffectLockWaiters(), 0);
  RecordProperty("milliseconds", static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                     std::chrono::steady_clock::now() - started).count()));
}

// A release by a thread that does not hold the lock is reported and changes
// nothing: the holder keeps the lock, its recursion and its order state, and
// the releasing thread's order state stays as it was.
TEST(Locks, AReleaseByAThreadThatDoesNotHoldTheLockIsRefused) {
  std::atomic<int> step{0};
  std::atomic<int64_t> holder{0};
  std::thread owner([&] {
    PageAccess page(1);
    PageAccess again(1);
    ListAccess list(1, kListIndexRecordCache);
    holder = ProgramThreadId();
    step = 1;
    WaitUntil([&] { return step.load() == 2; });
  });
  WaitUntil([&] { return step.load() == 1; });
  {
    ExpectInternalFailure expect;
    PageAccess::Unlock();
    detail::UnlockList(kListIndexRecordCache);
    EXPECT_EQ(expect.Count(), 2);
  }
  const LockSnapshot page = GetLockSnapshot(ProgramLock::kPageAccess);
  EXPECT_EQ(page.owner, holder.load());
  EXPECT_EQ(page.recursion, 2);
  EXPECT_EQ(GetLockSnapshot(ProgramLock::kListAccess, kListIndexRecordCache).owner, holder.load());
  // This thread holds nothing, so every lock is still in order for it.
  EXPECT_TRUE(LockOrderAllows(ProgramLock::kPlayLock));
  step = 2;
  owner.join();
  EXPECT_EQ(GetLockSnapshot(ProgramLock::kPageAccess).owner, -1);
  EXPECT_EQ(GetLockSnapshot(ProgramLock::kPageAccess).recursion, 0);
  EXPECT_EQ(GetLockSnapshot(ProgramLock::kListAccess, kListIndexRecordCache).owner, -1);
  PageAccess mine(1);  // free again for anyone
  EXPECT_TRUE(mine.Held());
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
