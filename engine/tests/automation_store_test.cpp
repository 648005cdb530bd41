// Automation lanes of an object and of an embedded lane list: creation on
// an existing id, default ranges, pairs, flags and freeing.
#include "engine/services/automation_store.h"

#include <gtest/gtest.h>

#include "engine/core/lists.h"
#include "engine/core/pools.h"
#include "engine/core/records.h"
#include "engine/storage/systembase.h"

namespace rx {
namespace {

// Each test gets a zeroed object_, whose lane list has never been set up, so the first creating
// call also has to prepare the list. The lanes are released before the system base they were made
// under is shut down.
class AutomationLanes : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(InitSystemBase(), 1); }
  void TearDown() override {
    FreeAllAutomationLanes(&object_);
    FreeSystemBase();
  }
  // Appends without sorting, so callers add positions in rising order. Passing lane->count lets
  // the list call keep the point count in step. A failed ASSERT here leaves only this helper, not
  // the calling test.
  static void AddPoint(RubberBand* lane, int64_t position) {
    RubberListEntry* p = CreateRubberListEntry(__FILE__, __LINE__);
    ASSERT_NE(p, nullptr);
    p->position = position;
    p->value = 1.0f;
    p->pointFlags = 0;
    ListAddTail(&lane->points, &p->node, &lane->count, 0);
  }
  PlayListEntry object_{};
};

TEST_F(AutomationLanes, FindKeepsCreateEmpties) {
  EXPECT_EQ(FindAutomationLane(&object_, 5), nullptr);  // a list never set up
  EXPECT_EQ(FindAutomationLane(nullptr, 5, true), nullptr);
  EXPECT_EQ(FindAutomationLane(&object_, -1, true), nullptr);
  RubberBand* lane = FindAutomationLane(&object_, 5, true);
  ASSERT_NE(lane, nullptr);
  EXPECT_EQ(object_.ple_EnvelopeCount, 1);
  AddPoint(lane, 100);
  AddPoint(lane, 200);
  lane->laneFlags = kLaneActive | kLaneFlagged;

  // With the create argument set, a lane that already exists is returned as it stands: same
  // address, both points and the flags kept.
  EXPECT_EQ(FindAutomationLane(&object_, 5, true), lane);
  EXPECT_EQ(lane->count, 2);
  EXPECT_EQ(lane->laneFlags, kLaneActive | kLaneFlagged);
  EXPECT_TRUE(IsLaneActive(&object_, 5, nullptr));
  EXPECT_TRUE(IsLaneFlagged(&object_, 5));

  // CreateAutomationLane on an existing id reuses the record instead of adding a second one.
  // Points, flags and cursor are reset, but pointers to the lane stay valid and the object still
  // counts one lane.
  EXPECT_EQ(CreateAutomationLane(&object_, 5), lane);
  EXPECT_EQ(lane->count, 0);
  EXPECT_TRUE(ListIsEmpty(&lane->points));
  EXPECT_EQ(lane->laneFlags, 0u);
  EXPECT_EQ(lane->cursor, nullptr);
  EXPECT_EQ(object_.ple_EnvelopeCount, 1);
  EXPECT_FALSE(IsLaneActive(&object_, 5, nullptr));
  EXPECT_FALSE(IsLaneActive(&object_, 6, nullptr));

  SetLaneFlag(&object_, 9);  // made by the flag
  EXPECT_TRUE(IsLaneFlagged(&object_, 9));
  ClearLaneFlag(&object_, 9);
  EXPECT_FALSE(IsLaneFlagged(&object_, 9));
  ClearLaneFlag(&object_, 40);  // no lane: nothing made
  EXPECT_EQ(object_.ple_EnvelopeCount, 2);

  // The search stops after the counted lanes.
  object_.ple_EnvelopeCount = 1;
  // Lane 9 is still linked as the second lane, but with a count of 1 the search ends after lane 5.
  // The true count is put back before TearDown frees the lanes.
  EXPECT_EQ(FindAutomationLane(&object_, 9), nullptr);
  object_.ple_EnvelopeCount = 2;
}

TEST_F(AutomationLanes, DefaultRangesOfNewLanes) {
  struct Case {
    int32_t id;
    float min, max;
  } cases[] = {{0, 0.0f, 0.0f}, {13, 0.0f, 0.0f}, {5, -32767.0f, 32767.0f}, {4096, 0.0f, 0.0f},
               {8192, 0.0f, 0.0f}};
  for (const Case& c : cases) {
    const RubberBand* lane = CreateAutomationLane(&object_, c.id);
    ASSERT_NE(lane, nullptr) << c.id;
    EXPECT_EQ(lane->valueMin, c.min) << c.id;
    EXPECT_EQ(lane->valueMax, c.max) << c.id;
  }
  // The 7.0 markers show what a false return leaves behind: lo is untouched after id 4096, yet hi
  // holds 32767 after id 8192. New lanes with these two ids still got 0 to 0 above, so the outputs
  // count only when the result is true.
  float lo = 7.0f, hi = 7.0f;
  EXPECT_FALSE(GetDefaultLaneRange(4096, &lo, &hi));
  EXPECT_EQ(lo, 7.0f);
  EXPECT_FALSE(GetDefaultLaneRange(8192, &lo, &hi));
  EXPECT_EQ(hi, 32767.0f);
  EXPECT_TRUE(GetDefaultLaneRange(10, &lo, &hi));
  EXPECT_EQ(hi, 0.0f);
}

TEST(AutomationLanePairs, PairsAndTable) {
  struct Case {
    int32_t id, side, partner;
  } cases[] = {{0, -1, 2}, {2, 1, 0}, {1, -1, 3}, {3, 1, 1}, {4, 0, -1}, {6, -1, 10},
               {10, 1, 6},  {9, -1, 13}, {13, 1, 9}, {14, 0, -1}, {-3, 0, -1}};
  for (const Case& c : cases) {
    // Starting from 99 proves that an unpaired id such as 4 or -3 writes -1 instead of leaving the
    // variable alone. For paired ids the lower one reports side -1 and the higher one 1.
    int32_t partner = 99;
    EXPECT_EQ(GetPairedAutomationLane(c.id, &partner), c.side) << c.id;
    EXPECT_EQ(partner, c.partner) << c.id;
  }
  ASSERT_EQ(GetLaneTableCount(), 13);
  EXPECT_EQ(GetLaneTableId(0), 100);
  // A table row is not a lane id: row 4 holds id 3 and row 5 holds id 6. Valid rows are 0 to 12,
  // and row 13 answers -1.
  EXPECT_EQ(GetLaneTableId(4), 3);
  EXPECT_EQ(GetLaneTableId(5), 6);
  EXPECT_EQ(GetLaneTableId(12), 13);
  EXPECT_EQ(GetLaneTableId(13), -1);
  EXPECT_EQ(GetLaneTableRow(0)->group, -1);
  EXPECT_EQ(GetLaneTableRow(2)->nameString, 21602);
  EXPECT_EQ(GetLaneTableRow(7)->colour, 0x00FF0000u);
  EXPECT_FALSE(IsTableLaneActive(nullptr, 3));
}

TEST_F(AutomationLanes, GenericListModesAndEmbeddedLanes) {
  CountedList list{};
  ListInit(&list.list, &list.count);
  EXPECT_EQ(FindLaneInList(nullptr, 1, 1), nullptr);
  EXPECT_EQ(FindLaneInList(&list, -1, 1), nullptr);
  // The last argument picks the mode: 0 only searches, 1 creates a plain lane, and 2 creates one
  // marked kLaneInGenericList.
  EXPECT_EQ(FindLaneInList(&list, 3, 0), nullptr);
  RubberBand* one = FindLaneInList(&list, 3, 1);
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(one->laneFlags, 0u);
  EXPECT_EQ(one->valueMax, 0.0f);  // no range in a generic list
  RubberBand* two = FindLaneInList(&list, 5000, 2);
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(two->laneFlags, kLaneInGenericList);
  EXPECT_EQ(FindLaneInList(&list, 5000, 0), two);
  AddPoint(one, 10);
  EXPECT_EQ(CreateLaneInList(&list, 3, false), one);
  EXPECT_EQ(one->count, 0);
  EXPECT_EQ(list.count, 2);
  // TearDown frees only the lanes of object_, so this local list is emptied by hand. Each lane is
  // unlinked first, then loses its points, then its record. The casts need the list node to be the
  // first member of RubberBand.
  while (ListNode* n = ListRemHead(&list.list, &list.count)) {
    FreeEnvelopePoints(reinterpret_cast<RubberBand*>(n));
    FreeAutomationLane(reinterpret_cast<RubberBand*>(n));
  }

  RubberBand embedded{};
  embedded.laneFlags = kLaneEmbedded;
  FreeAutomationLane(&embedded);  // left alone (a stack record would crash a free)
  FreeAutomationLane(nullptr);
}

}  // namespace
}  // namespace rx
