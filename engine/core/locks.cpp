#include "engine/core/locks.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cassert>
#include <chrono>
#include <thread>

#include "engine/core/failure.h"
#include "platform/base/realtime_watch.h"

namespace rx {

namespace {

// Each lock keeps its own state; no section is shared between locks, so
// threads taking different locks never meet. A free lock is taken with one
// try of its mutex; only a request that finds the lock held by another
// thread reads the other locks' waiter counts (see DecideToBlock below).
struct alignas(64) SingleLock {
  RecursiveLock section;  // its owner is 0 when free; reports show -1
  std::atomic<int32_t> waiters{0};
  std::atomic<int32_t> deadLocks{0};
};

struct alignas(64) ListEntry {
  RecursiveLock section;  // its owner is 0 when free, as the entry's owner is
};

// Apart from the waiter counts of the locks themselves, the ListAccess
// counts and the effect-lock count are shared by many threads; each sits on
// a cache line of its own, so that writing one never slows the others.
struct alignas(64) PaddedCount {
  std::atomic<int32_t> value{0};
};

struct LockTable {
  SingleLock single[5];  // indexed by ProgramLock (slot 0 unused)
  ListEntry list[kListAccessCount];
  PaddedCount listWaiters;
  PaddedCount listDeadLocks;
  PaddedCount effectWaiters;
};

// Created on first use and never destroyed, so that threads still running
// at exit never meet a destroyed lock.
LockTable& Locks() {
  static LockTable* table = new LockTable;
  return *table;
}
// Made while the program loads, before any thread runs: left to its first
// use, the table would be allocated by whichever thread came first, and a
// playback block that waits on an effect's lock is one of them.
[[maybe_unused]] const LockTable& g_locksMadeAtLoad = Locks();

SingleLock& Single(ProgramLock which) { return Locks().single[static_cast<int>(which)]; }

const char* LockName(ProgramLock which) {
  switch (which) {
    case ProgramLock::kListAccess: return "ListAccess";
    case ProgramLock::kDSPLock: return "DSPLock";
    case ProgramLock::kPageAccess: return "PageAccess";
    case ProgramLock::kPlayLock: return "PlayLock";
    case ProgramLock::kPlayBufferLock: return "PlayBufferLock";
  }
  return "?";
}

// True when some thread waits for a program-wide lock other than `self`
// (ListAccess counts unless it is `self`) or for an effect's lock.
bool OthersWaiting(ProgramLock self) {
  LockTable& t = Locks();
  for (ProgramLock l : {ProgramLock::kDSPLock, ProgramLock::kPageAccess, ProgramLock::kPlayLock,
                        ProgramLock::kPlayBufferLock}) {
    if (l != self && Single(l).waiters.load() > 0) return true;
  }
  if (self != ProgramLock::kListAccess && t.listWaiters.value.load() > 0) return true;
  return t.effectWaiters.value.load() > 0;
}

// The polling ran out: waiting on could close a cycle. The guard gives up
// and holds nothing; the event is counted and reported so that the cause
// can be found.
void ReportDeadLock(ProgramLock which, std::atomic<int32_t>& counter) {
  counter.fetch_add(1);
  char text[160];
  std::snprintf(text, sizeof text, "Dead lock avoided: thread %lld gave up waiting for %s",
                static_cast<long long>(ProgramThreadId()), LockName(which));
  InternalFailure(text, nullptr, 0, 1);
}

// What this thread holds, for the lock order. Only the thread itself reads
// and writes its counts.
constexpr int kOrderSlots = 4 + kListAccessCount;
thread_local int t_held[kOrderSlots] = {};

// Place in the lock order; lower goes first.
int OrderSlot(ProgramLock which, int listIndex) {
  switch (which) {
    case ProgramLock::kPlayBufferLock: return 0;
    case ProgramLock::kPlayLock: return 1;
    case ProgramLock::kDSPLock: return 2;
    case ProgramLock::kPageAccess: return 3;
    case ProgramLock::kListAccess: return 4 + listIndex;
  }
  return 0;
}

bool OrderAllows(int slot) {
  if (t_held[slot] > 0) return true;
  for (int later = slot + 1; later < kOrderSlots; ++later) {
    if (t_held[later] > 0) return false;
  }
  return true;
}

// Step 6 of taking a lock ran out of checks. True: poll again (the request
// keeps the order and the caller asked to retry, so this thread is part of
// no cycle); false: give up.
bool KeepPolling(LockWait wait, bool inOrder) { return wait == LockWait::kRetry && inOrder; }

}  // namespace

int64_t detail::NextProgramThreadId() {
  static std::atomic<int64_t> next{1};
  return next.fetch_add(1);
}

namespace {

// Raises a waiter count by one, first setting it to 0 should it ever have
// gone below (one compare-and-swap, so concurrent raises are never lost).
void RaiseWaiters(std::atomic<int32_t>& count) {
  int32_t seen = count.load();
  while (!count.compare_exchange_weak(seen, std::max(seen, 0) + 1)) {
  }
}

// The decision to block on a held lock. With no section shared by all locks
// the request first counts itself as a waiter and then reads the other
// counts, all sequentially consistent: of two requests deciding at the same
// time at least one sees the other, so two threads never both block unseen
// by each other, which is what a shared section gave. A request that sees
// others waiting takes its count back and polls. False: poll.
bool DecideToBlock(std::atomic<int32_t>& own, ProgramLock self) {
  RaiseWaiters(own);
  if (!OthersWaiting(self)) return true;
  own.fetch_sub(1);
  return false;
}

}  // namespace

void EffectLockWaitBegin() { RaiseWaiters(Locks().effectWaiters.value); }

void EffectLockWaitEnd() { Locks().effectWaiters.value.fetch_sub(1); }

int32_t EffectLockWaiters() { return Locks().effectWaiters.value.load(); }

namespace detail {

namespace {

// Steps shared by the single locks and the list entries: `waiters` is the
// count this request raises when it decides to block, `counter` the dead
// lock counter it raises when it gives up.
bool TakeLock(RecursiveLock& section, int slot, ProgramLock which, std::atomic<int32_t>& waiters,
              std::atomic<int32_t>& counter, LockWait wait, int sleepMs) {
  assert(OrderAllows(slot) && "program-wide locks taken out of order");
  if (section.TryLock()) {  // free, or held by this thread already
    ++t_held[slot];
    return true;
  }
  if (wait == LockWait::kNever) return false;
  rx::platform::NoteLockWait();  // held elsewhere: this request waits or polls
  const bool inOrder = OrderAllows(slot);
  for (int attempt = 1;; ++attempt) {
    // A request against the order never blocks: the holder may be waiting
    // for a lock this thread has.
    if (inOrder && DecideToBlock(waiters, which)) {
      section.Lock();
      waiters.fetch_sub(1);
      break;
    }
    if (attempt == kLockChecks) {
      if (!KeepPolling(wait, inOrder)) {
        ReportDeadLock(which, counter);
        return false;
      }
      attempt = 0;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(sleepMs));
    if (section.TryLock()) break;
  }
  ++t_held[slot];
  return true;
}

void ReleaseLock(RecursiveLock& section, int slot, const char* what) {
  if (!section.Unlock()) {
    InternalFailure(what, nullptr, 0, 0);
    return;
  }
  --t_held[slot];
}

}  // namespace

bool LockSingle(ProgramLock which, LockWait wait) {
  SingleLock& lock = Single(which);
  return TakeLock(lock.section, OrderSlot(which, 0), which, lock.waiters, lock.deadLocks, wait, kLockSleepMs);
}

void UnlockSingle(ProgramLock which) {
  ReleaseLock(Single(which).section, OrderSlot(which, 0),
              "Program-wide lock released by a thread that does not hold it");
}

bool LockList(int index, LockWait wait) {
  LockTable& t = Locks();
  return TakeLock(t.list[index].section, OrderSlot(ProgramLock::kListAccess, index), ProgramLock::kListAccess,
                  t.listWaiters.value, t.listDeadLocks.value, wait, kListLockSleepMs);
}

void UnlockList(int index) {
  ReleaseLock(Locks().list[index].section, OrderSlot(ProgramLock::kListAccess, index),
              "List lock released by a thread that does not hold it");
}

}  // namespace detail

ListAccess::ListAccess(int enable, int index, LockWait wait)
    : enable_(enable != 0), index_(index), wait_(wait) {
  if (enable_) held_ = Lock();
}

ListAccess::~ListAccess() {
  if (enable_ && held_) Release();
}

bool ListAccess::Lock() {
  if (index_ < 0 || index_ >= kListAccessCount) {
    InternalFailure("Bad ListAccess index", nullptr, 0, 0);
    held_ = false;
    return false;
  }
  if (held_) return true;
  held_ = detail::LockList(index_, wait_);
  locked_ = held_;
  return held_;
}

void ListAccess::Release() {
  if (!held_) return;
  detail::UnlockList(index_);
  held_ = false;
  locked_ = false;
}

ListLockScope::ListLockScope(int index) : guard_(0, index) {
  while (!guard_.Lock()) {
    if (index < 0 || index >= kListAccessCount) return;  // reported by Lock(); nothing to wait for
    std::this_thread::sleep_for(std::chrono::milliseconds(kListLockSleepMs));
  }
}

bool LockOrderAllows(ProgramLock lock, int listIndex) {
  if (lock == ProgramLock::kListAccess && (listIndex < 0 || listIndex >= kListAccessCount)) return true;
  return OrderAllows(OrderSlot(lock, listIndex));
}

bool HeldByThisThread(ProgramLock lock, int listIndex) {
  if (lock == ProgramLock::kListAccess && (listIndex < 0 || listIndex >= kListAccessCount)) return false;
  return t_held[OrderSlot(lock, listIndex)] > 0;
}

LockSnapshot GetLockSnapshot(ProgramLock lock, int listIndex) {
  LockTable& t = Locks();
  LockSnapshot s;
  if (lock == ProgramLock::kListAccess) {
    if (listIndex < 0 || listIndex >= kListAccessCount) return s;
    const RecursiveLock& entry = t.list[listIndex].section;
    const int64_t owner = entry.Owner();
    s.owner = owner == 0 ? -1 : owner;
    s.recursion = owner == 0 ? 0 : entry.Depth();
    s.waiters = t.listWaiters.value.load();
    s.deadLocks = t.listDeadLocks.value.load();
    return s;
  }
  SingleLock& l = Single(lock);
  const int64_t owner = l.section.Owner();
  s.owner = owner == 0 ? -1 : owner;
  s.recursion = owner == 0 ? 0 : l.section.Depth();
  s.waiters = l.waiters.load();
  s.deadLocks = l.deadLocks.load();
  return s;
}

DeadLockCounters GetDeadLockCounters() {
  DeadLockCounters c;
  c.listAccess = Locks().listDeadLocks.value.load();
  c.dspLock = Single(ProgramLock::kDSPLock).deadLocks.load();
  c.pageAccess = Single(ProgramLock::kPageAccess).deadLocks.load();
  c.playLock = Single(ProgramLock::kPlayLock).deadLocks.load();
  c.playBufferLock = Single(ProgramLock::kPlayBufferLock).deadLocks.load();
  return c;
}

}  // namespace rx
