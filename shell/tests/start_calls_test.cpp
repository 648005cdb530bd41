// What the start calls into before its first window: the empty default
// arrangement (only when none is open), an empty rack, and a start wizard
// that shows nothing without its pictures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "effectui/rack/effect_rack.h"
#include "engine/tests/project_test_util.h"
#include "io/cd/cd_engine.h"
#include "shell/dialogs/startup_dialogs.h"
#include "shell/objecteditor/default_arrangement.h"

namespace rx {
namespace {

class StartCallsTest : public projecttest::ProjectTest {};

TEST_F(StartCallsTest, TheDefaultArrangementIsMadeOnlyWhenNoneIsOpen) {
  ProjektInfo* made = NewVirtualProject();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->pi_Kind, kProjektVirtual);
  EXPECT_EQ(made->pi_Length, 600 * 44100);
  EXPECT_TRUE(projecttest::ObjectSpans(made).empty());
  EXPECT_EQ(made->pi_ChangeCount, 0);
  EXPECT_EQ(GlobalNewProjektResult, nullptr);
  EXPECT_EQ(NewVirtualProject(), nullptr) << "an arrangement is open";
  EXPECT_EQ(SysBase->sb_PLProjektCount, 1);
}

// Its tracks are stereo tracks named by their kind and number from 1, as
// the track a user adds to it is.
TEST_F(StartCallsTest, TheDefaultArrangementsTracksAreNamedByKindFromOne) {
  ProjektInfo* made = NewVirtualProject();
  ASSERT_NE(made, nullptr);
  ASSERT_NE(CreateTrackLike(made, ListLastAs<SampleInfo>(&made->pi_Samples)), nullptr);
  std::vector<std::string> names;
  for (const SampleInfo* t = ListFirstAs<SampleInfo>(&made->pi_Samples); t; t = ListNextAs(t)) {
    names.emplace_back(t->si_TrackName);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"S:  1", "S:  2", "S:  3"}));
}

TEST_F(StartCallsTest, TheRackOpensEmptyAndTheWizardNeedsItsPictures) {
  EXPECT_TRUE(CheckCdEngineLibraries());
  ASSERT_TRUE(ShowEffectRack(0, 700, 0, 0));
  EXPECT_TRUE(IsEffectRackShown());
  EXPECT_EQ(EffectRackEffectCount(), 0);
  CloseEffectRack();
  EXPECT_FALSE(IsEffectRackShown());
  ASSERT_FALSE(WizardSamplesPresent());
  EXPECT_FALSE(ShowStartupWizard());
  EXPECT_TRUE(bridge_->bridge.Questions().empty()) << "no dialog without pictures";
}

}  // namespace
}  // namespace rx
