/*
 * Compares the per-bin gains of the spectral modes with formulas written out in the tests, then
 * runs modes through a CDSPEngine on blocks of samples. The curve tests call free functions that
 * fill n / 2 gains. The engine modes also need the shared work buffers, which live outside the
 * engine: a test that makes them releases them again, because another test expects to find none.
 */
#include "effects/dsp/offline_fft_modes.h"

#include "effects/dsp/dsp_engine.h"
#include "effects/tests/dsp_alloc_probe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int32_t kN = 64;
constexpr int32_t kHalf = kN / 2;

// The pointers in c lead into the vectors of the same object. Tests may overwrite elements in
// place, but resizing a vector or copying the struct would leave c pointing at the wrong storage.
struct Curves {
  Curves() : s(kHalf), e(kHalf), t1(kHalf), r1(kHalf), t2(kHalf), r2(kHalf) {
    for (int32_t i = 0; i < kHalf; ++i) {
      s[i] = 1.0f + 0.1f * i;
      e[i] = 3.0f - 0.05f * i;
      t1[i] = 2.0f + i;
      // Both references start above zero and rise, so the ratios in the tests are defined unless a
      // test puts a zero in.
      r1[i] = 1.0f + 0.5f * i;
      t2[i] = 4.0f;
      r2[i] = 2.0f + 0.25f * i;
    }
    c.start = s.data();
    c.end = e.data();
    c.target1 = t1.data();
    c.reference1 = r1.data();
    c.target2 = t2.data();
    c.reference2 = r2.data();
  }
  std::vector<float> s, e, t1, r1, t2, r2;
  SpectralMorphCurves c;
};

TEST(OfflineSpectralMorph, LinearMorphEndsOnTheEndCurveAndGoesOn) {
  Curves k;
  std::vector<float> g(kHalf);
  for (float frame : {4.0f, 8.0f}) {
    // Frame 8 of a length of 4 gives x = 2, past the end curve: bin 0 goes from 1 through 3 to 5,
    // with no clamp at the end.
    const float x = frame / 4.0f;
    ASSERT_TRUE(MorphSpectralGains(kCurveFilter, 1, k.c, kN, frame, 4.0f, g.data()));
    for (int32_t i = 0; i < kHalf; ++i) EXPECT_NEAR(g[i], k.s[i] + (k.e[i] - k.s[i]) * x, 1e-5f) << i;
    ASSERT_TRUE(MorphSpectralGains(kCurveSimulation, 1, k.c, kN, frame, 4.0f, g.data()));
    for (int32_t i = 0; i < kHalf; ++i) {
      // The simulation blends the two target / reference ratios, not the curves themselves. Bin 2
      // has a = 4 / 2 = 2 and b = 4 / 2.5 = 1.6, so x = 2 gives 1.2.
      const float a = k.t1[i] / k.r1[i], b = k.t2[i] / k.r2[i];
      EXPECT_NEAR(g[i], a + (b - a) * x, 1e-5f) << i;
    }
  }
}

TEST(OfflineSpectralMorph, ShiftedModesAndTheirPeaks) {
  Curves k;
  std::vector<float> linear(kHalf), shifted(kHalf), moved(kHalf);
  // S and E peak at the same bin (both flat but for bin 5): sub-mode 2 is
  // sub-mode 1 except bin 0, which fades towards unity.
  std::fill(k.s.begin(), k.s.end(), 2.0f);
  std::fill(k.e.begin(), k.e.end(), 0.5f);
  k.s[5] = k.e[5] = 9.0f;
  EXPECT_EQ(MorphShift(kCurveFilter, k.c, kN, 3.0f, 4.0f), 0);
  ASSERT_TRUE(MorphSpectralGains(kCurveFilter, 1, k.c, kN, 3.0f, 4.0f, linear.data()));
  ASSERT_TRUE(MorphSpectralGains(kCurveFilter, 2, k.c, kN, 3.0f, 4.0f, shifted.data()));
  // Bin 0 heads for 1 instead of the end curve's 0.5: three quarters of the way it is 1.25, where
  // sub-mode 1 gives 0.875.
  EXPECT_FLOAT_EQ(shifted[0], 2.0f + (1.0f - 2.0f) * 0.75f);
  for (int32_t i = 1; i < kHalf; ++i) EXPECT_FLOAT_EQ(shifted[i], linear[i]) << i;
  // E's peak 4 bins below S's: at F = T the shift is -4 .. d - f = 4,
  // s = floor(F / (T / 4) + 0.5) = 4.
  k.e[5] = 0.5f;
  k.e[1] = 9.0f;
  EXPECT_EQ(MorphShift(kCurveFilter, k.c, kN, 4.0f, 4.0f), 4);
  // Halfway, floor(2 / (4 / 4) + 0.5) = floor(2.5) = 2 bins.
  EXPECT_EQ(MorphShift(kCurveFilter, k.c, kN, 2.0f, 4.0f), 2);
  // Sub-mode 3 reads the start curve two bins up and blends in nothing of the end curve, or bin 3
  // would come out below 9. Bin 31 would need bin 33, which does not exist, so it keeps its own
  // value.
  ASSERT_TRUE(MorphSpectralGains(kCurveFilter, 3, k.c, kN, 2.0f, 4.0f, moved.data()));
  EXPECT_FLOAT_EQ(moved[3], 9.0f);                 // S[3 + 2]
  EXPECT_FLOAT_EQ(moved[kHalf - 1], k.s[kHalf - 1]);  // past the top: S itself
  // Sub-mode 4 and missing curves leave the block alone.
  EXPECT_FALSE(MorphSpectralGains(kCurveFilter, 4, k.c, kN, 2.0f, 4.0f, moved.data()));
  SpectralMorphCurves none;
  EXPECT_FALSE(MorphSpectralGains(kCurveSimulation, 1, none, kN, 2.0f, 4.0f, moved.data()));
}

TEST(OfflineSpectralMorph, ZeroReferenceLeavesTheBin) {
  std::vector<float> target(kHalf, 2.0f), reference(kHalf, 4.0f), g(kHalf);
  // A bin without a reference gets gain 1 instead of a division by zero; its neighbour still gets
  // 2 / 4 = 0.5.
  reference[3] = 0.0f;
  SpectralMorphCurves c;
  c.target = target.data();
  c.reference = reference.data();
  ASSERT_TRUE(FixedSpectralGains(kCurveSimulation, c, kN, g.data()));
  EXPECT_FLOAT_EQ(g[2], 0.5f);
  EXPECT_FLOAT_EQ(g[3], 1.0f);
  // Sub-mode 1 of the simulation with a zero reference at the end.
  Curves k;
  k.r2[7] = 0.0f;
  // Frame 4 of 4 puts the full weight on the second ratio, here 4 / 0, so the bin has to fall back
  // to 1.
  ASSERT_TRUE(MorphSpectralGains(kCurveSimulation, 1, k.c, kN, 4.0f, 4.0f, g.data()));
  EXPECT_TRUE(std::isfinite(g[7]));
  EXPECT_FLOAT_EQ(g[7], 1.0f);
}

TEST(OfflineSpectralMorph, CounterRestartsWhenThePositionJumpsBack) {
  // Four calls count to 4 unless the step from 3000 back to 500 restarts the count at 1. That
  // takes the preview switch and frame mode 0 or 2.
  struct Case {
    int32_t frameMode;
    bool previewSwitch;
    float after;
  } cases[] = {{0, true, 1.0f}, {2, true, 1.0f}, {1, true, 4.0f}, {0, false, 4.0f}};
  for (const Case& c : cases) {
    SpectralMorphCounter counter;
    counter.previewSwitch = c.previewSwitch;
    counter.Advance(1000, c.frameMode);
    counter.Advance(2000, c.frameMode);
    counter.Advance(3000, c.frameMode);
    counter.Advance(500, c.frameMode);
    EXPECT_EQ(counter.frame, c.after) << c.frameMode << " " << c.previewSwitch;
  }
}

TEST(OfflineDehiss, GateResidualAndFilterCurve) {
  // The threshold is 0.7 * (10^0.2 - 1), about 0.409. The second argument, 20, gives the residual
  // 10^(-20 / 20) = 0.1.
  const float t = 0.7f * (std::pow(10.0f, 0.02f * 10.0f) - 1.0f);
  const OfflineDehissSettings on = MakeOfflineDehissSettings(10.0f, 20.0f, 0.0f, 0.0f, 0.0f, true, false);
  EXPECT_FLOAT_EQ(on.threshold, t);
  EXPECT_FLOAT_EQ(on.residual, 0.1f);
  EXPECT_EQ(MakeOfflineDehissSettings(0, 0, 0, 0, 0, true, true).filterMode, 1);
  EXPECT_EQ(MakeOfflineDehissSettings(0, 0, 0, 0, 1, false, false).filterMode, 0);

  // Each gain function states the expected factor from gate g, residual r and curve value c. The
  // residual is a floor under the gate: with r = 0.1, a gate of 0 gives 0.1 and a gate of 0.5
  // gives 0.55. A p14 of 1 leaves the curve out.
  struct Case {
    const char* what;
    float p6, p11, p14;
    float (*gain)(float gate, float r, float c);
  } cases[] = {
      {"dehisser off, with curve", 1, 0, 0, [](float, float, float c) { return c; }},
      {"dehisser off, without curve", 1, 0, 1, [](float, float, float) { return 1.0f; }},
      {"removed hiss, with curve", 0, 1, 0, [](float g, float, float c) { return (1 - g) * c; }},
      {"removed hiss, without curve", 0, 1, 1, [](float g, float, float) { return 1 - g; }},
      {"residual, with curve", 0, 0, 0, [](float g, float r, float c) { return (g * (1 - r) + r) * c; }},
      {"residual, without curve", 0, 0, 1, [](float g, float r, float) { return g * (1 - r) + r; }},
  };
  for (const Case& c : cases) {
    const OfflineDehissSettings s = MakeOfflineDehissSettings(10.0f, 20.0f, c.p6, c.p11, c.p14, true, false);
    std::vector<float> x(kN + 2), curve(kHalf), mag(kHalf);
    for (int32_t i = 0; i < kHalf; ++i) {
      x[2 * i] = 0.05f * static_cast<float>(i);  // from far below t to above it
      x[2 * i + 1] = 0.0f;                       // becomes 0.0001
      curve[i] = 0.5f + 0.01f * i;
    }
    // The call works in place, so the expected values need a copy of the input.
    const std::vector<float> in = x;
    DehissOfflineSpectrum(x.data(), kN, s, curve.data(), mag.data());
    for (int32_t i = 0; i < kHalf; ++i) {
      // Exact zeros count as 0.0001, which keeps the magnitude in the gate's division above zero
      // even in bin 0.
      const float re = in[2 * i] == 0.0f ? 0.0001f : in[2 * i];
      // Bin 8, at 0.40, is under the threshold and gets gate 0; bin 9, at 0.45, gets about 0.09.
      const float gate = std::fmax(0.0f, 1.0f - t / std::hypot(re, 0.0001f));
      EXPECT_NEAR(x[2 * i], re * c.gain(gate, 0.1f, curve[i]), 1e-6f) << c.what << " " << i;
    }
  }
}

TEST(OfflineSpectralBuffers, ReleaseTwiceFreesOnce) {
  // Holds only if no earlier test left buffers behind.
  EXPECT_EQ(OfflineSpectralBuffer(0, 8), nullptr);
  ASSERT_TRUE(MakeOfflineSpectralBuffers(kN));
  ASSERT_NE(OfflineSpectralBuffer(2, 8), nullptr);
  EXPECT_EQ(OfflineSpectralBuffer(3, 8), nullptr);
  EXPECT_EQ(ReleaseOfflineSpectralBuffers(), 1);
  EXPECT_EQ(ReleaseOfflineSpectralBuffers(), 0);
  EXPECT_EQ(OfflineSpectralBuffer(0, 8), nullptr);
}

TEST(OfflineSpectralGains, ApplyToBothParts) {
  // n + 2 floats are n / 2 + 1 pairs of real and imaginary parts, one pair more than there are
  // gains.
  std::vector<float> x(kN + 2, 2.0f), g(kHalf, 0.25f);
  ApplyBinGains(x.data(), g.data(), kN);
  EXPECT_EQ(x[0], 0.5f);
  EXPECT_EQ(x[2 * kHalf - 1], 0.5f);
  EXPECT_EQ(x[2 * kHalf], 2.0f);  // the Nyquist bin is not one of the n / 2
}

}  // namespace

namespace {

// A block of a sine on bin 8 of 64, and its level after a mode.
std::vector<float> SineBlock(int32_t n) {
  std::vector<float> b(static_cast<size_t>(n) + 2, 0.0f);
  // Eight whole cycles fit the block, so the tone falls on a single bin and its level follows that
  // bin's gain. A sample also lands on the crest, so the peak reads 1000.
  for (int32_t i = 0; i < n; ++i) b[static_cast<size_t>(i)] = 1000.0f * std::sin(2.0 * M_PI * 8.0 * i / n);
  return b;
}
float Peak(const std::vector<float>& b, int32_t n) {
  float p = 0.0f;
  // Looks at the n samples only and skips the two extra floats.
  for (int32_t i = 0; i < n; ++i) p = std::max(p, std::fabs(b[static_cast<size_t>(i)]));
  return p;
}

TEST(OfflineSpectralEngine, ModesScaleTheBlockByTheirGains) {
  constexpr int32_t n = 64;
  CDSPEngine engine(2, 1, 0, 2048);
  std::vector<float> half(n / 2, 0.5f), quarter(n / 2, 0.25f), one(n / 2, 1.0f);
  CDSPEngine::OfflineSpectralSettings& m = engine.OfflineModes();
  // The settings keep pointers to these local vectors, which must outlive the mode calls.
  m.curves.filter = half.data();
  m.curves.start = one.data();
  m.curves.end = quarter.data();
  m.counter.divisor = 4.0f;
  // Without the module's buffers every mode leaves the block.
  std::vector<float> b = SineBlock(n);
  engine.ApplyFixedSpectralFilter(b.data(), n);
  EXPECT_NEAR(Peak(b, n), 1000.0f, 1.0f);
  ASSERT_TRUE(MakeOfflineSpectralBuffers(n));
  // The order matters: the engine's morph counter runs on from case to case. The first morph call
  // is F = 1, with gain 1 - 0.75 / 4 = 0.8125, and the second F = 2, with 0.625.
  struct Case {
    const char* what;
    void (CDSPEngine::*mode)(float*, int32_t);
    float peak;
  } cases[] = {
      {"fixed filter", &CDSPEngine::ApplyFixedSpectralFilter, 500.0f},
      {"morph at F 1 of 4", &CDSPEngine::MorphSpectralFilterLinear, 1000.0f * (1.0f - 0.75f / 4.0f)},
      {"morph at F 2 of 4", &CDSPEngine::MorphSpectralFilterLinear, 1000.0f * (1.0f - 0.75f / 2.0f)},
      {"polar leaves it", &CDSPEngine::MorphSpectralFilterPolar, 1000.0f},
  };
  for (const Case& c : cases) {
    b = SineBlock(n);
    // Made after the block, so that only allocations of the mode itself are counted.
    DspAllocProbe probe;
    (engine.*c.mode)(b.data(), n);
    EXPECT_EQ(probe.Allocations(), 0u) << c.what;
    EXPECT_NEAR(Peak(b, n), c.peak, 2.0f) << c.what;
  }
  // A block longer than the buffers were made for is left alone.
  std::vector<float> longer = SineBlock(2 * n);
  // Had the filter acted, the peak would be 500.
  engine.ApplyFixedSpectralFilter(longer.data(), 2 * n);
  EXPECT_NEAR(Peak(longer, 2 * n), 1000.0f, 1.0f);
  // Dehisser off, filter curve in: X times the curve.
  m.dehiss = MakeOfflineDehissSettings(0, 0, 1, 0, 0, true, false);
  // With the gate out of play only the curve acts: 1000 * 0.25 = 250.
  m.dehissCurve = quarter.data();
  b = SineBlock(n);
  engine.DehissOffline(b.data(), n);
  EXPECT_NEAR(Peak(b, n), 250.0f, 2.0f);
  EXPECT_EQ(ReleaseOfflineSpectralBuffers(), 1);
}

}  // namespace
