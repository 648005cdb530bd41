#include "engine/core/random.h"

namespace rx {

namespace {
// The classic linear congruential sequence, taking bits 16..30.
thread_local uint32_t randomState = 1;
}  // namespace

int32_t Random15() {
  randomState = randomState * 1103515245u + 12345u;
  return static_cast<int32_t>((randomState >> 16) & 0x7FFF);
}

void SeedRandom15(uint32_t seed) { randomState = seed; }

}  // namespace rx
