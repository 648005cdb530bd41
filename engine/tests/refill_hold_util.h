#pragma once
// An edit made while the refill mixes a buffer: another thread takes
// PlayBufferLock as the device refill does (tried, never waited for) and
// keeps it for about 100 ms, the buffer of a slow device, asking `steady`
// every 5 ms whether what it mixes is still as it was; `edit` runs on this
// thread meanwhile. True when `steady` held every time. An edit that takes
// the refill's lock waits for the buffer and keeps `steady` true.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "engine/core/locks.h"

namespace rx::projecttest {

inline bool EditWhileARefillHolds(const std::function<void()>& edit, const std::function<bool()>& steady) {
  std::atomic<bool> holding{false}, held{true};
  std::thread refill([&] {
    PlayBufferLock lock(1, LockWait::kNever);
    holding = true;
    EXPECT_TRUE(lock.Held());
    for (int i = 0; i < 20; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      if (!steady()) held = false;
    }
  });
  while (!holding.load()) std::this_thread::yield();
  edit();
  refill.join();
  return held.load();
}

}  // namespace rx::projecttest
