/*
 * Processes interleaved stereo samples in plain loops, with the delay ring supplied by the caller
 * as the only memory between blocks. Bands can be gained, summed or soloed, compared with their
 * input, turned into mid and side and back, and adjusted in width, balance and routing. Null
 * buffers end a call without output.
 */
#include "effects/compute/stereo_blocks.h"

#include <cmath>
#include <utility>

namespace {
// Twenty dB is a factor of 10, and 6.02 dB about 2.
float DbToFactor(float db) { return static_cast<float>(std::pow(10.0, db * 0.05)); }
}  // namespace

void ApplyGainDb(int32_t frames, float* data, float gainDb) {
  if (data == nullptr) return;
  const float g = DbToFactor(gainDb);
  for (int32_t i = 0; i < 2 * frames; ++i) data[i] *= g;
}

int32_t SumOrSoloBands(float* out, const float* band1, const float* band2, const float* band3, int32_t first,
                       int32_t end, int32_t skip, int32_t solo, int32_t soloMode) {
  if (skip == 1) return 1;
  if (out == nullptr) return 0;
  if (soloMode == 1) {
    // Only the chosen band has to exist here; the other two may be null.
    const float* src = solo == 1 ? band1 : solo == 2 ? band2 : solo == 3 ? band3 : nullptr;
    if (src == nullptr) return 0;
    for (int32_t i = 2 * first; i < 2 * end; ++i) out[i] = src[i];
    return 0;
  }
  if (band1 == nullptr || band2 == nullptr || band3 == nullptr) return 0;
  // Float addition rounds at each step, so another order of the bands can change the last bits.
  for (int32_t i = 2 * first; i < 2 * end; ++i) out[i] = band1[i] + band3[i] + band2[i];
  return 0;
}

void DifferenceSignal(int32_t first, int32_t count, const float* a, const float* b, float* out, bool mono) {
  if (a == nullptr || b == nullptr || out == nullptr) return;
  const int32_t n = mono ? count : 2 * count;
  // first counts single values, not frames, even in stereo.
  for (int32_t i = first < 0 ? 0 : first; i < n; ++i) out[i] = a[i] - b[i];
}

void DelayedDifference(int32_t first, int32_t end, const float* input, const float* processed, float* out,
                       int32_t delay, float* ring, bool mono) {
  if (input == nullptr || processed == nullptr || out == nullptr || ring == nullptr) return;
  const int32_t n = mono ? end : 2 * end;
  if (n <= 0) return;
  // Brings any delay, also a negative one, into 0 .. n - 1: with n = 8 in stereo, 5 frames become
  // 10 % 8 = 2 and -1 becomes 6.
  const int32_t d = ((mono ? delay : 2 * delay) % n + n) % n;
  int32_t w = d;
  for (int32_t i = first < 0 ? 0 : first; i < n; ++i) {
    // The slot is read before this pass writes to the ring. With n = 8 and d = 3, input[0] goes to
    // slot 3 and is read at i = 3, while slots 0 to 2 still hold the previous block's tail.
    out[i] = ring[i] - processed[i];
    ring[w] = input[i];
    if (++w == n) w = 0;
  }
}

void EncodeMidSide(float* block, float* side, int32_t frames) {
  if (block == nullptr || side == nullptr) return;
  for (int32_t f = 0; f < frames; ++f) {
    const float l = block[2 * f], r = block[2 * f + 1];
    block[2 * f] = block[2 * f + 1] = l + r;
    side[2 * f] = side[2 * f + 1] = l - r;
  }
}

void DecodeMidSide(float* mid, const float* side, int32_t frames) {
  if (mid == nullptr || side == nullptr) return;
  for (int32_t f = 0; f < frames; ++f) {
    const float m = mid[2 * f], s = side[2 * f + 1];
    // Halving here undoes the unscaled sums of EncodeMidSide: ((l + r) + (l - r)) / 2 = l.
    mid[2 * f] = (m + s) * 0.5f;
    mid[2 * f + 1] = (m - s) * 0.5f;
  }
}

void ProcessStereoBand(float* block, int32_t frames, const StereoSettings* st, int32_t mode, bool keepLevel) {
  if (block == nullptr || st == nullptr) return;
  // m is the share of the opposite channel: width 100 gives 0, width 0 gives 1 (mono) and width
  // 200 gives -1. Unless the level is kept, t scales these by 1, 0.667 and 1.333.
  const float m = (100.0f - st->width) * 0.01f;
  const float t = keepLevel ? 1.0f : 1.0f - m * 0.33333334f;
  // Balance lowers one side only: 50 gives v = 0.5 and u = 1, 150 gives v = 1 and u = 0.5.
  const float v = st->balance <= 100.0f ? st->balance * 0.01f : 1.0f;
  const float u = st->balance <= 100.0f ? 1.0f : (100.0f - st->balance) * 0.01f + 1.0f;
  const bool gain = std::fabs(st->gainDb) >= 1e-6f;
  const float g = DbToFactor(st->gainDb);
  const bool sides = std::fabs(st->leftDb) >= 1e-6f || std::fabs(st->rightDb) >= 1e-6f;
  const float gl = DbToFactor(st->leftDb), gr = DbToFactor(st->rightDb);
  const float half1 = (1.0f - m) * 0.5f, half2 = (m + 1.0f) * 0.5f;
  const int routing = static_cast<int>(std::lround(st->routing));
  // Each step a pass of its own over the block, in the order a frame takes
  // them: the same operations per sample, in loops that vectorise.
  if (mode == 0) {
    for (int32_t f = 0; f < frames; ++f) {
      const float l = block[2 * f], r = block[2 * f + 1];
      block[2 * f] = t * (l + m * r) * v;
      block[2 * f + 1] = t * (r + m * l) * u;
    }
  } else if (mode == 1) {
    for (int32_t f = 0; f < frames; ++f) {
      const float l = block[2 * f], r = block[2 * f + 1];
      // half1 + half2 is 1 and half2 - half1 is m, so at balance 100 this equals mode 0. Off
      // centre, the balance acts on the mid part alone and leaves the difference d untouched.
      const float d = half1 * (l - r), s = (l + r) * half2;
      block[2 * f] = t * (d + s * v);
      block[2 * f + 1] = t * (s * u - d);
    }
  }
  const float fl = (st->invertLeft > 0.5f ? -1.0f : 1.0f), fr = (st->invertRight > 0.5f ? -1.0f : 1.0f);
  if (gain) {
    for (int32_t i = 0; i < 2 * frames; ++i) block[i] *= g;
  }
  if (sides) {
    for (int32_t f = 0; f < frames; ++f) {
      block[2 * f] *= gl;
      block[2 * f + 1] *= gr;
    }
  }
  // A sign change is exact: a multiplication by -1 is the negation.
  if (fl < 0.0f || fr < 0.0f) {
    for (int32_t f = 0; f < frames; ++f) {
      block[2 * f] *= fl;
      block[2 * f + 1] *= fr;
    }
  }
  if (routing >= 1 && routing <= 3) {
    for (int32_t f = 0; f < frames; ++f) {
      const float l = block[2 * f], r = block[2 * f + 1];
      block[2 * f] = routing == 1 ? l : r;
      block[2 * f + 1] = routing == 2 ? r : l;
    }
  }
}
