/*
 * Tests the lock, the event and the thread start with real threads and real waits. Events or
 * sleeps bring the threads into the wanted state, and results they leave in plain variables are
 * read only after Join, which makes the writes visible. Time limits are chosen with slack, so that
 * a busy machine is unlikely to fail a test.
 */
#include "platform/base/threads.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <vector>

#include "platform/base/timing.h"

namespace rx::platform {

TEST(RecursiveLock, OwnerTakesItAgainAndReleasesAfterTheLastUnlock) {
  RecursiveLock lock;
  EXPECT_EQ(lock.Owner(), 0u);
  lock.Lock();
  // The owner gets in without waiting, but each success counts as a hold and needs an Unlock of
  // its own.
  EXPECT_TRUE(lock.TryLock(0));
  EXPECT_EQ(lock.RecursionCount(), 2);
  EXPECT_TRUE(lock.IsHeldByCurrentThread());
  lock.Unlock();
  EXPECT_EQ(lock.Owner(), CurrentThreadId());
  lock.Unlock();
  EXPECT_EQ(lock.Owner(), 0u);
  EXPECT_EQ(lock.RecursionCount(), 0);
}

TEST(RecursiveLock, WaitForALockHeldElsewhereTimesOut) {
  RecursiveLock lock;
  Event taken(true), release(true);
  Thread holder = StartThread("holder", ThreadPriority::Normal, [&] {
    lock.Lock();
    taken.Set();
    release.Wait();
    lock.Unlock();
  });
  // From here on the other thread surely owns the lock, and it keeps it until release is set.
  ASSERT_TRUE(taken.Wait(5000));
  EXPECT_NE(lock.Owner(), CurrentThreadId());
  EXPECT_EQ(lock.Owner(), holder.Id());
  const uint32_t t0 = TickCountMs();
  EXPECT_FALSE(lock.TryLock(50));
  // The limit is 5 ms below the wait to allow for coarse ticks, and the unsigned difference stays
  // right when the tick count wraps.
  EXPECT_GE(TickCountMs() - t0, 45u);
  EXPECT_FALSE(lock.TryLock(0));
  release.Set();
  holder.Join();
  EXPECT_TRUE(lock.TryLock(1000));
  lock.Unlock();
}

TEST(RecursiveLock, SerialisesCounting) {
  RecursiveLock lock;
  // A plain int on purpose: only the lock guards it, and lost updates would leave less than 4 *
  // 10000.
  int counter = 0;
  std::vector<Thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.push_back(StartThread("count", ThreadPriority::Normal, [&] {
      for (int i = 0; i < 10000; ++i) {
        ScopedLock outer(lock);
        // The second hold by the same thread ends first, and the lock must stay taken until the
        // outer one ends too.
        ScopedLock inner(lock);
        ++counter;
      }
    }));
  }
  for (Thread& t : threads) t.Join();
  EXPECT_EQ(counter, 40000);
}

TEST(Event, AutoResetReleasesOneWaiterAndTurnsUnsignalled) {
  Event ev(false, false);
  EXPECT_FALSE(ev.Wait(0));
  ev.Set();
  EXPECT_TRUE(ev.Wait(0));
  // The successful wait above used up the signal, so this one runs out.
  EXPECT_FALSE(ev.Wait(10));

  std::atomic<int> woken{0};
  std::vector<Thread> waiters;
  for (int i = 0; i < 3; ++i)
    waiters.push_back(StartThread("waiter", ThreadPriority::Normal, [&] {
      if (ev.Wait(2000)) ++woken;
    }));
  SleepMs(50);
  ev.Set();
  // Gives a second waiter, if one were released by mistake, time to show up in the count.
  SleepMs(100);
  EXPECT_EQ(woken.load(), 1);
  // Sets the event once per waiter and lets the count catch up, for up to 200 * 10 ms, since
  // setting an event that is still signalled would release nobody extra.
  for (int expected = 2; expected <= 3; ++expected) {
    ev.Set();
    for (int i = 0; i < 200 && woken.load() < expected; ++i) SleepMs(10);
    EXPECT_EQ(woken.load(), expected);
  }
  for (Thread& t : waiters) t.Join();
  EXPECT_EQ(woken.load(), 3);
}

TEST(Event, ManualResetReleasesEveryWaiterUntilReset) {
  Event ev(true, false);
  std::atomic<int> woken{0};
  std::vector<Thread> waiters;
  for (int i = 0; i < 3; ++i)
    waiters.push_back(StartThread("waiter", ThreadPriority::Normal, [&] {
      if (ev.Wait(5000)) ++woken;
    }));
  // No pause is needed before this: the event stays signalled, so a thread that starts waiting
  // late gets through as well.
  ev.Set();
  for (Thread& t : waiters) t.Join();
  EXPECT_EQ(woken.load(), 3);
  EXPECT_TRUE(ev.Wait(0));
  ev.Reset();
  EXPECT_FALSE(ev.Wait(20));
}

TEST(Threads, StartThreadNamesTheThreadAndReportsItsId) {
  char name[32] = {};
  ThreadId inside = 0;
  Thread t = StartThread("rx-playback-thread-long-name", ThreadPriority::Lowest, [&] {
    pthread_getname_np(pthread_self(), name, sizeof name);
    inside = CurrentThreadId();
  });
  ASSERT_TRUE(t.Joinable());
  t.Join();
  EXPECT_STREQ(name, "rx-playback-thr");  // the kernel keeps 15 bytes
  // The id must still be there after Join.
  EXPECT_EQ(inside, t.Id());
  EXPECT_NE(inside, CurrentThreadId());
}

TEST(Threads, RaisingPriorityWithoutRightsStillRunsTheBody) {
  std::atomic<bool> ran{false};
  // A system may refuse the raised priority to an ordinary user; the thread has to run all the
  // same.
  Thread t = StartThread("rt", ThreadPriority::TimeCritical, [&] { ran = true; });
  t.Join();
  EXPECT_TRUE(ran.load());
}

TEST(Threads, UsableProcessorsFollowTheThreadsAffinity) {
  cpu_set_t all;
  CPU_ZERO(&all);
  ASSERT_EQ(::sched_getaffinity(0, sizeof all, &all), 0);
  EXPECT_EQ(UsableProcessorCount(), CPU_COUNT(&all));
  int first = 0;
  while (!CPU_ISSET(first, &all)) ++first;
  // Gives the thread its processors back on every way out, including the return of a failed
  // ASSERT, so that later tests are not confined to one or two.
  struct Restore {
    cpu_set_t set;
    ~Restore() { ::sched_setaffinity(0, sizeof set, &set); }
  } restore{all};
  for (int want : {1, 2}) {
    cpu_set_t some;
    CPU_ZERO(&some);
    int taken = 0;
    // Takes the lowest processors out of the allowed set, as processor 0 need not be in it.
    for (int c = first; c < CPU_SETSIZE && taken < want; ++c) {
      if (CPU_ISSET(c, &all)) {
        CPU_SET(c, &some);
        ++taken;
      }
    }
    if (taken < want) continue;  // a one-processor machine
    ASSERT_EQ(::sched_setaffinity(0, sizeof some, &some), 0);
    EXPECT_EQ(UsableProcessorCount(), want);
  }
}

}  // namespace rx::platform
