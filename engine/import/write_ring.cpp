/*
 * Passes filled buffers to a write function, on a thread of its own or, without one, directly
 * inside Submit. The caller repeats Acquire, fill and Submit, and ends with Finish, which tells
 * whether all writes succeeded. Buffer indexes travel from free_ through acquired_ and queued_
 * back to free_, under one mutex and one condition variable. The first failed write is remembered
 * and stops all later ones.
 */
#include "engine/import/write_ring.h"

#include <utility>

#include "engine/core/locks.h"

namespace rx {

namespace {

// True when this thread holds a program-wide lock (see the header).
bool HoldsProgramLock() {
  const int64_t self = ProgramThreadId();
  for (ProgramLock lock : {ProgramLock::kPlayBufferLock, ProgramLock::kPlayLock, ProgramLock::kDSPLock,
                           ProgramLock::kPageAccess}) {
    if (GetLockSnapshot(lock).owner == self) return true;
  }
  for (int i = 0; i < kListAccessCount; ++i) {
    if (GetLockSnapshot(ProgramLock::kListAccess, i).owner == self) return true;
  }
  return false;
}

}  // namespace

ImportWriteRing::ImportWriteRing(int64_t chunkBytes, int buffers, WriteFunction write, bool threaded)
    : chunkBytes_(chunkBytes), write_(std::move(write)) {
  // With a single buffer the caller could never fill one while another is being written.
  if (buffers < 2) buffers = 2;
  buffers_.resize(static_cast<size_t>(buffers));
  for (int i = buffers - 1; i >= 0; --i) {
    buffers_[static_cast<size_t>(i)] = std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(chunkBytes_));
    free_.push_back(i);
  }
  // A caller that holds a program lock may wait in Acquire for the writer; if the write needed
  // that lock, neither would get on. Such a caller writes on its own thread instead.
  if (threaded && !HoldsProgramLock()) {
    thread_ = platform::StartThread("import write", platform::ThreadPriority::Normal, [this] { WriterLoop(); });
  }
}

// Queued chunks are still written here, but the result is lost; a caller who needs it calls Finish
// first.
ImportWriteRing::~ImportWriteRing() { (void)Finish(); }

uint8_t* ImportWriteRing::Acquire() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return failed_ || !free_.empty(); });
  if (failed_) return nullptr;
  // Only one buffer can be out at a time, so Submit must come before the next Acquire.
  acquired_ = free_.back();
  free_.pop_back();
  return buffers_[static_cast<size_t>(acquired_)].get();
}

void ImportWriteRing::Submit(int64_t position, int64_t bytes) {
  if (acquired_ < 0) return;
  const int index = acquired_;
  acquired_ = -1;
  if (!thread_.Joinable()) {
    // Written here and now: the buffer is free again at once.
    const bool ok = !failed_ && write_(position, buffers_[static_cast<size_t>(index)].get(), bytes);
    std::lock_guard<std::mutex> lock(mutex_);
    if (!ok) failed_ = true;
    free_.push_back(index);
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    queued_.push_back({index, position, bytes});
  }
  changed_.notify_all();
}

void ImportWriteRing::WriterLoop() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return stop_ || !queued_.empty(); });
    if (queued_.empty()) return;  // stopped, and nothing left to write
    const Chunk c = queued_.front();
    bool ok = false;
    // After a failure the remaining chunks are dropped unwritten, yet their buffers still go back.
    if (!failed_) {
      // The buffer is the writer's alone while it writes (the caller only
      // reads a buffer it submitted), so the lock is let go meanwhile.
      lock.unlock();
      ok = write_(c.position, buffers_[static_cast<size_t>(c.index)].get(), c.bytes);
      lock.lock();
    }
    // The front is still `c`, since the caller only appends at the back while the lock is
    // released.
    queued_.pop_front();
    if (!ok) failed_ = true;
    free_.push_back(c.index);
    changed_.notify_all();
  }
}

bool ImportWriteRing::Finish() {
  // A buffer that was acquired but not submitted goes back without being written.
  if (acquired_ >= 0) {
    std::lock_guard<std::mutex> lock(mutex_);
    free_.push_back(acquired_);
    acquired_ = -1;
  }
  if (thread_.Joinable()) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Set under the mutex, so the writer cannot miss it between testing its condition and going
      // to sleep. It empties the queue before it returns.
      stop_ = true;
    }
    changed_.notify_all();
    thread_.Join();
  }
  std::lock_guard<std::mutex> lock(mutex_);
  return !failed_;
}

}  // namespace rx
