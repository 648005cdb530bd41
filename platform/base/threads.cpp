/*
 * Implements an owner-tracking recursive lock, events with a time limit, joining thread handles
 * and Linux thread settings. Lock and event waits call NoteLockWait just before they may block,
 * and not when the lock is free or the event already set. StartThread hands the new thread and its
 * handle one shared id cell, which the thread fills before it runs the body.
 */
#include "platform/base/threads.h"

#include <chrono>
#include <thread>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/base/realtime_watch.h"

namespace rx::platform {

// Cached per thread, so the system call is made once in each thread that asks.
ThreadId CurrentThreadId() {
  thread_local const ThreadId id = static_cast<ThreadId>(::syscall(SYS_gettid));
  return id;
}

// Call only with mutex_ held. A nested acquisition stores the same owner again and raises the
// count.
void RecursiveLock::Acquired() {
  owner_.store(CurrentThreadId(), std::memory_order_release);
  count_.fetch_add(1, std::memory_order_acq_rel);
}

void RecursiveLock::Lock() {
  if (!mutex_.try_lock()) {
    NoteLockWait();
    mutex_.lock();
  }
  Acquired();
}

bool RecursiveLock::TryLock(uint32_t timeoutMs) {
  // Handled apart because kInfinite would otherwise be taken as a finite wait of 2^32 - 1
  // milliseconds.
  if (timeoutMs == kInfinite) {
    Lock();
    return true;
  }
  bool got = mutex_.try_lock();
  if (!got && timeoutMs != 0) {
    NoteLockWait();
    got = mutex_.try_lock_for(std::chrono::milliseconds(timeoutMs));
  }
  if (got) Acquired();
  return got;
}

void RecursiveLock::Unlock() {
  // fetch_sub returns the old count, so 1 marks the outermost release. The owner is cleared while
  // mutex_ is still held; done after the unlock, it could wipe out the id the next holder has just
  // stored.
  if (count_.fetch_sub(1, std::memory_order_acq_rel) == 1) owner_.store(0, std::memory_order_release);
  mutex_.unlock();
}

void Event::Set() {
  {
    // Changing set_ under the mutex keeps a waiter from missing the signal between testing set_
    // and going to sleep. Signals are not counted: two calls before a wait release one waiter of
    // an auto-reset event.
    std::lock_guard<std::mutex> lock(mutex_);
    set_ = true;
  }
  if (manualReset_)
    cv_.notify_all();
  else
    cv_.notify_one();
}

void Event::Reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  set_ = false;
}

bool Event::Wait(uint32_t timeoutMs) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (!set_ && timeoutMs != 0) NoteLockWait();
  if (timeoutMs == kInfinite) {
    cv_.wait(lock, [this] { return set_; });
  } else if (!cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return set_; })) {
    return false;
  }
  // The mutex is still held here, so one waiter alone consumes an auto-reset signal; another that
  // wakes finds set_ false and waits on.
  if (!manualReset_) set_ = false;
  return true;
}

Thread& Thread::operator=(Thread&& other) noexcept {
  if (this != &other) {
    // Assigning over a joinable std::thread ends the program, so the old thread is joined first
    // and the assignment can block until it finishes.
    if (thread_.joinable()) thread_.join();
    thread_ = std::move(other.thread_);
    id_ = std::move(other.id_);
  }
  return *this;
}

Thread::~Thread() {
  if (thread_.joinable()) thread_.join();
}

void Thread::Join() {
  // A thread cannot wait for its own end; called from the thread itself, this returns without
  // joining.
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

void Thread::Detach() {
  if (thread_.joinable()) thread_.detach();
}

ThreadId Thread::Id() const { return id_ ? id_->load(std::memory_order_acquire) : 0; }

int UsableProcessorCount() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set) > 0 ? CPU_COUNT(&set) : 1;
  const unsigned n = std::thread::hardware_concurrency();
  return n > 0 ? static_cast<int>(n) : 1;
}

bool SetCurrentThreadPriority(ThreadPriority priority) {
  // Linux applies nice values per thread; lowering is always allowed,
  // raising needs privileges.
  int nice = 0;
  switch (priority) {
    case ThreadPriority::Idle: nice = 19; break;
    case ThreadPriority::Lowest: nice = 10; break;
    case ThreadPriority::BelowNormal: nice = 5; break;
    case ThreadPriority::Normal: nice = 0; break;
    case ThreadPriority::AboveNormal: nice = -5; break;
    case ThreadPriority::Highest: nice = -10; break;
    case ThreadPriority::TimeCritical: nice = -15; break;
  }
  const id_t tid = static_cast<id_t>(CurrentThreadId());
  // Succeeds without a privileged call when the value already fits. None of the nice values above
  // is -1, so the -1 of a failed getpriority never passes for a match.
  if (getpriority(PRIO_PROCESS, tid) == nice) return true;
  return setpriority(PRIO_PROCESS, tid, nice) == 0;
}

Thread StartThread(const std::string& name, ThreadPriority priority, std::function<void()> body) {
  Thread t;
  // Shared by handle and thread, so the thread can still store its id after the handle was moved
  // or detached.
  auto id = std::make_shared<std::atomic<ThreadId>>(0);
  t.id_ = id;
  std::string shortName = name.substr(0, 15);
  try {
    t.thread_ = std::thread([id, shortName, priority, fn = std::move(body)]() mutable {
      id->store(CurrentThreadId(), std::memory_order_release);
      if (!shortName.empty()) pthread_setname_np(pthread_self(), shortName.c_str());
      if (priority != ThreadPriority::Normal) SetCurrentThreadPriority(priority);
      if (fn) fn();
    });
  } catch (...) {
    // Reached when creating the thread throws. An exception that leaves body is not caught here;
    // it ends the program.
    return Thread();
  }
  return t;
}

}  // namespace rx::platform
