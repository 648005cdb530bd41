// The graph painters' shared steps: pixel rounding of mapped positions at
// and around the halves and the limits, and the place of a bin on the
// logarithmic axis for whole bins up to past the frame's half, fractions,
// and a frame size that changes between paints.
#include <gtest/gtest.h>

#include <cmath>

#include "effectui/graphs/graph_steps.h"

namespace {

TEST(GraphSteps, RoundingToPixelsAtTheHalvesAndTheLimits) {
  const struct {
    float v;
    int trunc, away, up;
  } cases[] = {
      {0.0f, 0, 0, 0},        {2.4f, 2, 2, 2},         {2.5f, 2, 3, 3},        {2.6f, 2, 3, 3},
      {-2.4f, -2, -2, -2},    {-2.5f, -2, -3, -2},     {-2.6f, -2, -3, -3},    {-0.5f, 0, -1, 0},
      {1.0e8f, 100000000, 100000000, 100000000},       {3.0e9f, 100000000, 100000000, 100000000},
      {-3.0e9f, -100000000, -100000000, -100000000},   {INFINITY, 100000000, 100000000, 100000000},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(graph_steps::Trunc(c.v), c.trunc) << c.v;
    EXPECT_EQ(graph_steps::RoundAway(c.v), c.away) << c.v;
    EXPECT_EQ(graph_steps::RoundUp(c.v), c.up) << c.v;
  }
}

TEST(GraphSteps, ABinsPlaceIsItsLogarithmOverThatOfHalfTheFrame) {
  GraphMapping plain;
  plain.logStretch = 1.0f;
  plain.posFirst = plain.posOne = 0.0f;
  GraphMapping stretched = plain;
  stretched.logStretch = 2.0f;
  stretched.posFirst = 10.0f;
  stretched.posOne = 3.0f;
  const float W = 600.0f;
  // Frame sizes alternate: the table of each size must serve that size.
  for (const int32_t N : {16, 64, 16, 2048}) {
    SCOPED_TRACE(N);
    const double half = N / 2.0;
    for (const float bin : {1.0f, 2.0f, 2.5f, 3.0f, static_cast<float>(N / 2 - 1), static_cast<float>(N / 2),
                            static_cast<float>(N / 2 + 1), static_cast<float>(N / 2 + 3), static_cast<float>(N / 2 + 4),
                            static_cast<float>(N)}) {
      const double want = std::log(bin) * W / std::log(half);
      EXPECT_NEAR(graph_steps::Pos(plain, bin, W, N), want, 1e-3) << "bin " << bin;
      EXPECT_NEAR(graph_steps::Pos(stretched, bin, W, N), 2 * want - (2 * 10.0 - 3.0), 2e-3) << "bin " << bin;
    }
    // Below the first bin the place goes on to the left, never undefined.
    EXPECT_LT(graph_steps::Pos(plain, 0.5f, W, N), 0.0f);
    EXPECT_TRUE(std::isfinite(graph_steps::Pos(plain, 0.0f, W, N)));
  }
}

}  // namespace
