#pragma once
// Holds the list lock on another thread for as long as it lives, as an
// editor on the user-interface thread does for as long as its edit takes.
#include <condition_variable>
#include <mutex>
#include <thread>

#include "engine/core/locks.h"

class ListLockHolder {
 public:
  ListLockHolder()
      : thread_([this] {
          rx::ListAccess lists(1, rx::kListIndexLists);
          std::unique_lock<std::mutex> lock(m_);
          held_ = true;
          cv_.notify_all();
          cv_.wait(lock, [this] { return done_; });
        }) {
    std::unique_lock<std::mutex> lock(m_);
    cv_.wait(lock, [this] { return held_; });
  }
  ~ListLockHolder() {
    {
      std::lock_guard<std::mutex> lock(m_);
      done_ = true;
    }
    cv_.notify_all();
    thread_.join();
  }
  ListLockHolder(const ListLockHolder&) = delete;
  ListLockHolder& operator=(const ListLockHolder&) = delete;

 private:
  std::mutex m_;
  std::condition_variable cv_;
  bool held_ = false, done_ = false;
  std::thread thread_;  // last: starts once the rest is made
};
