#include "platform/base/timing.h"

#include <gtest/gtest.h>

namespace rx::platform {

TEST(Timing, TickAndCounterAdvanceAcrossASleep) {
  const uint32_t t0 = TickCountMs();
  const int64_t c0 = PerformanceCounter();
  SleepMs(30);
  const uint32_t t1 = TickCountMs();
  const int64_t c1 = PerformanceCounter();
  // Unsigned difference, as callers must compare ticks across the wrap.
  EXPECT_GE(static_cast<uint32_t>(t1 - t0), 30u);
  ASSERT_GT(PerformanceFrequency(), 0);
  EXPECT_GE(c1 - c0, PerformanceFrequency() * 30 / 1000);
}

TEST(Timing, TickCountsFromProcessStart) {
  // A tick since the epoch would not fit; one since start is small in a test.
  EXPECT_LT(TickCountMs(), 3600u * 1000u);
}

}  // namespace rx::platform
