#include "engine/mixing/lane_kernels.h"

#include <atomic>

#include "engine/mixing/lane_kernels_impl.h"

namespace rx::lanes {

namespace {
std::atomic<bool> g_wideAllowed{true};

// The wide build is taken where the processor runs it.
bool WideVectors() {
  static const bool wide = __builtin_cpu_supports("avx2") != 0;
  return wide && g_wideAllowed.load(std::memory_order_relaxed);
}
}  // namespace

void AllowWideLaneLoops(bool allowed) { g_wideAllowed.store(allowed); }

void ShelfFactors(const float* w, bool high, float* r, float* t) {
  const float a = w[1], k = w[2];
  if (high) {
    *r = k * (1.0f - a) / 2.0f + 1.0f;
    *t = a + k * (a - 1.0f) / 2.0f;
  } else {
    const float o = (1.0f + a) * k / 2.0f;
    *r = 1.0f + o;
    *t = a + o;
  }
}

void RunEqLanePass(EqLanePass* pass) {
  if (WideVectors()) RunEqLanePassWide(pass);
  else EqPass(pass);
}

void RunDynamicsLaneSegment(DynamicsLaneSegment* segment) {
  if (WideVectors()) RunDynamicsLaneSegmentWide(segment);
  else DynamicsSegment(segment);
}

}  // namespace rx::lanes
