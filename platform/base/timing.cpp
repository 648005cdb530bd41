/*
 * Reads the steady clock, which changes to the wall clock do not move, and sleeps for a full
 * interval.
 */
#include "platform/base/timing.h"

#include <cerrno>
#include <chrono>
#include <ctime>
#include <thread>

namespace rx::platform {
namespace {
using Clock = std::chrono::steady_clock;

// The local static also serves calls made before g_startAtLoad is initialised.
Clock::time_point StartTime() {
  static const Clock::time_point start = Clock::now();
  return start;
}
// Fixes the start at load time, not at the first call.
[[maybe_unused]] const Clock::time_point g_startAtLoad = StartTime();
}  // namespace

uint32_t TickCountMs() {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - StartTime()).count();
  // Keeps the low 32 bits: from tick 0xFFFFFFFB to tick 5 the unsigned difference is 10.
  return static_cast<uint32_t>(static_cast<uint64_t>(ms));
}

int64_t PerformanceCounter() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

int64_t PerformanceFrequency() { return 1000000000; }

void SleepMs(uint32_t ms) {
  if (ms == 0) {
    std::this_thread::yield();
    return;
  }
  timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
  // An interrupted nanosleep writes the remaining time back to ts, so the loop continues the sleep
  // instead of restarting it.
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}
}  // namespace rx::platform
