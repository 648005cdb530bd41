#include "engine/core/random.h"

namespace rx {

namespace {
// The program's pseudo-random sequence (state x 214013 + 2531011), taking
// bits 16..30, so that tables filled from it are the same on every run.
thread_local uint32_t randomState = 1;
}  // namespace

int32_t Random15() {
  randomState = randomState * 214013u + 2531011u;
  return static_cast<int32_t>((randomState >> 16) & 0x7FFF);
}

void SeedRandom15(uint32_t seed) { randomState = seed; }

}  // namespace rx
