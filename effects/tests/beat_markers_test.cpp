// Beat, bar and quarter markers of a project and the markers effects get:
// counting with the range rule, the beat selector against the grid
// selectors, names of grid kinds, deletion, searches and 64-bit positions.
#include "effects/beats/beat_markers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "effects/beats/beat_info.h"
#include "effects/beats/fill_markers.h"
#include "effects/framework/fill_context.h"
#include "effects/services/project_beats.h"
#include "engine/core/lists.h"
#include "engine/core/pools.h"
#include "engine/core/records.h"
#include "test_effects.h"

namespace {

using rx::MarkerListEntry;

class BeatMarkers : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int l = 0; l < 2; ++l) rx::ListInit(&project_.pi_Markers[l], &project_.pi_MarkerCount[l]);
    project_.pi_Length = 1000000;
  }
  void TearDown() override {
    for (int l = 0; l < 2; ++l) rx::FreePlayList(&project_.pi_Markers[l], &project_.pi_MarkerCount[l], 0);
  }
  void Named(int64_t at, const char* name) {
    MarkerListEntry* m = rx::CreateMarkerListEntry();
    ASSERT_NE(m, nullptr);
    m->ml_Kind = rx::kEntryMarker;
    m->ml_Position = m->ml_End = at;
    rx::SetMarkerName(m, name);
    MarkerListEntry* before = rx::ListLastAs<MarkerListEntry>(&project_.pi_Markers[0]);
    while (before && before->ml_Position > at) before = rx::ListPrevAs(before);
    rx::ListInsert(&project_.pi_Markers[0], &m->node, before ? &before->node : nullptr, &project_.pi_MarkerCount[0],
                   0);
  }
  std::vector<std::string> Names(int list) const {
    std::vector<std::string> out;
    for (auto* m = rx::ListFirstAs<MarkerListEntry>(&project_.pi_Markers[list]); m; m = rx::ListNextAs(m))
      out.emplace_back(std::to_string(m->ml_Position) + ":" + (m->ml_Name ? m->ml_Name : ""));
    return out;
  }

  ActiveRecordPools pools_;
  rx::ProjektInfo project_{};
};

TEST_F(BeatMarkers, CountedAndTestedWithTheRangeRuleAndTheList) {
  for (int64_t at : {0, 500, 1000, 3000}) Named(at, "Beat");
  Named(1000, "beat");    // any case is a beat
  Named(2000, "Beat 2");  // not a beat
  ASSERT_TRUE(AddBeatGridMarker(&project_, 700, rx::kBeatInfoBarStart));  // the grid list: not counted there
  struct Case {
    int type;
    int64_t start, end;
    int count;
  } cases[] = {
      {0, 0, 0, 5},         // (0, 0): the whole project
      {2, 0, 0, 5},         // type 2 reads the marker list as 0 does
      {3, 0, 0, 0},         // type 3: no list
      {1, 0, 0, 0},         // the grid list has no "Beat"
      {0, 1000, -1, 2},     // a negative end: only the markers at 1000
      {0, 1000, 1000, 3},   // an end not after the start: up to the project's end
      {0, 1, 999, 1},       // both ends count, 0 lies outside
      {0, 3001, 9000, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CountBeatMarkersInRange(&project_, c.type, c.start, c.end), c.count)
        << c.type << " " << c.start << ".." << c.end;
    if (c.count > 0) {
      EXPECT_TRUE(rx::HasBeatMarkersInRange(&project_, c.count, c.type, c.start, c.end));
    }
    EXPECT_FALSE(rx::HasBeatMarkersInRange(&project_, c.count + 1, c.type, c.start, c.end));
  }
  // The beat selector's deletion takes every name holding "Beat".
  EXPECT_FALSE(DeleteBeatGridMarkers(&project_, 1500, 2500, false, rx::kBeatInfoBeatSelector));
  EXPECT_EQ(project_.pi_MarkerCount[0], 6);
  EXPECT_TRUE(DeleteBeatGridMarkers(&project_, 1500, 2500, true, rx::kBeatInfoBeatSelector));
  EXPECT_EQ(Names(0), (std::vector<std::string>{"0:Beat", "500:Beat", "1000:Beat", "1000:beat", "3000:Beat"}));
  EXPECT_EQ(Names(1), (std::vector<std::string>{"700:Bar"}));  // the grid keeps its bar
}

TEST_F(BeatMarkers, GridKindsNameTheirMarkersAndSelectTheirEntries) {
  struct Case {
    uint32_t selector;
    const char* name;
    uint32_t kind;
  } cases[] = {
      {1, "Bar", 1}, {2, "Quar", 2}, {3, "Quar,Bar", 3}, {8, "Pitch", 8}, {0, "", 4},
      {rx::kBeatInfoQuarter | rx::MakeBeatInfoBar(5), "", rx::kBeatInfoQuarter | rx::MakeBeatInfoBar(5)},
  };
  int64_t at = 100;
  for (const Case& c : cases) {
    ASSERT_TRUE(AddBeatGridMarker(&project_, at, c.selector)) << c.selector;
    const auto* m = rx::ListLastAs<MarkerListEntry>(&project_.pi_Markers[1]);
    EXPECT_EQ(std::string(m->ml_Name), c.name) << c.selector;
    EXPECT_EQ(GetGridMarkerKind(m), c.kind);
    EXPECT_NE(m->ml_TypeBits & kGridMarkerTypeBit, 0u);
    at += 100;
  }
  char name[16] = "kept";
  GetBeatGridKindName(5, name, sizeof name);
  EXPECT_STREQ(name, "kept");  // an unknown kind writes nothing
  // The same position reuses the grid entry (the bar at 100 becomes a
  // quarter); the named form makes another.
  ASSERT_TRUE(AddBeatGridMarker(&project_, 100, 2));
  EXPECT_EQ(project_.pi_MarkerCount[1], 6);
  ASSERT_TRUE(AddNamedBeatGridMarker(&project_, 100, nullptr, 2));
  EXPECT_EQ(project_.pi_MarkerCount[1], 7);
  // The quarter bit: the kinds 2, 3, the word with a bar number and 2 again.
  EXPECT_EQ(CountQuarterGridMarkers(&project_), 5);
  EXPECT_TRUE(HasQuarterGridMarkers(&project_, 5));
  EXPECT_FALSE(HasQuarterGridMarkers(&project_, 6));
  // Searches: entries sharing a bit with the selector, in the range.
  const MarkerListEntry* it = nullptr;
  int out = -5;
  std::vector<int64_t> found;
  for (int64_t p = FindFirstBeatGridMarker(&project_, &it, &out, 1, 0, 550); p >= 0;
       p = FindNextBeatGridMarker(&project_, &it, &out, 1, 0, 550))
    found.push_back(p);
  EXPECT_EQ(out, 0);
  EXPECT_EQ(found, (std::vector<int64_t>{300}));  // the bar at 100 became a quarter
  // Deleting the bar bit's entries leaves the others.
  EXPECT_TRUE(DeleteBeatGridMarkers(&project_, 0, 0, false, 1));
  EXPECT_EQ(Names(1), (std::vector<std::string>{"100:Quar", "100:Quar", "200:Quar", "400:Pitch", "500:", "600:"}));
}

TEST_F(BeatMarkers, BeatSelectorAddsReusesAndNeverRenamesOtherMarkers) {
  Named(400, "Chorus");
  EXPECT_TRUE(AddBeatGridMarker(&project_, 400, rx::kBeatInfoBeatSelector));
  EXPECT_TRUE(AddBeatGridMarker(&project_, 400, rx::kBeatInfoBeatSelector));  // reused
  EXPECT_TRUE(AddNamedBeatGridMarker(&project_, 800, "S", rx::kBeatInfoBeatSelector));
  EXPECT_EQ(Names(0), (std::vector<std::string>{"400:Chorus", "400:Beat", "800:S"}));
  // Flagged beat markers go, with every beat marker at their position.
  EXPECT_FALSE(FlagBeatMarkerAt(&project_, -1));
  EXPECT_FALSE(FlagBeatMarkerAt(&project_, 800));  // "S" is no beat
  EXPECT_TRUE(FlagBeatMarkerAt(&project_, 400));
  DeleteFlaggedBeatMarkers(&project_);
  EXPECT_EQ(Names(0), (std::vector<std::string>{"400:Chorus", "800:S"}));
}

TEST_F(BeatMarkers, PositionsPastThirtyTwoBitsStayWhole) {
  const int64_t far = 3000000000LL;  // beyond 2^31: a 32-bit position turns negative
  project_.pi_Length = 4000000000LL;
  for (int64_t at : {far, far + 22050, far + 44100}) Named(at, "Beat");
  EXPECT_EQ(CountBeatMarkersInRange(&project_, 0, far, far + 30000), 2);
  std::vector<int64_t> positions;
  EXPECT_TRUE(CollectBeatMarkerPositions(&project_, &positions, far - 1, far + 44100));
  EXPECT_EQ(positions, (std::vector<int64_t>{far, far + 22050, far + 44100}));
  EXPECT_FALSE(CollectBeatMarkerPositions(&project_, &positions, 5, 5));  // start must lie before end
  EXPECT_TRUE(ReplaceBeatMarkers(&project_, {far + 1, far + 2, far + 50000}, far, far + 44100));
  EXPECT_EQ(Names(0), (std::vector<std::string>{std::to_string(far + 1) + ":Beat", std::to_string(far + 2) + ":Beat"}));
  EXPECT_FALSE(ReplaceBeatMarkers(&project_, {far}, far + 10, far));
}

// What effects get: point markers, information markers, and each grid
// entry once over the three selectors the mix asks with.
TEST_F(BeatMarkers, EffectsGetEachMarkerOnce) {
  TAFXFillContext context{};
  ASSERT_EQ(InitFillContext(&context, false), 1);
  struct Case {
    int64_t end;
    int64_t wantEnd;
    bool info;
  } cases[] = {{-1, 50, false}, {-2, -2, true}, {70, 70, false}};
  for (const Case& c : cases) {
    MarkerListEntry* m = AddEffectMarker(&context, 50, nullptr, c.end);
    ASSERT_NE(m, nullptr);
    EXPECT_STREQ(m->ml_Name, "Beat");
    EXPECT_EQ(m->ml_End, c.wantEnd) << c.end;
    EXPECT_EQ((m->ml_Flags & 0x40000000u) != 0, c.info) << c.end;
  }
  FreeFillMarkers(&context);

  Named(10, "beat");
  Named(20, "Intro");
  for (uint32_t kind : {1u, 2u, 3u, 4u, 8u, rx::kBeatInfoBarStart | rx::MakeBeatInfoBar(7)})
    ASSERT_TRUE(AddNamedBeatGridMarker(&project_, 30, nullptr, kind));
  int copied = 0;
  for (int selector : {4, 1, 2}) copied += CopyMarkersToEffect(&context, &project_, 0, 100, 1000, selector);
  EXPECT_EQ(copied, 2 + 6);
  int gridCopies = 0;
  for (auto* m = rx::ListFirstAs<MarkerListEntry>(&context.markers.list); m; m = rx::ListNextAs(m)) {
    if (m->ml_Position == 1030) ++gridCopies;
    EXPECT_EQ(m->ml_End, m->ml_Position);
  }
  EXPECT_EQ(gridCopies, 6);
  // The source beat marker was seen and carries its type bit.
  EXPECT_NE(rx::ListFirstAs<MarkerListEntry>(&project_.pi_Markers[0])->ml_TypeBits & kMarkerTypeBeat, 0u);
  // A window that ends before a marker leaves it out.
  FreeFillMarkers(&context);
  EXPECT_EQ(CopyMarkersToEffect(&context, &project_, 0, 10, 0, 4), 0);
  ResetFillContext(&context);
}

}  // namespace
