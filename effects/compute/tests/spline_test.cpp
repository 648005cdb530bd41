// The natural cubic spline of the equaliser curve.
#include <gtest/gtest.h>

#include "effects/compute/spline.h"

namespace {

TEST(Spline, InterpolatesThroughItsPointsAndRefusesBadOnes) {
  const CSpline::Point line[] = {{0, 0}, {10, 10}, {20, 20}, {30, 30}};
  CSpline s;
  ASSERT_TRUE(s.SetPoints(4, line));
  for (double x : {0.0, 3.5, 10.0, 17.25, 29.0}) EXPECT_NEAR(s.Evaluate(x), x, 1e-9) << x;
  // Walking back and forth uses the cached interval and its neighbours.
  EXPECT_NEAR(s.Evaluate(25.0), 25.0, 1e-9);
  EXPECT_NEAR(s.Evaluate(5.0), 5.0, 1e-9);
  const CSpline::Point bump[] = {{0, 0}, {10, 10}, {20, 0}};
  ASSERT_TRUE(s.SetPoints(3, bump));
  EXPECT_NEAR(s.Evaluate(10.0), 10.0, 1e-9);
  EXPECT_GT(s.Evaluate(5.0), 5.0);  // a smooth curve, above the straight line
  // x must increase: equal or falling x would divide by zero.
  const CSpline::Point same[] = {{0, 0}, {0, 1}, {5, 2}};
  EXPECT_FALSE(s.SetPoints(3, same));
  EXPECT_EQ(s.Evaluate(1.0), 0.0);
  EXPECT_FALSE(s.SetPoints(1, line));
}

}  // namespace
