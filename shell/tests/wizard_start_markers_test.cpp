// The wizards' track starts: one at every object's start (none doubled),
// numbered in position order, and the loudness adaption's take split asking
// for them once its CD markers are gone.
#include <gtest/gtest.h>

#include <vector>

#include "engine/edit/loudness.h"
#include "engine/project/objects.h"
#include "engine/project/projects.h"
#include "engine/services/cd_markers.h"
#include "engine/tests/project_test_util.h"
#include "shell/wizards/start_markers.h"

namespace rx {
namespace {

class WizardStartMarkersTest : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    wave_ = Wave("take.rap", 44100 * 4);
    wave_->pi_RangeInfo.ri_Left = 0;
    wave_->pi_RangeInfo.ri_Right = 44100;
    SetActiveProject(wave_);
    vip_ = Arrangement("takes.VIP", 2);
  }
  void TearDown() override {
    GetLoudnessHooks().findStartMarkers = {};
    ProjectTest::TearDown();
  }
  std::vector<int64_t> TrackStarts() const {
    std::vector<int64_t> out;
    int16_t number = 0;
    for (const MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&vip_->pi_Markers[0]); m; m = ListNextAs(m)) {
      if (!IsCdTrackMarker(m)) continue;
      EXPECT_EQ(m->ml_Number, ++number) << m->ml_Position;
      out.push_back(m->ml_Position);
    }
    return out;
  }
  ProjektInfo* wave_ = nullptr;
  ProjektInfo* vip_ = nullptr;
};

TEST_F(WizardStartMarkersTest, EveryObjectStartsATrackOnce) {
  ASSERT_NE(InsertNewObject(vip_, 200000, 0, 0, 0, 0, "", 0, nullptr, kFadeDefaults, 0), nullptr);
  ASSERT_NE(InsertNewObject(vip_, 0, 1, 0, 0, 0, "", 0, nullptr, kFadeDefaults, 0), nullptr);
  ASSERT_NE(InsertNewObject(vip_, 100000, 1, 0, 0, 0, "", 0, nullptr, kFadeDefaults, 0), nullptr);
  ASSERT_NE(AddCdMarker(vip_, 100000, 0, "Kept"), nullptr);

  EXPECT_EQ(FindStartMarkersForAllObjects(vip_, 0), 2);
  EXPECT_EQ(TrackStarts(), (std::vector<int64_t>{0, 100000, 200000}));
  // Asked again, nothing is doubled.
  EXPECT_EQ(FindStartMarkersForAllObjects(vip_, 0), 0);
  EXPECT_EQ(TrackStarts(), (std::vector<int64_t>{0, 100000, 200000}));
  // A wave project has no objects to start.
  EXPECT_EQ(FindStartMarkersForAllObjects(wave_, 0), 0);
  EXPECT_EQ(FindStartMarkersForAllObjects(nullptr, 0), 0);
}

TEST_F(WizardStartMarkersTest, TheTakeSplitAsksForThemWhenNoMarkerCuts) {
  ASSERT_NE(InsertNewObject(vip_, 50000, 0, 0, 0, 0, "", 0, nullptr, kFadeDefaults, 0), nullptr);
  // A track start outside every object: it splits nothing, so it goes.
  ASSERT_NE(AddCdMarker(vip_, 10, 0, "Old"), nullptr);
  InstallWizardStartMarkers();
  SplitTakesAtTitles(vip_);
  EXPECT_EQ(TrackStarts(), (std::vector<int64_t>{50000}));
}

}  // namespace
}  // namespace rx
