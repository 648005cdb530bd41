// The stereo band processing against a frame-by-frame statement of it, bit
// for bit: width and pan in both directions, gains, inversions and routing.
#include "effects/compute/stereo_blocks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// Decibels to an amplitude factor: 6 dB gives about 1.995.
float Factor(float db) { return static_cast<float>(std::pow(10.0, db * 0.05)); }

// One frame at a time, each step in turn.
void ByFrame(float* block, int32_t frames, const StereoSettings& st, int32_t mode, bool keepLevel) {
  // Width 100 gives m = 0 and changes nothing, 0 gives 1 (both channels mixed equally) and 200
  // gives -1. Unless the level is kept, t scales the result, from 2/3 at width 0 to 4/3 at 200.
  const float m = (100.0f - st.width) * 0.01f;
  const float t = keepLevel ? 1.0f : 1.0f - m * 0.33333334f;
  // Balance lowers one side and leaves the other at 1: 60 gives v = 0.6 on the left, 140 gives u =
  // 0.6 on the right.
  const float v = st.balance <= 100.0f ? st.balance * 0.01f : 1.0f;
  const float u = st.balance <= 100.0f ? 1.0f : (100.0f - st.balance) * 0.01f + 1.0f;
  const float half1 = (1.0f - m) * 0.5f, half2 = (m + 1.0f) * 0.5f;
  const int routing = static_cast<int>(std::lround(st.routing));
  for (int32_t f = 0; f < frames; ++f) {
    float l = block[2 * f], r = block[2 * f + 1];
    if (mode == 0) {
      // Both results are computed before either is stored, since each needs the other channel's
      // old value.
      const float nl = t * (l + m * r) * v, nr = t * (r + m * l) * u;
      l = nl;
      r = nr;
    } else if (mode == 1) {
      // Here balance acts only on the sum s; the difference d keeps its full level. At width 100,
      // d + s and s - d give back l and r.
      const float d = half1 * (l - r), s = (l + r) * half2;
      l = t * (d + s * v);
      r = t * (s * u - d);
    }
    if (std::fabs(st.gainDb) >= 1e-6f) {
      l *= Factor(st.gainDb);
      r *= Factor(st.gainDb);
    }
    if (std::fabs(st.leftDb) >= 1e-6f || std::fabs(st.rightDb) >= 1e-6f) {
      l *= Factor(st.leftDb);
      r *= Factor(st.rightDb);
    }
    if (st.invertLeft > 0.5f) l = -l;
    if (st.invertRight > 0.5f) r = -r;
    // Routing comes last, so a copied channel carries its gain and inversion along.
    if (routing == 1) r = l;
    else if (routing == 2) l = r;
    else if (routing == 3) std::swap(l, r);
    block[2 * f] = l;
    block[2 * f + 1] = r;
  }
}

TEST(StereoBlocks, BandSettingsMatchTheFrameByFrameStepsBitForBit) {
  struct Case {
    int32_t mode;
    bool keepLevel;
    StereoSettings st;
  };
  const Case cases[] = {
      {1, false, {}},
      {1, false, {120, 100, 0, 0, 0, 0, 0, 0}},
      {1, true, {70, 60, 3, 0, 0, 0, 0, 0}},
      {0, false, {150, 140, -2, 0, 0, 0, 0, 0}},
      {0, false, {100, 100, 0, 6, -50, 0, 0, 0}},
      {1, false, {200, 100, 0, 0, 0, 1, 0, 1}},
      {1, false, {100, 100, 0, 0, 0, 0, 1, 2}},
      {0, false, {0, 100, 0, -6, 0, 1, 1, 3}},
      {2, false, {100, 100, 1.5f, 0, 0, 0, 0, 0}},
  };
  constexpr int32_t kFrames = 37;  // not a whole number of vectors
  for (const Case& c : cases) {
    std::vector<float> a(2 * kFrames), b;
    for (int32_t i = 0; i < 2 * kFrames; ++i) a[static_cast<size_t>(i)] = std::sin(0.37f * static_cast<float>(i)) * 0.8f;
    // Negative zero compares equal to zero with ==, but not with memcmp, so its sign must also
    // match.
    a[4] = -0.0f;
    b = a;
    ProcessStereoBand(a.data(), kFrames, &c.st, c.mode, c.keepLevel);
    ByFrame(b.data(), kFrames, c.st, c.mode, c.keepLevel);
    EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0)
        << "mode " << c.mode << " width " << c.st.width << " routing " << c.st.routing;
  }
}

}  // namespace
