// Named markers of a project and the applause markers kept with them.
#include "engine/services/edit_markers.h"

#include <string>
#include <vector>

#include "effects/restoration/applause_removal.h"
#include "engine/core/lists.h"
#include "engine/core/locks.h"
#include "engine/core/pools.h"
#include "engine/project/objects.h"
#include "engine/tests/project_test_util.h"

namespace rx {
namespace {

using projecttest::ProjectTest;

std::vector<std::pair<std::string, int64_t>> Listed(const ProjektInfo* p) {
  std::vector<std::pair<std::string, int64_t>> out;
  for (auto* m = ListFirstAs<MarkerListEntry>(&p->pi_Markers[0]); m; m = ListNextAs(m))
    out.emplace_back(m->ml_Name, m->ml_Position);
  return out;
}

class NamedMarkers : public ProjectTest {};

TEST_F(NamedMarkers, PlacedInOrderFoundAndDeletedByNameAndPosition) {
  ProjektInfo* p = Wave("m", 100000);
  ASSERT_NE(p, nullptr);
  ASSERT_NE(AddNamedMarker(p, "A1", 500), nullptr);
  ASSERT_NE(AddNamedMarker(p, "A0", 100), nullptr);
  ASSERT_NE(AddNamedMarker(p, "X", 500), nullptr);  // after the one already there
  ASSERT_NE(AddNamedMarker(p, "A0", 900), nullptr);
  const std::string longName(60, 'n');
  MarkerListEntry* named = AddNamedMarker(p, longName.c_str(), 950);
  ASSERT_NE(named, nullptr);
  EXPECT_EQ(std::string(named->ml_Name), longName.substr(0, 49));
  using L = std::vector<std::pair<std::string, int64_t>>;
  EXPECT_EQ(Listed(p), (L{{"A0", 100}, {"A1", 500}, {"X", 500}, {"A0", 900}, {longName.substr(0, 49), 950}}));

  // Search strictly after and before a position, by any of the names.
  EXPECT_EQ(FindNextNamedMarker(p, 100, true, {"A0", "A1"})->ml_Position, 500);
  EXPECT_EQ(FindNextNamedMarker(p, 500, true, {"A0", "A1"})->ml_Position, 900);
  EXPECT_EQ(FindNextNamedMarker(p, 900, true, {"A0", "A1"}), nullptr);
  EXPECT_EQ(FindNextNamedMarker(p, 500, false, {"A0"})->ml_Position, 100);
  EXPECT_EQ(FindNextNamedMarker(nullptr, 0, true, {"A0"}), nullptr);

  EXPECT_FALSE(DeleteNamedMarkerAt(p, "A0", 500));  // a name at another place
  EXPECT_TRUE(DeleteNamedMarkerAt(p, "X", 500));
  EXPECT_EQ(DeleteNamedMarkers(p, "A0"), 2);
  EXPECT_EQ(DeleteNamedMarkers(p, "A0"), 0);
  EXPECT_EQ(Listed(p), (L{{"A1", 500}, {longName.substr(0, 49), 950}}));
  EXPECT_EQ(p->pi_MarkerCount[0], 2);
  EXPECT_EQ(AddNamedMarker(nullptr, "A0", 0), nullptr);
}

// The applause command's markers on a real project: existing pairs are
// read back whatever order the list holds them in, a pair is removed
// around a position, and a change from outside marks them as the user's.
struct TestMarkers : ProjectApplauseMarkers {
  using ProjectApplauseMarkers::ProjectApplauseMarkers;
  bool CutRange(int64_t, int64_t, int, int) override { return true; }
  bool JoinObjectsAtCut(int64_t, int) override { return true; }
  bool DeleteObjectAt(int64_t) override { return true; }
  bool TakeSnapshot() override { return true; }
  void RestoreSnapshot() override {}
  void DropSnapshot() override {}
};

TEST_F(NamedMarkers, ApplausePairsLiveInTheProject) {
  ProjektInfo* arr = Arrangement("show", 2, 48000, 1'000'000);
  ProjektInfo* wave = Wave("w", 200000, 48000);
  ASSERT_TRUE(arr && wave);
  wave->pi_RangeInfo.ri_Left = 0;
  wave->pi_RangeInfo.ri_Right = 150000;
  wave->pi_CurrentRangeEntry = nullptr;
  SetActiveProject(wave);
  ASSERT_NE(InsertNewObject(arr, 1000, 0, 0, 0, 0, "", 0, nullptr, kFadeDefaults, 0), nullptr);
  SetActiveProject(nullptr);

  TestMarkers m(arr);
  EXPECT_EQ(m.SampleRate(), 48000);
  EXPECT_EQ(m.LastObjectEnd(), 151000);

  // A pair written out of order (a file's cue order) reads as one pair.
  for (auto [name, at] : {std::pair<const char*, int64_t>{"A1", 9000}, {"A0", 2000}}) {
    MarkerListEntry* e = CreateMarkerListEntry();
    ASSERT_NE(e, nullptr);
    e->ml_Kind = kEntryMarker;
    e->ml_Position = at;
    SetMarkerName(e, name);
    ListAddTail(&arr->pi_Markers[0], &e->node, &arr->pi_MarkerCount[0], kListIndexLists);
  }
  ApplausePassages read;
  ASSERT_TRUE(ReadApplauseMarkers(m, &read));
  EXPECT_EQ(read.starts, std::vector<int64_t>{2000});
  EXPECT_EQ(read.ends, std::vector<int64_t>{9000});

  ApplauseDetector detector({});
  RunningApplauseDetector() = &detector;
  NotifyMarkersChanged(arr);
  EXPECT_TRUE(detector.MarkersEdited());
  RunningApplauseDetector() = nullptr;

  EXPECT_FALSE(RemoveApplauseMarkers(&m, false, 1000));  // before the pair
  EXPECT_TRUE(RemoveApplauseMarkers(&m, false, 5000));
  EXPECT_TRUE(m.Markers().empty());
}

}  // namespace
}  // namespace rx
