// The console's strips taken down and built again while the arrangement
// plays: the track edits that bracket themselves with the strips, and the
// strips rebuilt on their own, all while another thread refills the
// playing unit under the refill lock. Every buffer keeps the mix, the
// strips stand for the tracks after each edit, and the links of the tracks
// that stay are kept.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "engine/edit/arr_clip.h"
#include "engine/edit/arr_tracks.h"
#include "engine/project/objects.h"
#include "engine/mixing/track_mix.h"
#include "engine/project/project_io.h"
#include "engine/tests/bus_play_test_util.h"
#include "io/mixer/project_mixer.h"
#include "io/sctrl/mixer_layout.h"
#include "io/sctrl/sctrl_control.h"

namespace rx {
namespace {

constexpr float kBothLevels = 3 / 512.0f;  // QuietThroughBusSix with its bus heard
constexpr int kRounds = 20;

class MixerPlayThreads : public projecttest::BusPlayTest {
 protected:
  void SetUp() override {
    BusPlayTest::SetUp();
    ResetMixerLayout();
  }
  void TearDown() override {
    for (ProjektInfo* p : made_) DestroyProjectMixer(p);
    BusPlayTest::TearDown();
    ResetMixerLayout();
  }
  std::unique_ptr<projecttest::RefillThread> MixFromStart(AudioOutUnit& u, float level) {
    return projecttest::MixFromStartAtLevel(u, Device(), level, &wrong_);
  }
  static void ExpectStripsAreTheTracks(ProjectMixer* m, const char* when) {
    EXPECT_TRUE(MixerStripsMatchTracks(m)) << when;
    EXPECT_EQ(m->window.sw_strip_count, int(m->strips.size())) << when;
  }
  std::vector<ProjektInfo*> made_;
  std::atomic<int> wrong_{0};
};

TEST_F(MixerPlayThreads, StripsTakenDownAndBuiltWhilePlayingKeepTheMixAndTheLinks) {
  ProjektInfo* a = QuietThroughBusSix();
  ProjektInfo* silent = Level(0, 1000);
  silent->pi_RangeInfo.ri_Left = 0;
  silent->pi_RangeInfo.ri_Right = 1000;
  SetActiveProject(silent);
  made_.push_back(a);
  ProjectMixer* m = CreateProjectMixer(a);
  ASSERT_NE(m, nullptr);
  ExpectStripsAreTheTracks(m, "made");
  // Tracks 2 and 3 grouped: their faders share a link the rebuilds keep.
  for (int t : {2, 3}) SctrlFindControl(&m->window, 200, t, 0)->sc_link = 73000;
  AudioOutUnit& u = Play(a, 256, 0);
  auto mixer = MixFromStart(u, kBothLevels);
  for (int round = 0; round < kRounds; ++round) {
    SampleInfo* track = nullptr;
    // A track in front of the first (every strip moves one place on),
    // caught up by the console's refresh, then taken away again by an edit
    // that brackets itself with the strips.
    ASSERT_NE(InsertNewObjectAddTracks(a, 0, 0, 0, 0, 0, "", 0, 0, &track), nullptr);
    (void)RefreshMixerFaders(a);
    ExpectStripsAreTheTracks(m, "inserted");
    EXPECT_EQ(SctrlFindControl(&m->window, 200, 3, 0)->sc_link, 73000) << "grouped track 2, now 3";
    mixer->AwaitBuffer();
    a->pi_RangeInfo.ri_StartChannel = 0;
    a->pi_RangeInfo.ri_EndChannel = 0;
    ASSERT_EQ(DeleteVipRange(a, 1, 0, 0), 1);
    ExpectStripsAreTheTracks(m, "deleted");
    mixer->AwaitBuffer();
    // The strips on their own, as a skin change or a reload does it.
    RemoveProjektMixer(a);
    EXPECT_TRUE(m->strips.empty());
    mixer->AwaitBuffer();
    InitProjektMixer(a);
    ExpectStripsAreTheTracks(m, "rebuilt");
    mixer->AwaitBuffer();
  }
  mixer->Stop();
  EXPECT_EQ(mixer->Failures(), 0);
  EXPECT_GT(mixer->Buffers(), 4 * kRounds);
  EXPECT_EQ(wrong_.load(), 0);
  for (int t : {2, 3}) EXPECT_EQ(SctrlFindControl(&m->window, 200, t, 0)->sc_link, 73000) << t;
  for (int t : {0, 1, 4}) EXPECT_EQ(SctrlFindControl(&m->window, 200, t, 0)->sc_link, 0) << t;
}

}  // namespace
}  // namespace rx
