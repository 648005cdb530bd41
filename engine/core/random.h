#pragma once
// Random numbers of the width the engine's tables expect (0..32767), from a
// generator of its own so that the values do not depend on the C library.
#include <cstdint>

namespace rx {

inline constexpr int32_t kRandom15Max = 32767;

// 0..32767; thread-safe, each thread has its own sequence.
int32_t Random15();
// Restarts the calling thread's sequence (tests, reproducible noise).
void SeedRandom15(uint32_t seed);

}  // namespace rx
