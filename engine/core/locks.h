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
// effect's lock) first polls for a short time; when that runs out the event
// is counted as a dead lock and written to the crash log, and the thread
// then keeps waiting: a guard that is enabled always ends up holding its
// lock, so guarded code never runs unprotected.
#include <cstdint>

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

// A small number per thread (1, 2, 3 ...), never 0 or -1.
int64_t ProgramThreadId();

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
bool LockSingle(ProgramLock which);
void UnlockSingle(ProgramLock which);
bool LockList(int index);
void UnlockList(int index);
}  // namespace detail

// Guard of one of the four single locks. Enable 0 makes it do nothing.
template <ProgramLock kWhich>
class SingleLockGuard {
 public:
  explicit SingleLockGuard(int enable = 1) : enable_(enable != 0) {
    if (enable_) held_ = Lock();
  }
  ~SingleLockGuard() {
    if (enable_ && held_) Unlock();
  }
  SingleLockGuard(const SingleLockGuard&) = delete;
  SingleLockGuard& operator=(const SingleLockGuard&) = delete;

  static bool Lock() { return detail::LockSingle(kWhich); }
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
  DSPLock(const char* file, int line, int enable = 1)
      : SingleLockGuard(enable), file_(file), line_(line) {}
  const char* File() const { return file_; }
  int Line() const { return line_; }

 private:
  const char* file_;
  int line_;
};

// Guard of one ListAccess entry. Constructed with enable 0 it can be driven
// by hand with Lock() and Release(); its end of scope then leaves nothing.
class ListAccess {
 public:
  ListAccess(int enable, int index);
  ~ListAccess();
  ListAccess(const ListAccess&) = delete;
  ListAccess& operator=(const ListAccess&) = delete;

  bool Lock();      // takes the entry; result = held flag
  void Release();   // releases it when held
  bool Held() const { return held_; }
  bool Locked() const { return locked_; }
  int Index() const { return index_; }

 private:
  bool enable_ = false;
  bool held_ = false;
  bool locked_ = false;
  int index_ = 0;
};

}  // namespace rx
