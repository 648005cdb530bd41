/*
 * Feeds CQVValueBuffer sparse points through AddPoint and checks the curve with one value per
 * position that Interpolate puts in their place. Dense copies the buffer's points out, so the same
 * comparison works on raw and on interpolated contents. Clamping happens as points are added,
 * sorting only in Interpolate.
 */
#include "guikit/framework/value_store.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace rx {
namespace {

struct Pt {
  uint32_t position;
  float value;
};

std::vector<Pt> Dense(const CQVValueBuffer& b) {
  std::vector<Pt> out;
  for (const QVValuePoint& p : b.Points()) out.push_back(Pt{p.position, p.value});
  return out;
}

// The last point only gives the slope, so 0 to 10 yields positions 0 to 9. With two points at 2,
// the first stands alone and the second starts the line to 4, which makes position 3 (4 + 0) / 2 =
// 2.
TEST(ValueBufferTest, DenseCurveEndsOnePositionBeforeTheLastPoint) {
  struct Case {
    const char* what;
    std::vector<Pt> added;
    std::vector<Pt> want;
  } cases[] = {
      {"ten steps of 0.1",
       {{0, 0.0f}, {10, 1.0f}},
       {{0, 0.0f}, {1, 0.1f}, {2, 0.2f}, {3, 0.3f}, {4, 0.4f}, {5, 0.5f}, {6, 0.6f}, {7, 0.7f}, {8, 0.8f}, {9, 0.9f}}},
      {"neighbours give the first only", {{5, 3.0f}, {6, 7.0f}}, {{5, 3.0f}}},
      {"added out of order are sorted",
       {{10, 10.0f}, {0, 0.0f}, {5, 5.0f}},
       {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8}, {9, 9}}},
      {"equal positions both appear", {{2, 1.0f}, {2, 4.0f}, {4, 0.0f}}, {{2, 1.0f}, {2, 4.0f}, {3, 2.0f}}},
  };
  for (const Case& c : cases) {
    CQVValueBuffer buffer;
    for (const Pt& p : c.added) buffer.AddPoint(p.position, p.value);
    ASSERT_TRUE(buffer.Interpolate()) << c.what;
    const std::vector<Pt> got = Dense(buffer);
    ASSERT_EQ(got.size(), c.want.size()) << c.what;
    EXPECT_EQ(buffer.Count(), c.want.size()) << c.what;
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].position, c.want[i].position) << c.what << " #" << i;
      // The tolerance is for steps such as 0.1, which a float cannot hold exactly.
      EXPECT_NEAR(got[i].value, c.want[i].value, 1e-5) << c.what << " #" << i;
    }
  }
}

TEST(ValueBufferTest, ClampingLimitsPositionsAndValuesBeforeTheOrderTest) {
  CQVValueBuffer buffer;
  buffer.clamp = 1;
  buffer.lowestPosition = 2;
  buffer.highestPosition = 8;
  buffer.lowestValue = -1.0f;
  buffer.highestValue = 1.0f;
  buffer.AddPoint(50, 5.0f);   // stored at 8, value 1
  buffer.AddPoint(100, 0.5f);  // also 8: not below the last, still in order
  EXPECT_EQ(buffer.inOrder, 1);
  // Position 0 is raised to 2, which is below the stored 8, so the order flag falls. The points
  // stay as added, 8, 8, 2, and lastPosition is that of the latest point, not the highest.
  buffer.AddPoint(0, std::numeric_limits<float>::quiet_NaN());  // 2, lowest value
  EXPECT_EQ(buffer.inOrder, 0);
  const std::vector<Pt> got = Dense(buffer);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].position, 8u);
  EXPECT_EQ(got[0].value, 1.0f);
  EXPECT_EQ(got[1].position, 8u);
  EXPECT_EQ(got[2].position, 2u);
  EXPECT_EQ(got[2].value, -1.0f);
  EXPECT_EQ(buffer.lastPosition, 2u);
}

// Neither an empty buffer nor a single point gives a line. The refusal must leave the point as it
// was, so more can be added later.
TEST(ValueBufferTest, FewerThanTwoPointsRefuseAndKeepThePoint) {
  CQVValueBuffer buffer;
  EXPECT_FALSE(buffer.Interpolate());
  buffer.AddPoint(7, 0.25f);
  EXPECT_FALSE(buffer.Interpolate());
  ASSERT_EQ(buffer.Count(), 1u);
  EXPECT_EQ(buffer.Points()[0].position, 7u);
  EXPECT_EQ(buffer.Points()[0].value, 0.25f);
}

}  // namespace
}  // namespace rx
