/*
 * Checks how envelope points and click markers reach an effect as automation values. The first
 * tests evaluate a lane directly through a query that carries range, default, position and, if
 * wanted, an output array. The later ones take the longer path: a fill source gives the effect its
 * fill context, enabling a kind creates what is to be filled, feeding or collecting copies points
 * or markers from the object or project into that context, and the effect then answers queries
 * from it. The points and markers come from the record pools held by the fixture, so they are
 * freed before it goes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "effects/automation/effect_automation.h"
#include "effects/framework/fill_context.h"
#include "engine/core/lists.h"
#include "engine/core/pools.h"
#include "engine/core/records.h"
#include "test_effects.h"

namespace {

// Record pools for points and markers, as the system base provides them.
class Automation : public ::testing::Test {
 protected:
  ActiveRecordPools pools_;
  void SetUp() override {
    rx::ListInit(&lane_.points, &lane_.count);
    lane_.number = 4;
  }
  // Runs before the fixture's members are destroyed, so the points are freed while pools_ still
  // exists.
  void TearDown() override {
    rx::FreeEnvelopePoints(&lane_);
  }
  // The ASSERT leaves only this helper, not the calling test, so a failed allocation is reported
  // while the test carries on with fewer points.
  void AddPoint(rx::RubberBand* lane, int64_t position, float value) {
    rx::RubberListEntry* p = rx::CreateRubberListEntry(__FILE__, __LINE__);
    ASSERT_NE(p, nullptr);
    p->position = position;
    p->value = value;
    p->pointFlags = 0;
    rx::ListAddTail(&lane->points, reinterpret_cast<rx::ListNode*>(p), &lane->count, -1);
  }

  rx::RubberBand lane_{};
};

// Lane values run from -16384 to 16384 and map linearly, so 0 lands on the middle of the range:
// (20 + 20000) / 2 = 10010.
TEST_F(Automation, LaneValuesMapOntoTheParameterRange) {
  EXPECT_FLOAT_EQ(MapAutomationValue(16384, 20, 20000), 20000);
  EXPECT_FLOAT_EQ(MapAutomationValue(0, 20, 20000), 10010);
  EXPECT_FLOAT_EQ(MapAutomationValue(-16384, 20, 20000), 20);

  AddPoint(&lane_, 0, 0.0f);
  AddPoint(&lane_, 2000, 0.0f);
  TAFXAutomationQuery q;
  q.minimum = 20;
  q.maximum = 20000;
  q.def = 440;
  q.position = 500;
  EXPECT_FLOAT_EQ(EvaluateAutomationLane(&lane_, &q, 0), 10010);
  EXPECT_FLOAT_EQ(q.result, 10010);
  EXPECT_EQ(q.flags & 0x60u, 0u);
}

TEST_F(Automation, ValueArraysStopAtTheEndBound) {
  AddPoint(&lane_, 0, -16384.0f);
  AddPoint(&lane_, 2000, 16384.0f);
  std::vector<float> values(100, -1.0f);
  TAFXAutomationQuery q;
  q.values = values.data();
  q.capacity = 100;
  q.minimum = 0;
  q.maximum = 1;
  q.def = 0.25f;
  q.flags = 0x1;  // the caller's own bit stays
  q.position = 950;
  // Only frames 950 to 999 lie before the bound of 1000, so 50 of the 100 slots get ramp values,
  // starting at 950 / 2000 = 0.475. The remaining slots are filled with the default, which is also
  // the value returned.
  EXPECT_FLOAT_EQ(EvaluateAutomationLane(&lane_, &q, 1000), 0.25f);
  EXPECT_EQ(q.written, 50);
  for (int i = 0; i < 50; ++i) EXPECT_NEAR(values[i], (950 + i) / 2000.0f, 1e-3f) << i;
  for (int i = 50; i < 100; ++i) EXPECT_EQ(values[i], 0.25f) << i;
  EXPECT_EQ(q.flags, 0x1u);

  // The bound itself is excluded: starting on it writes no lane value, and bit 0x40 joins the
  // caller's 0x1 to report that the default was used.
  q.position = 1000;
  EvaluateAutomationLane(&lane_, &q, 1000);
  EXPECT_EQ(q.written, 0);
  for (float v : values) EXPECT_EQ(v, 0.25f);
  EXPECT_EQ(q.flags, 0x41u);
}

TEST_F(Automation, PositionsBeyondThirtyTwoBitsKeepTheirPlace) {
  // About 13.5 hours at 44.1 kHz: past 2^31 frames.
  const int64_t at = (int64_t{1} << 31) + 1000000;
  // The ramp is only 2000 frames long, so the tolerance of 0.001 allows an error of about 2
  // frames. Floats near 2^31 are 256 apart, too coarse to pass.
  AddPoint(&lane_, 0, -16384.0f);
  AddPoint(&lane_, at, -16384.0f);
  AddPoint(&lane_, at + 2000, 16384.0f);
  TAFXAutomationQuery q;
  q.minimum = 0;
  q.maximum = 1;
  q.def = 0.75f;
  q.position = at + 1000;
  EXPECT_NEAR(EvaluateAutomationLane(&lane_, &q, 0), 0.5f, 1e-3f);
}

TEST_F(Automation, ALaneWithoutPointsGivesTheDefault) {
  TAFXAutomationQuery q;
  q.def = 3.5f;
  q.minimum = 0;
  q.maximum = 10;
  EXPECT_FLOAT_EQ(EvaluateAutomationLane(&lane_, &q, 0), 3.5f);
  EXPECT_FLOAT_EQ(q.result, 3.5f);
  EXPECT_EQ(q.flags & 0x40u, 0x40u);
  EXPECT_FLOAT_EQ(EvaluateAutomationLane(nullptr, &q, 0), 3.5f);
}

TEST_F(Automation, ObjectPointsAreCopiedOnceAroundTheWindow) {
  rx::PlayListEntry object{};
  rx::ListInit(&object.ple_Envelopes, &object.ple_EnvelopeCount);
  rx::ListAddTail(&object.ple_Envelopes, reinterpret_cast<rx::ListNode*>(&lane_), &object.ple_EnvelopeCount, -1);
  AddPoint(&lane_, 100, 1.0f);
  AddPoint(&lane_, 5000, 2.0f);
  object.ple_SourceInSamples = 40;
  object.ple_SourceOutSamples = 10000;
  object.ple_SourceTo = 7777;  // the range as made is not the window's bound

  GainEffect e;
  TestSource source;
  TAFXSourceDesc desc = source.Desc();
  desc.kind = 4;
  ASSERT_EQ(e.SetFillSource(&desc, 0, &TestSource::Fill), 0);
  TAFXFillContext* c = e.GetFillContext();
  EXPECT_EQ(e.EnableAutomation(4, 0, true), 4);
  ASSERT_TRUE(StartFillAutomation(c, -5.0, 1.0, 0.0));  // a negative offset counts as 0
  ASSERT_TRUE(SetFillWindow(c, &object, 1000, 500));
  EXPECT_EQ(c->windowStart, 1000.0);
  EXPECT_EQ(c->windowEnd, 1500.0);
  EXPECT_EQ(c->objectSourceStart, 40.0);
  EXPECT_EQ(c->objectSourceEnd, 10000.0);
  // No point lies inside 1000 to 1500, yet both are copied: the neighbours at 100 and 5000 are
  // needed to interpolate across the window.
  EXPECT_EQ(FeedObjectAutomation(c, &object, 1000, 500), 2);
  auto* copy = rx::ListFirstAs<rx::RubberBand>(&c->lanes);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->count, 2);
  // Still between the two points: nothing new.
  FeedObjectAutomation(c, &object, 1500, 500);
  EXPECT_EQ(copy->count, 2);
  EXPECT_EQ(rx::ListFirstAs<rx::RubberListEntry>(&copy->points)->position, 100);

  // A fresh lane with an offset of 1000.7 gets the points 1000 earlier.
  EXPECT_EQ(e.EnableAutomation(4, 0, true), 4);  // keeps its points
  // Enabling the lane again does not empty it, so its points are freed by hand and marked is
  // cleared with them before the next feed.
  rx::FreeEnvelopePoints(copy);
  copy->marked = nullptr;
  StartFillAutomation(c, 1000.7, 1.0, 0.0);
  FeedObjectAutomation(c, &object, 1000, 500);
  // The offset loses its fraction before it is subtracted: 100 - 1000 = -900 and 5000 - 1000 =
  // 4000, where 5000 - 1000.7 would give 3999.3. Negative positions are kept, not clamped to 0.
  EXPECT_EQ(rx::ListFirstAs<rx::RubberListEntry>(&copy->points)->position, -900);
  EXPECT_EQ(rx::ListLastAs<rx::RubberListEntry>(&copy->points)->position, 4000);

  // The effect reads its lane through a query.
  TAFXAutomationQuery q;
  q.laneId = 4;
  q.kind = 0;
  q.position = 4000;
  // Outside the range 0 to 32768, so falling back to the default could not pass for the lane's
  // value, 2 + 16384 = 16386.
  q.def = -1;
  q.maximum = 32768;
  EXPECT_FLOAT_EQ(e.GetAutomationLaneValue(&q), MapAutomationValue(2.0f, 0, 32768));
  q.kind = 1;
  EXPECT_EQ(e.GetAutomationLaneValue(&q), 0.0f);
  // The effect is declared before the source and so outlives it; it is detached while the source
  // still exists.
  e.ClearFillSource();
  // The object's list links the fixture's own lane rather than a copy, so the lane is taken out
  // before the local object goes.
  rx::ListRemove(reinterpret_cast<rx::ListNode*>(&lane_), &object.ple_EnvelopeCount, -1);
}

TEST_F(Automation, OnlyMarkersNamedExactlyCAreClickMarkers) {
  auto project = std::make_unique<rx::ProjektInfo>();
  project->pi_Rate = 44100;
  project->pi_Length = 10'000'000;
  rx::ListInit(&project->pi_Markers[0], &project->pi_MarkerCount[0]);
  constexpr int64_t kStart = 100000;
  constexpr int32_t kLength = 4096;
  // The window is widened by 22050 frames, half a second at 44100, and ends at 126146. A marker on
  // that frame still counts, which makes two with the one at kStart + 30.
  const int64_t windowEnd = kStart + kLength + 22050;
  auto add = [&](int64_t position, const char* name) {
    rx::MarkerListEntry* m = rx::CreateMarkerListEntry();
    ASSERT_NE(m, nullptr);
    m->ml_Kind = rx::kEntryMarker;
    m->ml_Position = position;
    rx::SetMarkerName(m, name);
    rx::ListAddTail(&project->pi_Markers[0], reinterpret_cast<rx::ListNode*>(m), &project->pi_MarkerCount[0], -1);
  };
  add(kStart - 30000, "C");  // before the widened window
  add(kStart + 10, "c");
  add(kStart + 20, "Cx");
  add(kStart + 30, "C");
  add(windowEnd, "C");  // exactly at the widened end

  GainEffect e;
  TestSource source;
  TAFXSourceDesc desc = source.Desc();
  ASSERT_EQ(e.SetFillSource(&desc, 0, &TestSource::Fill), 0);
  TAFXFillContext* c = e.GetFillContext();
  EXPECT_EQ(CollectClickMarkers(c, project.get(), kStart, kLength), 0);  // queries are off
  EXPECT_EQ(e.EnableAutomation(0, 1, true), 0);
  EXPECT_EQ(e.EnableAutomation(5, 1, true), 0);  // the first id stays
  SetFillAutomationPosition(c, 0.0);
  EXPECT_EQ(CollectClickMarkers(c, project.get(), kStart, kLength), 2);
  EXPECT_EQ(CollectClickMarkers(c, project.get(), kStart, kLength), 0);  // not twice
  EXPECT_EQ(c->clickMarkerCount, 2);

  TAFXAutomationQuery q;
  q.laneId = 0;
  q.kind = 1;
  q.position = kStart;
  q.length = 0;
  EXPECT_EQ(e.CountQueryClickMarkers(&q), 0);
  q.length = 100;
  EXPECT_EQ(e.CountQueryClickMarkers(&q), 1);
  // The added frame makes the length 26147, so the last frame covered is 126146, where the second
  // marker sits.
  q.length = static_cast<int32_t>(windowEnd - kStart + 1);
  EXPECT_EQ(e.CountQueryClickMarkers(&q), 2);
  q.laneId = 5;
  EXPECT_EQ(e.CountQueryClickMarkers(&q), 0);

  e.ClearFillSource();
  while (rx::ListNode* n = rx::ListRemHead(&project->pi_Markers[0], &project->pi_MarkerCount[0]))
    rx::FreeMarkerListEntry(reinterpret_cast<rx::MarkerListEntry*>(n));
}

}  // namespace
