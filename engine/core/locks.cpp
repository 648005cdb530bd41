#include "engine/core/locks.h"

#include <atomic>
#include <cassert>
#include <chrono>
#include <mutex>
#include <thread>

#include "engine/core/failure.h"

namespace rx {

namespace {

struct SingleLock {
  std::recursive_mutex section;
  std::atomic<int64_t> owner{-1};
  std::atomic<int32_t> recursion{0};
  std::atomic<int32_t> waiters{0};
  std::atomic<int32_t> deadLocks{0};
};

struct ListEntry {
  std::recursive_mutex section;
  std::atomic<int64_t> owner{0};  // 0 when free, like the section's own owner field
  std::atomic<int32_t> depth{0};  // changed only by the owner
};

struct LockTable {
  // Under this section every owner, recursion and waiter count is read and
  // changed (the list owners only read).
  std::mutex guardSection;
  SingleLock single[5];  // indexed by ProgramLock (slot 0 unused)
  ListEntry list[kListAccessCount];
  std::atomic<int32_t> listWaiters{0};
  std::atomic<int32_t> listDeadLocks{0};
  std::atomic<int32_t> effectWaiters{0};
};

// Created on first use and never destroyed, so that threads still running
// at exit never meet a destroyed lock.
LockTable& Locks() {
  static LockTable* table = new LockTable;
  return *table;
}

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
  if (self != ProgramLock::kListAccess && t.listWaiters.load() > 0) return true;
  return t.effectWaiters.load() > 0;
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
    case ProgramLock::kPlayLock: return 0;
    case ProgramLock::kPlayBufferLock: return 1;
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

int64_t ProgramThreadId() {
  static std::atomic<int64_t> next{1};
  thread_local const int64_t id = next.fetch_add(1);
  return id;
}

void EffectLockWaitBegin() {
  std::lock_guard<std::mutex> g(Locks().guardSection);
  if (Locks().effectWaiters.load() < 0) Locks().effectWaiters.store(0);
  Locks().effectWaiters.fetch_add(1);
}

void EffectLockWaitEnd() { Locks().effectWaiters.fetch_sub(1); }

int32_t EffectLockWaiters() { return Locks().effectWaiters.load(); }

namespace detail {

bool LockSingle(ProgramLock which, LockWait wait) {
  LockTable& t = Locks();
  SingleLock& lock = Single(which);
  const int64_t self = ProgramThreadId();
  const int slot = OrderSlot(which, 0);
  const bool inOrder = OrderAllows(slot);
  assert(inOrder && "program-wide locks taken out of order");
  for (int attempt = 0;;) {
    {
      std::unique_lock<std::mutex> g(t.guardSection);
      const int64_t owner = lock.owner.load();
      bool block = false;
      if (owner == -1) {
        lock.owner.store(self);
        block = true;
      } else if (owner == self) {
        block = true;
      } else if (inOrder && !OthersWaiting(which)) {
        // A request against the order never blocks: the holder may be
        // waiting for a lock this thread has.
        block = true;
      }
      if (block) {
        if (lock.waiters.load() < 0) lock.waiters.store(0);
        lock.waiters.fetch_add(1);
        break;
      }
    }
    if (++attempt == kLockChecks) {
      if (!KeepPolling(wait, inOrder)) {
        ReportDeadLock(which, lock.deadLocks);
        return false;
      }
      attempt = 0;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(kLockSleepMs));
  }
  lock.section.lock();
  lock.waiters.fetch_sub(1);
  lock.recursion.fetch_add(1);
  lock.owner.store(self);
  ++t_held[slot];
  return true;
}

void UnlockSingle(ProgramLock which) {
  SingleLock& lock = Single(which);
  --t_held[OrderSlot(which, 0)];
  {
    std::lock_guard<std::mutex> g(Locks().guardSection);
    if (lock.recursion.fetch_sub(1) - 1 <= 0) {
      lock.owner.store(-1);
      lock.recursion.store(0);
    }
  }
  lock.section.unlock();
}

bool LockList(int index, LockWait wait) {
  LockTable& t = Locks();
  ListEntry& entry = t.list[index];
  const int64_t self = ProgramThreadId();
  const int slot = OrderSlot(ProgramLock::kListAccess, index);
  const bool inOrder = OrderAllows(slot);
  assert(inOrder && "program-wide locks taken out of order");
  for (int attempt = 0;;) {
    {
      std::unique_lock<std::mutex> g(t.guardSection);
      const int64_t owner = entry.owner.load();
      if (owner == 0 || owner == self || (inOrder && !OthersWaiting(ProgramLock::kListAccess))) {
        if (t.listWaiters.load() < 0) t.listWaiters.store(0);
        t.listWaiters.fetch_add(1);
        break;
      }
    }
    if (++attempt == kLockChecks) {
      if (!KeepPolling(wait, inOrder)) {
        ReportDeadLock(ProgramLock::kListAccess, t.listDeadLocks);
        return false;
      }
      attempt = 0;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(kListLockSleepMs));
  }
  entry.section.lock();
  ++entry.depth;
  entry.owner.store(self);
  ++t_held[slot];
  {
    std::lock_guard<std::mutex> g(t.guardSection);
    t.listWaiters.fetch_sub(1);
  }
  return true;
}

void UnlockList(int index) {
  ListEntry& entry = Locks().list[index];
  --t_held[OrderSlot(ProgramLock::kListAccess, index)];
  if (--entry.depth <= 0) {
    entry.depth = 0;
    entry.owner.store(0);
  }
  entry.section.unlock();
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

LockSnapshot GetLockSnapshot(ProgramLock lock, int listIndex) {
  LockTable& t = Locks();
  std::lock_guard<std::mutex> g(t.guardSection);
  LockSnapshot s;
  if (lock == ProgramLock::kListAccess) {
    if (listIndex < 0 || listIndex >= kListAccessCount) return s;
    const int64_t owner = t.list[listIndex].owner.load();
    s.owner = owner == 0 ? -1 : owner;
    s.recursion = owner == 0 ? 0 : t.list[listIndex].depth.load();
    s.waiters = t.listWaiters.load();
    s.deadLocks = t.listDeadLocks.load();
    return s;
  }
  SingleLock& l = Single(lock);
  s.owner = l.owner.load();
  s.recursion = l.recursion.load();
  s.waiters = l.waiters.load();
  s.deadLocks = l.deadLocks.load();
  return s;
}

DeadLockCounters GetDeadLockCounters() {
  DeadLockCounters c;
  c.listAccess = Locks().listDeadLocks.load();
  c.dspLock = Single(ProgramLock::kDSPLock).deadLocks.load();
  c.pageAccess = Single(ProgramLock::kPageAccess).deadLocks.load();
  c.playLock = Single(ProgramLock::kPlayLock).deadLocks.load();
  c.playBufferLock = Single(ProgramLock::kPlayBufferLock).deadLocks.load();
  return c;
}

}  // namespace rx
