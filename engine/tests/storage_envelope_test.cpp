// Setting a track envelope over a range keeps its values outside the range.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "engine/core/lists.h"
#include "engine/core/pools.h"
#include "engine/core/records.h"
#include "engine/storage/envelope_range.h"
#include "engine/storage/samples.h"
#include "engine/storage/systembase.h"

namespace rx {
namespace {

using Points = std::vector<std::pair<int64_t, float>>;

// Checks how writing a value over a range, or adding a run of points, changes the point lists of
// one track's envelopes. Each test gets a fresh track and a project of length 1000, fills
// envelopes by index through Set, calls the storage function and compares what Get reads back. The
// tests use different envelope indices so that one case does not see the points of another. The
// system base must be up before the track is created and is freed after it.
class EnvelopeRangeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(InitSystemBase(), 1);
    SampleRequest req;
    req.frames = 16;
    req.flags = kSiRam | kSiMono;
    track_ = CreateSample(nullptr, req, "", 1);
    ASSERT_NE(track_, nullptr);
    project_.pi_Length = 1000;
  }
  void TearDown() override {
    DeleteSample(nullptr, track_, 0);
    FreeSystemBase();
  }
  // Appends at the tail without sorting, so callers must pass the points in ascending position.
  void Set(int e, const Points& points) {
    for (const auto& [pos, value] : points) {
      RubberListEntry* p = CreateRubberListEntry(__FILE__, __LINE__);
      // A failed ASSERT leaves only this helper; the calling test runs on.
      ASSERT_NE(p, nullptr);
      p->position = pos;
      p->value = value;
      p->pointFlags = 0;
      ListAddTail(&track_->si_Envelopes[e].points, &p->node, &track_->si_Envelopes[e].count, 0);
    }
  }
  // Copies in list order, so comparing the result checks the order of the points as well as their
  // values.
  Points Get(int e) {
    Points out;
    for (auto* p = ListFirstAs<RubberListEntry>(&track_->si_Envelopes[e].points); p; p = ListNextAs(p))
      out.emplace_back(p->position, p->value);
    return out;
  }
  ProjektInfo project_{};
  SampleInfo* track_ = nullptr;
};

TEST_F(EnvelopeRangeTest, StepsKeepTheOldValuesOutsideTheRange) {
  Set(0, {{0, 100.f}, {500, 300.f}, {1000, 300.f}});
  // The old value at 100 is 100 + 200 * 100 / 500 = 140. Each step takes two neighbouring
  // positions, 100/101 and 699/700, and the old point at 500 goes.
  ASSERT_EQ(SetEnvelopeRange(&project_, track_, 100, 700, 0, 50.f), 1);
  // Old value at 100 lies on the ramp 100..300; at 700 the flat 300.
  EXPECT_EQ(Get(0), (Points{{0, 100.f}, {100, 140.f}, {101, 50.f}, {699, 50.f}, {700, 300.f}, {1000, 300.f}}));
  EXPECT_EQ(track_->si_Envelopes[0].count, 6);
}

TEST_F(EnvelopeRangeTest, NoStepsAtProjectEdgesOrWhereTheValueIsUnchanged) {
  Set(1, {{0, 200.f}, {400, 200.f}, {1000, 200.f}});
  // The range covers the whole project, so the points on both edges go too and no step replaces
  // them.
  ASSERT_EQ(SetEnvelopeRange(&project_, track_, 0, 1000, 1, 0.f), 1);
  EXPECT_TRUE(Get(1).empty());

  Set(2, {{0, 200.f}, {1000, 200.f}});
  ASSERT_EQ(SetEnvelopeRange(&project_, track_, 10, 20, 2, 200.f), 1);
  EXPECT_EQ(Get(2), (Points{{0, 200.f}, {1000, 200.f}}));
}

TEST_F(EnvelopeRangeTest, EmptyEnvelopeStaysEmptyAndBadArgumentsFail) {
  EXPECT_EQ(SetEnvelopeRange(&project_, track_, 10, 20, 3, 5.f), 1);
  EXPECT_TRUE(Get(3).empty());
  EXPECT_EQ(SetEnvelopeRange(&project_, track_, 10, 20, 4, 5.f), 0);
  EXPECT_EQ(SetEnvelopeRange(&project_, track_, 30, 20, 0, 5.f), 0);
  EXPECT_EQ(SetEnvelopeRange(nullptr, track_, 10, 20, 0, 5.f), 0);
}

TEST_F(EnvelopeRangeTest, ShortRangeKeepsPointsInOrder) {
  Set(0, {{0, 10.f}, {1000, 10.f}});
  // Start and end coincide: inner step points at start + 1 and end - 1 would be 51 and 49, in the
  // wrong order.
  ASSERT_EQ(SetEnvelopeRange(&project_, track_, 50, 50, 0, 90.f), 1);
  const Points got = Get(0);
  for (size_t i = 1; i < got.size(); ++i) EXPECT_LE(got[i - 1].first, got[i].first);
  EXPECT_EQ(got.front(), (std::pair<int64_t, float>{0, 10.f}));
  EXPECT_EQ(got.back(), (std::pair<int64_t, float>{1000, 10.f}));
}

TEST_F(EnvelopeRangeTest, ARunOfPointsLandsAsSinglePointsWould) {
  // Among points there already, and behind those at the same position.
  Set(1, {{0, 1.f}, {100, 2.f}, {300, 3.f}});
  const Points run{{50, 10.f}, {100, 11.f}, {100, 12.f}, {200, 13.f}, {400, 14.f}, {500, 15.f}};
  EXPECT_EQ(AddTrackEnvelopeRun(track_, 1, run), 6);
  Set(2, {{0, 1.f}, {100, 2.f}, {300, 3.f}});
  // Envelope 2 is the reference, built from the same start point by point.
  for (const auto& [at, value] : run) ASSERT_NE(AddTrackEnvelopePoint(track_, 2, at, value), nullptr);
  EXPECT_EQ(Get(1), Get(2));
  EXPECT_EQ(Get(1), (Points{{0, 1.f}, {50, 10.f}, {100, 2.f}, {100, 11.f}, {100, 12.f}, {200, 13.f}, {300, 3.f},
                            {400, 14.f}, {500, 15.f}}));
  // 3 old points plus 6 new ones; the stored count must match the list.
  EXPECT_EQ(track_->si_Envelopes[1].count, 9);
  // Into an empty envelope; a bad envelope adds nothing.
  EXPECT_EQ(AddTrackEnvelopeRun(track_, 3, {{5, 1.f}, {6, 2.f}}), 2);
  EXPECT_EQ(Get(3), (Points{{5, 1.f}, {6, 2.f}}));
  EXPECT_EQ(AddTrackEnvelopeRun(track_, 4, run), 0);
  EXPECT_EQ(AddTrackEnvelopeRun(nullptr, 1, run), 0);
}

}  // namespace
}  // namespace rx
