#include "engine/mixing/lane_kernels.h"

#include <atomic>
#include <cmath>

#include "engine/mixing/lane_kernels_impl.h"
#include "platform/base/cpu.h"

namespace rx::lanes {

namespace {
std::atomic<bool> g_wideAllowed{true};

// The wide build is taken where the processor runs it. The processor is
// asked when the program loads, not by the first block on the mixing
// thread: its detection builds texts.
const bool g_wideProcessor = platform::GetCpuInfo().avx2;

bool WideVectors() { return g_wideProcessor && g_wideAllowed.load(std::memory_order_relaxed); }
}  // namespace

void AllowWideLaneLoops(bool allowed) { g_wideAllowed.store(allowed); }

bool WideLaneLoopsInUse() { return WideVectors(); }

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

bool StraightGains(float gain, float step, int64_t count, float* delta) {
  // gain = G u with G in [2^23, 2^24): u is its spacing. Gains from 2^-100
  // on keep u, and every nonzero delta and product, far from the
  // denormals. (The float environment is the default one: rounding to
  // nearest, nothing flushed.)
  if (!(gain >= 0x1p-100f && gain < 0x1p127f)) return false;
  int exponent = 0;
  (void)std::frexp(gain, &exponent);
  const float u = std::ldexp(1.0f, exponent - 24);
  const float r = step / u;  // exact: u is a power of two
  if (!(std::fabs(r) < 0x1p23f) || std::fabs(r - std::trunc(r)) == 0.5f) return false;
  const auto k = static_cast<int64_t>(std::nearbyint(r));
  const auto g = static_cast<int64_t>(gain / u);
  constexpr int64_t kLow = (int64_t{1} << 23) + 1, kHigh = (int64_t{1} << 24) - 1;
  // Sums G + j k with j from 1 on stay in [kLow, kHigh] for j up to `most`.
  int64_t most;
  if (k > 0) most = (kHigh - g) / k;
  else if (k < 0) most = g >= kLow ? (g - kLow) / -k : -1;
  else most = g >= kLow ? count : -1;
  *delta = static_cast<float>(k) * u;
  return most >= count;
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
