#pragma once
#include <cstdint>

namespace rx::platform {
// Milliseconds since the process started. Wraps at 2^32 (about 49.7 days)
// like the system tick, so compare ticks by unsigned difference.
uint32_t TickCountMs();
// A monotonic high-resolution counter and its ticks per second.
int64_t PerformanceCounter();
int64_t PerformanceFrequency();
// Sleeps at least ms milliseconds; 0 yields the processor.
void SleepMs(uint32_t ms);
}  // namespace rx::platform
