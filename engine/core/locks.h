#pragma once
// The five program-wide locks of the engine and their guards.
//
//   PlayLock        effect-chain changes against the playback code
//   PlayBufferLock  refill of the output buffers and the mixer against edits
//   PageAccess      the sample page cache and the block records of samples
//   DSPLock         effect state shared between the rack, dialogs and audio
//   ListAccess      eight list locks chosen by index (kListIndex... below)
//
// Each lock is recursive for its owner and taken through a guard on the
// stack. A thread that finds a lock held by another thread while some other
// thread already waits for a different program-wide lock (or for an
// effect's lock) polls for a short time instead of blocking. When the
// polling runs out the guard gives up: it holds nothing, the event is
// counted as a dead lock and written to the crash log, and the caller must
// not touch what the lock protects. It backs off (its own guards end, so
// what it held is released) and fails its operation, or tries again later.
//
// Locks taken together are taken in one fixed order:
//   PlayBufferLock, PlayLock, DSPLock, PageAccess, ListAccess 0 ... 7.
// The refill holds PlayBufferLock for a whole buffer and the mix takes
// PlayLock inside it, once for the buffer, before any effect's own lock, as
// effect-chain edits take PlayLock before a chain's lock. No path takes
// PlayBufferLock while it holds PlayLock (chain edits hold PlayLock alone;
// track-list edits and undo take PlayBufferLock first), so the refill waits
// for a chain edit instead of giving up and running the chain unguarded.
// A thread may take a lock while it holds only locks earlier in the order
// (or the lock itself again). Debug builds assert this. Release builds
// survive a break of the order: the late request never blocks, it polls and
// gives up, so the cycle it would close cannot form.
//
// With LockWait::kRetry (the default) a guard whose request keeps the order
// does not give up: whoever holds the lock can only be waiting for locks
// later in the order, none of which this thread holds, so the wait ends.
// LockWait::kGiveUp keeps the plain rule for callers that rather fail.
#include <cstdint>

#include "engine/core/recursive_lock.h"  // ProgramThreadId

namespace rx {

// ListAccess indices.
inline constexpr int kListIndexLists = 0;        // projects, samples, objects, markers, si_Users
inline constexpr int kListIndexCursors = 2;      // the VPointer list of each sample
inline constexpr int kListIndexDiskCache = 3;
inline constexpr int kListIndexRecordCache = 4;
inline constexpr int kListIndexPeakPools = 5;    // peak-position pools and the output queue
inline constexpr int kListIndexPeakPool1 = 6;    // growth of peak-position pool 1
inline constexpr int kListIndexPeakPool2 = 7;    // growth of peak-position pool 2
inline constexpr int kListAccessCount = 8;

enum class ProgramLock { kListAccess, kDSPLock, kPageAccess, kPlayLock, kPlayBufferLock };

// What a guard does when the give-up rule says stop waiting (see above).
// kNever neither waits nor polls: a lock held by another thread gives up at
// once, uncounted (the playing thread's choice where it has a fallback).
enum class LockWait { kRetry, kGiveUp, kNever };

// True when this thread may take `lock` (entry `listIndex` for ListAccess)
// without breaking the lock order: it holds no lock later in the order, or
// it holds this very lock already.
bool LockOrderAllows(ProgramLock lock, int listIndex = 0);

// True when this thread holds `lock` (entry `listIndex` for ListAccess).
// Any thread; reads only this thread's own counts.
[[nodiscard]] bool HeldByThisThread(ProgramLock lock, int listIndex = 0);

// What the locks look like right now (for reports and tests). Owner is the
// small thread number of ProgramThreadId(), -1 when free; for ListAccess the
// owner and recursion refer to the entry `listIndex`.
struct LockSnapshot {
  int64_t owner = -1;
  int32_t recursion = 0;
  int32_t waiters = 0;
  int32_t deadLocks = 0;
};
LockSnapshot GetLockSnapshot(ProgramLock lock, int listIndex = 0);

struct DeadLockCounters {
  int32_t listAccess = 0, dspLock = 0, pageAccess = 0, playLock = 0, playBufferLock = 0;
};
DeadLockCounters GetDeadLockCounters();

// The effect-lock waiter count: the effect framework raises it before it
// blocks on an effect's own lock and lowers it once it holds it.
void EffectLockWaitBegin();
void EffectLockWaitEnd();
int32_t EffectLockWaiters();

// How long a thread polls before it counts a dead lock (checks x sleep).
inline constexpr int kLockChecks = 10;
inline constexpr int kLockSleepMs = 5;
inline constexpr int kListLockSleepMs = 1;

namespace detail {
// Shared by the four single locks; `which` is the ProgramLock.
// False when the guard gave up; then nothing is held.
[[nodiscard]] bool LockSingle(ProgramLock which, LockWait wait);
void UnlockSingle(ProgramLock which);
[[nodiscard]] bool LockList(int index, LockWait wait);
void UnlockList(int index);
}  // namespace detail

// Guard of one of the four single locks. Enable 0 makes it do nothing.
// Held() must be read before the protected work: false means the guard gave
// up and the work must be skipped or failed.
template <ProgramLock kWhich>
class SingleLockGuard {
 public:
  explicit SingleLockGuard(int enable = 1, LockWait wait = LockWait::kRetry) : enable_(enable != 0) {
    if (enable_) held_ = detail::LockSingle(kWhich, wait);
  }
  ~SingleLockGuard() {
    if (enable_ && held_) Unlock();
  }
  SingleLockGuard(const SingleLockGuard&) = delete;
  SingleLockGuard& operator=(const SingleLockGuard&) = delete;

  [[nodiscard]] static bool Lock(LockWait wait = LockWait::kRetry) { return detail::LockSingle(kWhich, wait); }
  static void Unlock() { detail::UnlockSingle(kWhich); }
  bool Held() const { return held_; }
  bool Enabled() const { return enable_; }

 private:
  bool enable_ = false;
  bool held_ = false;
};

using PlayLock = SingleLockGuard<ProgramLock::kPlayLock>;
using PlayBufferLock = SingleLockGuard<ProgramLock::kPlayBufferLock>;
using PageAccess = SingleLockGuard<ProgramLock::kPageAccess>;

// DSPLock takes the caller's source position (kept for failure reports).
class DSPLock : public SingleLockGuard<ProgramLock::kDSPLock> {
 public:
  DSPLock(const char* file, int line, int enable = 1, LockWait wait = LockWait::kRetry)
      : SingleLockGuard(enable, wait), file_(file), line_(line) {}
  const char* File() const { return file_; }
  int Line() const { return line_; }

 private:
  const char* file_;
  int line_;
};

// Guard of one ListAccess entry. Constructed with enable 0 it can be driven
// by hand with Lock() and Release(); its end of scope then leaves nothing.
// Held() false after construction or Lock() means the guard gave up.
class ListAccess {
 public:
  ListAccess(int enable, int index, LockWait wait = LockWait::kRetry);
  ~ListAccess();
  ListAccess(const ListAccess&) = delete;
  ListAccess& operator=(const ListAccess&) = delete;

  [[nodiscard]] bool Lock();  // takes the entry; result = held flag
  void Release();   // releases it when held
  bool Held() const { return held_; }
  bool Locked() const { return locked_; }
  int Index() const { return index_; }

 private:
  bool enable_ = false;
  bool held_ = false;
  bool locked_ = false;
  int index_ = 0;
  LockWait wait_ = LockWait::kRetry;
};

// A ListAccess entry for a short list operation that has no way to fail.
// Its request can only give up when it breaks the lock order (a fault that
// is counted and reported each time); then it waits briefly and asks again,
// so the operation never runs without the entry.
class ListLockScope {
 public:
  explicit ListLockScope(int index);
  ~ListLockScope() { guard_.Release(); }
  ListLockScope(const ListLockScope&) = delete;
  ListLockScope& operator=(const ListLockScope&) = delete;

 private:
  ListAccess guard_;
};

}  // namespace rx
