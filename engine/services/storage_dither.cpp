/*
 * Fills one shared table with noise from a fixed seed, the same at each fill for equal settings,
 * or with zeros.
 */
#include "engine/services/storage_dither.h"

#include <cmath>
#include <random>

namespace rx {

float DitherNoiseTable[kDitherNoiseTableSize];

void FillDitherNoiseTable(int type, double bits) {
  if (type <= 1) {
    for (float& v : DitherNoiseTable) v = 0.0f;
    return;
  }
  // Values 0..32767 like the classic run-time generator.
  std::minstd_rand gen(0x5eed1234u);
  std::uniform_int_distribution<int> rnd(0, 32767);
  // With bits 0, a is 1/128 and both noise types span about -128 to 128, half a 16-bit step each
  // way.
  const double a = std::pow(2.0, bits) / 128.0;
  double sum = 0.0;
  for (float& v : DitherNoiseTable) {
    double x;
    if (type == 2) {
      x = rnd(gen) * a - 16384.0 * a;
    } else {
      const int r1 = rnd(gen);
      const int r2 = rnd(gen);
      x = (r1 + r2 - 32768) * a / 2.0;
    }
    v = static_cast<float>(x);
    sum += v;
  }
  const double mean = sum * (1.0 / static_cast<double>(kDitherNoiseTableSize));
  for (float& v : DitherNoiseTable) v = static_cast<float>(v - mean);
}

}  // namespace rx
