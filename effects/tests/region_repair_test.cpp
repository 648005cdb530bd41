#include "effects/restoration/region_repair.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr float kRate = 44100.0f;
constexpr int32_t kFrames = 20000;
constexpr int32_t kSpanFirst = 8000, kSpanLast = 12000;

// A 1 kHz tone whose amplitude is `outside` everywhere but in the span,
// where it is `inside`. The change starts after the first frame before the
// span (one hop before it, 512 long), so both reference frames see only the
// outside level.
std::vector<float> ToneWithStep(float outside, float inside) {
  std::vector<float> v(kFrames);
  for (int32_t i = 0; i < kFrames; ++i) {
    const float a = i >= kSpanFirst + 384 && i <= kSpanLast ? inside : outside;
    v[static_cast<size_t>(i)] = a * static_cast<float>(std::sin(2.0 * M_PI * 1000.0 * i / kRate));
  }
  return v;
}

float Rms(const std::vector<float>& v, int32_t from, int32_t to) {
  double s = 0.0;
  for (int32_t i = from; i < to; ++i) s += static_cast<double>(v[static_cast<size_t>(i)]) * v[static_cast<size_t>(i)];
  return static_cast<float>(std::sqrt(s / (to - from)));
}

float MaxDiff(const std::vector<float>& a, const std::vector<float>& b, int32_t from, int32_t to) {
  float d = 0.0f;
  for (int32_t i = from; i < to; ++i) d = std::max(d, std::fabs(a[static_cast<size_t>(i)] - b[static_cast<size_t>(i)]));
  return d;
}

TEST(SpectralRepair, ModesOnAToneThatRisesInsideTheRectangle) {
  // Outside the rectangle the tone has amplitude `outside`; its middle
  // should come out with the RMS of the amplitude `want` (negative: the
  // block must come back as it went in).
  struct Case {
    int32_t mode;
    float strength, outside, inside, want;
    bool atMost = false;  // the reference spectra's phases need not line up with the frames
  } cases[] = {
      {kRepairVertical, 1.0f, 0.1f, 1.0f, -1.0f},      // only resynthesised
      {kRepairCrossfade, 0.0f, 0.1f, 1.0f, -1.0f},     // factor 1
      {kRepairCrossfade, 1.0f, 0.1f, 1.0f, 0.1f},      // at the target
      {kRepairCrossfadeHard, 1.0f, 0.1f, 1.0f, 0.1f},
      {kRepairCrossfade, 1.0f, 0.5f, 0.05f, 0.05f},    // soft never raises a bin
      {kRepairCrossfadeHard, 1.0f, 0.5f, 0.05f, 0.5f},  // hard does
      {kRepairGap, 1.0f, 0.1f, 1.0f, 0.1f, true},
      {kRepairDamping, 1.0f, 0.1f, 1.0f, 0.0f},
      {kRepairDamping, 0.5f, 0.1f, 1.0f, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " strength " << c.strength << " inside " << c.inside);
    const std::vector<float> in = ToneWithStep(c.outside, c.inside);
    std::vector<float> out = in;
    SpectralRepairProcessor p;
    p.SetMode(c.mode);
    p.SetStrength(c.strength);
    const int32_t span[2] = {kSpanFirst, kSpanLast};
    const int32_t band[2] = {500, 1500};
    ASSERT_TRUE(p.Repair(out.data(), kFrames, 1, 1, span, band));
    if (c.want < 0.0f) {
      EXPECT_LT(MaxDiff(in, out, 0, kFrames), 1e-4f);
      continue;
    }
    const float middle = Rms(out, 9500, 10500);
    if (c.atMost)
      EXPECT_LT(middle, c.want / std::sqrt(2.0f) + 0.01f);
    else
      EXPECT_NEAR(middle, c.want / std::sqrt(2.0f), 0.15f * c.outside + 0.01f);
    // Well away from the rectangle nothing changes.
    EXPECT_LT(MaxDiff(in, out, 0, 6000), 1e-4f);
    EXPECT_LT(MaxDiff(in, out, 14500, kFrames), 1e-4f);
  }
}

TEST(SpectralRepair, FrameLengthFollowsTheRate) {
  struct Case {
    float rate;
    int32_t n;
  } cases[] = {{44100.0f, 512}, {48000.0f, 512}, {96000.0f, 1024}, {22050.0f, 256}, {192000.0f, 2048}};
  for (const Case& c : cases) {
    SpectralRepairProcessor p;
    p.SetSampleRate(c.rate, false);
    EXPECT_EQ(p.FftSize(), c.n) << c.rate;
    EXPECT_EQ(p.Hop(), c.n / 4) << c.rate;
  }
  SpectralRepairProcessor p;
  EXPECT_EQ(p.FftSize(), 512);
  p.SetFftSize(2048);
  EXPECT_EQ(p.Hop(), 512);
  p.SetSampleRate(88200.0f, true);  // derived from the frame duration 2048 / 44100
  EXPECT_EQ(p.FftSize(), 4096);
  EXPECT_TRUE(p.Ready());
}

TEST(SpectralRepair, WhatIsLeftAlone) {
  const std::vector<float> mono = ToneWithStep(0.1f, 1.0f);
  const int32_t band[2] = {500, 1500};
  SpectralRepairProcessor p;
  p.SetMode(kRepairDamping);
  {
    // Channel mask 2 on a mono block processes nothing.
    std::vector<float> out = mono;
    const int32_t span[2] = {kSpanFirst, kSpanLast};
    ASSERT_TRUE(p.Repair(out.data(), kFrames, 1, 2, span, band));
    EXPECT_EQ(out, mono);
  }
  {
    // A block shorter than a frame and a hop is refused untouched.
    std::vector<float> out(600, 0.25f);
    const int32_t span[2] = {10, 20};
    EXPECT_FALSE(p.Repair(out.data(), 600, 1, 1, span, band));
    EXPECT_EQ(out, std::vector<float>(600, 0.25f));
  }
  {
    // Stereo with mask 1: the second channel stays exactly as it was.
    std::vector<float> st(2 * kFrames);
    for (int32_t i = 0; i < kFrames; ++i) st[2 * static_cast<size_t>(i)] = st[2 * static_cast<size_t>(i) + 1] = mono[static_cast<size_t>(i)];
    std::vector<float> out = st;
    const int32_t span[2] = {kSpanFirst, kSpanLast};
    ASSERT_TRUE(p.Repair(out.data(), kFrames, 2, 1, span, band));
    for (int32_t i = 0; i < kFrames; ++i) ASSERT_EQ(out[2 * static_cast<size_t>(i) + 1], st[2 * static_cast<size_t>(i) + 1]);
    EXPECT_LT(std::fabs(out[2 * 10000]), 0.05f);
  }
  {
    // A rectangle from sample 0: the reference before it is silence, so a
    // hard crossfade starts from nothing; the block stays finite.
    std::vector<float> out = mono;
    const int32_t span[2] = {0, 3000};
    p.SetMode(kRepairCrossfadeHard);
    ASSERT_TRUE(p.Repair(out.data(), kFrames, 1, 1, span, band));
    for (float v : out) ASSERT_TRUE(std::isfinite(v));
    EXPECT_LT(Rms(out, 0, 200), Rms(mono, 0, 200));
  }
}

}  // namespace
