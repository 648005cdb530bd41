// The envelopes the mix reads, rebuilt from an object's curve lanes: the
// fade shape applied, the points laid out over the effective fade length,
// mirrored for the fade-out's paths, close points dropped, and no envelope
// without an active curve.
#include "engine/mixing/fade_envelopes.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "engine/core/lists.h"
#include "engine/core/pools.h"
#include "engine/core/records.h"
#include "engine/services/automation_store.h"
#include "engine/storage/envelope_range.h"
#include "engine/storage/systembase.h"

namespace rx {
namespace {

using Points = std::vector<std::pair<int64_t, float>>;

class FadeEnvelopes : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(InitSystemBase(), 1); }
  void TearDown() override {
    FreeAllAutomationLanes(&object_);
    FreeSystemBase();
  }
  void Curve(int32_t lane, const Points& points, bool active = true) {
    RubberBand* l = FindAutomationLane(&object_, lane, true);
    ASSERT_NE(l, nullptr);
    for (const auto& [x, y] : points) ASSERT_NE(AddLanePoint(l, x, y), nullptr);
    if (active) l->laneFlags |= kLaneFlagged;
  }
  Points Envelope(int32_t lane) {
    Points out;
    const RubberBand* l = FindAutomationLane(&object_, lane, false);
    if (l == nullptr) return out;
    for (const auto* p = ListFirstAs<RubberListEntry>(&l->points); p; p = ListNextAs(p))
      out.emplace_back(p->position, p->value);
    return out;
  }
  bool Active(int32_t lane) {
    const RubberBand* l = FindAutomationLane(&object_, lane, false);
    return l != nullptr && (l->laneFlags & kLaneFlagged) != 0;
  }
  PlayListEntry object_{};
};

TEST(FadeShape, StraightDrawnMirroredAndBent) {
  struct Case {
    double x, y;
    int shape;
    double want;
  } cases[] = {
      {0.3, 0.8, 0, 0.3},   {0.3, 0.8, 100, 0.8},  {0.3, 0.8, 50, 0.55}, {0.3, 0.8, -100, 0.0},
      {0.6, 0.4, -100, 0.8}, {0.2, 1.4, 100, 1.0},
      // Beyond +-100 the bend (worked out by hand from its formula).
      {0.3, 0.6, 150, 0.4502660464409413}, {0.7, 0.4, 150, 0.5497339535590587},
      {0.5, 0.5, 200, 0.000976564557127968}, {0.4, 0.45, -180, 0.27599017436362516},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(ApplyFadeShape(c.x, c.y, c.shape), c.want, 1e-12) << c.x << " " << c.y << " " << c.shape;
}

TEST_F(FadeEnvelopes, FadeInPathsAndVolumeOverTheEffectiveLength) {
  object_.ple_FadeInLen = 10000;
  object_.ple_FadeShape[0] = 0;  // the fade-in's own shape: the straight line
  // X path: one point at a quarter, 16384 (the middle) -> value 0.
  Curve(kInPathXCurveLane, {{8192, 16384.0f}});
  // Y path: a point 40 samples in (dropped: under 50) and one at the end.
  Curve(kInPathYCurveLane, {{131, 32768.0f}, {32768, 0.0f}});
  Curve(kFadeInCurveLane, {{16384, 32768.0f}});
  EXPECT_EQ(UpdateObjectFadeEnvelope(&object_, kFadeInEnvelopeLane), 1);

  EXPECT_EQ(Envelope(kInPathXEnvelopeLane), (Points{{0, 0.0f}, {2500, 0.0f}, {10000, 0.0f}}));
  EXPECT_EQ(Envelope(kInPathYEnvelopeLane), (Points{{0, -32768.0f}, {10000, -32768.0f}}));
  // Shape 0 puts the curve point on the diagonal: x 0.5 -> level 0.5 -> 0.
  EXPECT_EQ(Envelope(kFadeInEnvelopeLane), (Points{{0, -32768.0f}, {5000, 0.0f}, {10000, 32768.0f}}));
  EXPECT_TRUE(Active(kInPathXEnvelopeLane) && Active(kInPathYEnvelopeLane) && Active(kFadeInEnvelopeLane));
}

TEST_F(FadeEnvelopes, FadeOutPathsRunFromTheFarEnd) {
  object_.ple_FadeOutLen = 4000;
  Curve(kOutPathXCurveLane, {{8192, 32768.0f}});
  Curve(kOutPathYCurveLane, {{24576, 0.0f}});
  EXPECT_EQ(UpdateObjectFadeEnvelope(&object_, kFadeOutEnvelopeLane), 0) << "no fade-out curve";
  EXPECT_EQ(Envelope(kOutPathXEnvelopeLane), (Points{{0, 0.0f}, {3000, 32768.0f}, {4000, 0.0f}}));
  EXPECT_EQ(Envelope(kOutPathYEnvelopeLane), (Points{{0, 32768.0f}, {1000, -32768.0f}, {4000, -32768.0f}}));
  EXPECT_FALSE(Active(kFadeOutEnvelopeLane));
}

TEST_F(FadeEnvelopes, AnInactiveCurveLeavesTheEnvelopeEmptyAndOff) {
  object_.ple_FadeInLen = 10000;
  Curve(kInPathXCurveLane, {{8192, 16384.0f}});
  ASSERT_EQ(UpdateObjectFadeEnvelope(&object_, kInPathXEnvelopeLane), 1);
  ASSERT_TRUE(Active(kInPathXEnvelopeLane));
  FindAutomationLane(&object_, kInPathXCurveLane)->laneFlags &= ~kLaneFlagged;
  EXPECT_EQ(UpdateObjectFadeEnvelope(&object_, kInPathXEnvelopeLane), 0);
  EXPECT_TRUE(Envelope(kInPathXEnvelopeLane).empty());
  EXPECT_FALSE(Active(kInPathXEnvelopeLane));
  EXPECT_EQ(UpdateObjectFadeEnvelope(&object_, 4), 0);
  EXPECT_EQ(FindAutomationLane(&object_, 4), nullptr) << "no lane made for an id outside the pairs";
  EXPECT_EQ(UpdateObjectFadeEnvelope(nullptr, 0), 0);
}

}  // namespace
}  // namespace rx
