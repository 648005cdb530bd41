// The queries over a project's tracks and objects on a hand-made project of
// three tracks: a track by its place, the first object of the tracks, and
// the selection queries with objects whose source does and does not count.
#include <gtest/gtest.h>

#include <deque>

#include "effectui/services/project_object_queries.h"
#include "engine/core/lists.h"
#include "engine/core/records.h"
#include "engine/playback/object_positions.h"

namespace rx {
namespace {

class ProjectObjectQueries : public ::testing::Test {
 protected:
  void SetUp() override {
    ListInit(&project_.pi_Samples, &project_.pi_Mode);
    for (SampleInfo& t : tracks_) {
      ListInit(&t.si_Objects, &t.si_ObjectCount);
      ListAddTail(&project_.pi_Samples, AsNode(&t), &project_.pi_Mode, -1);
    }
    kept_.si_Flags = 0x2;        // kept on disk
    other_.si_Flags = 0x20;
    memoryOnly_.si_Flags = 0x8;  // none of 0x23
  }
  // An object on track `track` with source `source`, selected or not.
  PlayListEntry* Add(int track, SampleInfo* source, bool selected) {
    PlayListEntry& o = objects_.emplace_back();
    o.ple_SI = source;
    o.ple_Flags = selected ? kObjectSelected : 0;
    ListAddTail(&tracks_[track].si_Objects, AsNode(&o), &tracks_[track].si_ObjectCount, -1);
    return &o;
  }
  ProjektInfo project_{};
  SampleInfo tracks_[3]{};
  SampleInfo kept_{}, other_{}, memoryOnly_{};
  std::deque<PlayListEntry> objects_;
};

TEST_F(ProjectObjectQueries, ATrackByItsPlace) {
  const struct {
    int n;
    SampleInfo* want;
  } cases[] = {{0, &tracks_[0]}, {2, &tracks_[2]}, {3, nullptr}, {4, nullptr}, {-1, nullptr}};
  for (const auto& c : cases) EXPECT_EQ(GetProjectTrack(&project_, c.n), c.want) << c.n;
  EXPECT_EQ(GetProjectTrack(nullptr, 0), nullptr);
}

TEST_F(ProjectObjectQueries, TheFirstObjectIsOnTheFirstTrackThatHoldsOne) {
  EXPECT_EQ(GetFirstTrackObject(&project_), nullptr) << "no track holds objects";
  PlayListEntry* late = Add(2, &kept_, false);
  EXPECT_EQ(GetFirstTrackObject(&project_), late);
  PlayListEntry* early = Add(1, &memoryOnly_, false);
  (void)Add(1, &kept_, false);
  EXPECT_EQ(GetFirstTrackObject(&project_), early) << "any object, whatever its source";
  EXPECT_EQ(GetFirstTrackObject(nullptr), nullptr);
}

TEST_F(ProjectObjectQueries, TheSelectionQueriesPassOverObjectsWhoseSourceDoesNotCount) {
  PlayListEntry* a = Add(1, &kept_, false);
  PlayListEntry* ignored = Add(1, &memoryOnly_, true);  // selected, but its source does not count
  PlayListEntry* sourceless = Add(1, nullptr, true);
  PlayListEntry* b = Add(1, &other_, false);
  (void)sourceless;
  EXPECT_EQ(GetFirstSelectedObject(&project_), nullptr);
  EXPECT_EQ(GetObjectBeforeSelected(&project_), nullptr);
  struct Case {
    const char* what;
    bool aSelected, bSelected;
    PlayListEntry *first, *before;
  } cases[] = {
      {"only B: A lies before it", false, true, b, a},
      {"only A: the first of its track has none before it", true, false, a, nullptr},
      {"both: the first selected decides", true, true, a, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    a->ple_Flags = c.aSelected ? kObjectSelected : 0;
    b->ple_Flags = c.bSelected ? kObjectSelected : 0;
    EXPECT_EQ(GetFirstSelectedObject(&project_), c.first);
    EXPECT_EQ(GetObjectBeforeSelected(&project_), c.before);
  }
  // The object before comes from the selected one's own track.
  a->ple_Flags = b->ple_Flags = 0;
  PlayListEntry* c = Add(2, &kept_, true);
  EXPECT_EQ(GetFirstSelectedObject(&project_), c);
  EXPECT_EQ(GetObjectBeforeSelected(&project_), nullptr) << "B lies on another track";
  (void)ignored;
  EXPECT_EQ(GetFirstSelectedObject(nullptr), nullptr);
  EXPECT_EQ(GetObjectBeforeSelected(nullptr), nullptr);
}

}  // namespace
}  // namespace rx
