// The stretch engine's polynomial phase maths against the library in
// double, over dense grids, the axes, zeros of either sign and the ends of
// the float range the spectra reach.
#include "effects/tempo/phase_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace rx::tempo {
namespace {

// The angles run from -pi up to just short of pi. At i = 0 and radius 1e-30, y is about -1.2e-46,
// which rounds to -0.0f, so the sweep also meets the negative x axis from below, where the angle
// has to be -pi; an answer of +pi would be off by a whole turn.
TEST(PhaseMath, AngleWithinFourTenthsOfAMicroradian) {
  double worst = 0.0;
  for (int i = 0; i < 200000; ++i) {
    const double a = 2 * M_PI * i / 200000.0 - M_PI;
    for (float radius : {1e-30f, 1e-3f, 1.0f, 3e4f, 1e30f}) {
      const float x = static_cast<float>(radius * std::cos(a)), y = static_cast<float>(radius * std::sin(a));
      // The reference takes the rounded floats rather than a, so the rounding of x and y does not
      // count as an error of PhaseAngle.
      const double want = std::atan2(static_cast<double>(y), static_cast<double>(x));
      worst = std::max(worst, std::fabs(PhaseAngle(y, x) - want));
    }
  }
  EXPECT_LT(worst, 4e-7);
  // Zeros and the axes take the angles atan2 gives them.
  const float cases[][2] = {{0.0f, 0.0f}, {-0.0f, 0.0f}, {0.0f, -0.0f}, {-0.0f, -0.0f}, {0.0f, 2.0f},
                            {0.0f, -2.0f}, {2.0f, 0.0f}, {-2.0f, 0.0f}, {-0.0f, -2.0f}, {1.0f, 1.0f}};
  for (const auto& c : cases)
    EXPECT_NEAR(PhaseAngle(c[0], c[1]), std::atan2(c[0], c[1]), 3e-7) << c[0] << ", " << c[1];
  // A comparison of values takes 0.0f and -0.0f as equal, so the sign of a zero angle needs its
  // own check.
  EXPECT_TRUE(std::signbit(PhaseAngle(-0.0f, 1.0f)));
  EXPECT_FLOAT_EQ(PhaseAngle(-0.0f, -1.0f), -static_cast<float>(M_PI));
}

TEST(PhaseMath, SineAndCosineWithinTwoTenthsOfAMicro) {
  double worst = 0.0;
  for (int i = -400000; i <= 400000; ++i) {
    const float x = static_cast<float>(i * 2.5e-5 * M_PI);  // +-10 pi
    float s, c;
    PhaseSinCos(x, &s, &c);
    worst = std::max({worst, std::fabs(s - std::sin(static_cast<double>(x))),
                      std::fabs(c - std::cos(static_cast<double>(x)))});
  }
  EXPECT_LT(worst, 2e-7);
  // 1e4 is about 1591 turns, so an error in taking off whole turns would grow large enough to show
  // here.
  for (float x : {1e4f, -9999.37f, 1234.5f}) {
    float s, c;
    PhaseSinCos(x, &s, &c);
    EXPECT_NEAR(s, std::sin(static_cast<double>(x)), 2e-7) << x;
    EXPECT_NEAR(c, std::cos(static_cast<double>(x)), 2e-7) << x;
  }
}

TEST(PhaseMath, WrappingSubtractsTheNearestWholeTurn) {
  for (int turns : {-100000, -3, -1, 0, 1, 2, 7, 100000})
    for (double d : {-3.1, -1.0, 0.0, 0.5, 3.14}) {
      const double p = d + turns * 2 * M_PI;
      // Near 100000 turns p is about 628318 and a double there resolves only about 1e-10, hence a
      // tolerance that grows with the turns.
      EXPECT_NEAR(WrapPhase(p), d, 1e-9 * (1 + std::abs(turns))) << turns << " " << d;
    }
  for (double p = -50.0; p <= 50.0; p += 0.001) {
    const double w = WrapPhase(p);
    ASSERT_LE(std::fabs(w), M_PI + 1e-12) << p;
    // The bound on w alone would also pass for a constant 0; this ties w to p by a whole number of
    // turns.
    ASSERT_NEAR(std::remainder(w - p, 2 * M_PI), 0.0, 1e-12) << p;
  }
}

TEST(PhaseMath, BinLoopsKeepMagnitudesExactAndTurnBack) {
  const int32_t bins = 1025;
  std::vector<float> spectrum(2 * bins), magnitude(bins), phase(bins), back(2 * bins);
  for (int32_t b = 0; b < bins; ++b) {
    spectrum[2 * b] = static_cast<float>(std::sin(0.37 * b) * (b + 1));
    spectrum[2 * b + 1] = static_cast<float>(std::cos(1.91 * b) * 1e-3 * b);
  }
  PolarBins(spectrum.data(), magnitude.data(), phase.data(), bins);
  for (int32_t b = 0; b < bins; ++b) {
    const double re = spectrum[2 * b], im = spectrum[2 * b + 1];
    // Equality is exact: the squares are summed in double and rounded to float once, so a
    // magnitude off by its last bit fails.
    ASSERT_EQ(magnitude[b], static_cast<float>(std::sqrt(re * re + im * im))) << b;
  }
  CartesianBins(magnitude.data(), phase.data(), back.data(), bins);
  for (int32_t i = 0; i < 2 * bins; ++i) ASSERT_NEAR(back[i], spectrum[i], 1e-6 * magnitude[i / 2] + 1e-30f) << i;
  std::vector<float> wrapped(bins);
  // The 2 is the stride in floats: the real parts of the interleaved spectrum serve as phases
  // here.
  WrapPhases(spectrum.data(), 2, wrapped.data(), bins);
  for (int32_t b = 0; b < bins; ++b)
    ASSERT_NEAR(wrapped[b], std::remainder(static_cast<double>(spectrum[2 * b]), 2 * M_PI), 1e-6) << b;
}

}  // namespace
}  // namespace rx::tempo
