// The small project helpers of the wizards and the destructive effect
// commands: playing a project from its start, stopping and activating,
// loading a hidden virtual project, the running marker and the time display.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/edit/edit_notify.h"
#include "engine/edit/fx_engine.h"
#include "engine/playback/play_project.h"
#include "engine/playback/playback_globals.h"
#include "engine/projectfile/project_binding.h"
#include "engine/projectfile/project_file.h"
#include "engine/tests/null_transport_util.h"
#include "engine/tests/project_test_util.h"
#include "engine/project/project_shell.h"
#include "engine/core/runtime.h"

namespace rx {
namespace {

class ProjectHelpersTest : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    transport_.SetUp();
  }
  void TearDown() override {
    transport_.TearDown();
    for (ProjektInfo* p : loaded_) projectfile::ReleaseProjektFileState(p);
    GetShellHooks() = ShellHooks{};
    GetEditNotifyHooks() = EditNotifyHooks{};
    ProjectTest::TearDown();
  }
  playtest::NullTransport transport_;
  std::vector<ProjektInfo*> loaded_;
};

TEST_F(ProjectHelpersTest, APlayFromTheStartPlaysTheProjectAndAStopActivatesIt) {
  ProjektInfo* p = Wave("play", 44100);
  ASSERT_NE(p, nullptr);
  p->pi_RangeInfo.ri_Left = 20000;
  p->pi_RangeInfo.ri_Right = 30000;
  // A cursor preview left its mode behind: the play takes its own mode
  // whole, not the preview range with a bit added.
  p->pi_PlayMode = 0x200008;
  ASSERT_EQ(PlayProjektFromStart(p), 1);
  EXPECT_EQ(p->pi_PlayMode, kPlayModeFromStart);
  EXPECT_EQ(GetPlaybackProject(), p);
  EXPECT_NE(Playback().playing.load(), 0);

  std::vector<ProjektInfo*> activated;
  GetShellHooks().activateWindow = [&](ProjektInfo* q, int) { activated.push_back(q); };
  EXPECT_EQ(StopAndActivateProjekt(p), p);
  EXPECT_EQ(Playback().playing.load(), 0);
  EXPECT_EQ(activated, std::vector<ProjektInfo*>{p});
  EXPECT_EQ(StopAndActivateProjekt(nullptr), nullptr);
  EXPECT_EQ(activated.size(), 1u) << "no project, no window";
}

TEST_F(ProjectHelpersTest, APlayThatCannotStartLeavesNothingPlaying) {
  EXPECT_EQ(PlayProjektFromStart(nullptr), 0);
  ProjektInfo* p = Wave("silent", 44100);
  ASSERT_NE(p, nullptr);
  // A record the transport cannot play (neither a wave project nor an
  // arrangement): the preload refuses it.
  const int32_t kind = p->pi_Kind;
  p->pi_Kind = 0;
  EXPECT_EQ(PlayProjektFromStart(p), 0);
  EXPECT_EQ(Playback().playing.load(), 0);
  p->pi_Kind = kind;
}

TEST_F(ProjectHelpersTest, AHiddenVirtualProjectLoadsWithoutAWindow) {
  projectfile::ProjectFileDocument d;
  d.kind = projectfile::ProjectFileKind::kVirtual;
  d.header.SetI32(projectfile::ProjectFileHeader::kTracks, 1);
  d.tracks.resize(1);
  d.tracks[0].trci.SetDefaults();
  const std::string path = Folder() + "hidden.VIP";
  ASSERT_TRUE(projectfile::SaveProjectFile(path, d));
  std::vector<int> shown;
  GetShellHooks().showWindow = [&](ProjektInfo*, int show) {
    shown.push_back(show);
    EXPECT_EQ(RuntimeFlags.load() & kRuntimeLoadingHidden, 0u) << "the load is over";
  };
  ProjektInfo* p = LoadHiddenVirtualProjekt(path);
  ASSERT_NE(p, nullptr);
  loaded_.push_back(p);
  EXPECT_NE(p->pi_Flags2 & kPiFlags2Hidden, 0u);
  EXPECT_EQ(shown, std::vector<int>{0});
  EXPECT_EQ(RuntimeFlags.load() & kRuntimeLoadingHidden, 0u);

  EXPECT_EQ(LoadHiddenVirtualProjekt(Folder() + "missing.VIP"), nullptr);
  EXPECT_EQ(RuntimeFlags.load() & kRuntimeLoadingHidden, 0u);
  EXPECT_EQ(shown.size(), 1u);
}

TEST_F(ProjectHelpersTest, TheRunningMarkerAndTheTimeDisplay) {
  DestructFxRunning.store(1);
  ClearFxRunningMarker(nullptr);
  EXPECT_EQ(DestructFxRunning.load(), 0);
  UpdateTimeDisplay();  // nothing shows the time: nothing happens
  int updates = 0;
  GetEditNotifyHooks().updateTimeDisplay = [&] { ++updates; };
  UpdateTimeDisplay();
  NotifyPositionChanged(nullptr, 100, 3, 0x4);
  EXPECT_EQ(updates, 2);
}

}  // namespace
}  // namespace rx
