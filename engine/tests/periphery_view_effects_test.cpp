// The effect section's chain of a wave view written into the view's
// material: what the range sounds like through the chain, kept with one
// undo step, and the chain's effects off afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "effects/chains/chain_core.h"
#include "effects/framework/effect_factory.h"
#include "effects/services/project_chains.h"
#include "effects/tests/test_effects.h"
#include "engine/import/loader.h"
#include "engine/periphery/view_effects.h"
#include "engine/periphery/waveview.h"
#include "engine/project/projects.h"
#include "engine/project/undo.h"
#include "engine/project/objects.h"
#include "engine/storage/pagecache.h"
#include "engine/tests/import_test_util.h"
#include "engine/tests/project_test_util.h"
#include "platform/base/files.h"

namespace rx::periphery {
namespace {

using importtest::BuildWav;
using importtest::Put16;
using importtest::WavSpec;
using importtest::WriteBytes;

constexpr int kFrames = 40000;
constexpr int16_t kLeft = 8000, kRight = -6000;

class ViewEffectsTest : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    GetProjectSettings().undoVirtual = true;
    root_ = platform::TempFolder() + "/view_fx_" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
    platform::CreateFolderTree(root_);
    WavSpec s;
    s.channels = 2;
    for (int i = 0; i < kFrames; ++i) {
      Put16(s.data, static_cast<uint16_t>(kLeft));
      Put16(s.data, static_cast<uint16_t>(kRight));
    }
    std::string path = root_ + "Take.wav";
    WriteBytes(path, BuildWav(s));
    wave_ = LoadHDProjekt(path, nullptr, 2, false, nullptr, nullptr, "", false, 0, 0);
    ASSERT_NE(wave_, nullptr);
    view_ = BuildVipFromWaveProjekt(wave_, false);
    ASSERT_NE(view_, nullptr);
    CAudioEffect** holder = effects::GetMasterFxChain(view_, true);
    ASSERT_NE(holder, nullptr);
    ASSERT_TRUE(effects::EnsureMasterAudioFXChain(view_));
    // A halving member of the compressor family stands for the section's
    // dynamics strip: its sound is known to the sample.
    gain_ = new GainEffect(0.5f);
    ASSERT_GE(static_cast<CAudioEffChain*>(*holder)->AppendEffect(gain_), 0);
    CreateUndoProjekt(view_, 0, 0, 0, 0);
  }

  // The view's sound at a frame: the object over it, read in its source.
  int16_t Heard(int64_t frame, int channel) {
    SampleInfo* track = GetTrack(view_, 0);
    for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&track->si_Objects); o != nullptr; o = ListNextAs(o)) {
      if (frame < o->ple_StartZeit || frame >= o->ple_EndZeit || o->ple_PI == nullptr) continue;
      const int64_t at = o->ple_SourceInSamples + (frame - o->ple_StartZeit);
      SampleInfo* s = ListFirstAs<SampleInfo>(&o->ple_PI->pi_Samples);
      int16_t v = 0;
      if (s->si_Channels == 2) {
        EXPECT_EQ(ReadPositionZeroFilled(s, &v, 2, (2 * at + channel) * 2), 1);
      } else {
        if (channel == 1) s = ListNextAs(s);
        EXPECT_EQ(ReadPositionZeroFilled(s, &v, 2, at * 2), 1);
      }
      return v;
    }
    ADD_FAILURE() << "no object over frame " << frame;
    return 0;
  }

  std::string root_;
  ProjektInfo* wave_ = nullptr;
  ProjektInfo* view_ = nullptr;
  GainEffect* gain_ = nullptr;
};

TEST_F(ViewEffectsTest, TheMarkedRangeKeepsWhatTheChainPlaysAndUndoGivesItBack) {
  struct Case {
    int64_t left, right;  // the marked range (equal: none)
    int64_t inside, outside;
  };
  for (const Case c : {Case{10000, 30000, 20000, 35000}, Case{0, 0, 39990, -1}}) {
    SCOPED_TRACE(testing::Message() << "range " << c.left << ".." << c.right);
    gain_->SetSwitchFlags(0, true);
    view_->pi_RangeInfo.ri_Left = c.left;
    view_->pi_RangeInfo.ri_Right = c.right;
    // One step more; a step undone before is no longer there to redo.
    const int steps = view_->pi_UndoCount - view_->pi_UndoPosition;
    ASSERT_EQ(ApplyMasterEffectsToView(view_), 1);
    EXPECT_EQ(view_->pi_UndoCount, steps + 1);
    EXPECT_EQ(view_->pi_UndoPosition, 0);
    EXPECT_EQ(Heard(c.inside, 0), kLeft / 2);
    EXPECT_EQ(Heard(c.inside, 1), kRight / 2);
    if (c.outside >= 0) {
      EXPECT_EQ(Heard(c.outside, 0), kLeft);
    }
    // Kept once, heard once.
    EXPECT_FALSE(gain_->IsOn());
    EXPECT_EQ(view_->pi_RangeInfo.ri_Left, c.left);
    const int position = view_->pi_UndoPosition;
    (void)UndoProjektStep(view_, 1);
    ASSERT_EQ(view_->pi_UndoPosition, position + 1);
    EXPECT_EQ(Heard(c.inside, 0), kLeft);
    EXPECT_EQ(Heard(c.inside, 1), kRight);
  }
}

TEST_F(ViewEffectsTest, NothingSwitchedOnAppliesNothing) {
  gain_->SetSwitchFlags(0x2, true);
  const int steps = view_->pi_UndoCount;
  EXPECT_EQ(ApplyMasterEffectsToView(view_), 0);
  EXPECT_EQ(view_->pi_UndoCount, steps);
  EXPECT_EQ(Heard(20000, 0), kLeft);
  EXPECT_EQ(ApplyMasterEffectsToView(wave_), 0);  // a wave project has no section chain of its own
}

// The play's blocks are 16-bit stereo: a mono file is told so and keeps
// its sound and its history.
TEST_F(ViewEffectsTest, AMonoFileIsRefusedWithAMessage) {
  WavSpec s;
  for (int i = 0; i < 1000; ++i) Put16(s.data, static_cast<uint16_t>(kLeft));
  std::string path = root_ + "Mono.wav";
  WriteBytes(path, BuildWav(s));
  ProjektInfo* wave = LoadHDProjekt(path, nullptr, 2, false, nullptr, nullptr, "", false, 0, 0);
  ASSERT_NE(wave, nullptr);
  ProjektInfo* view = BuildVipFromWaveProjekt(wave, false);
  ASSERT_NE(view, nullptr);
  ASSERT_NE(effects::GetMasterFxChain(view, true), nullptr);
  ASSERT_TRUE(effects::EnsureMasterAudioFXChain(view));
  CAudioEffect* gain = new GainEffect(0.5f);
  ASSERT_GE(static_cast<CAudioEffChain*>(*effects::GetMasterFxChain(view, false))->AppendEffect(gain), 0);
  const int steps = view->pi_UndoCount;
  EXPECT_EQ(ApplyMasterEffectsToView(view), 0);
  ASSERT_FALSE(Messages().empty());
  EXPECT_EQ(Messages().back(), kApplyNeeds16BitStereoText);
  EXPECT_EQ(view->pi_UndoCount, steps);
  EXPECT_TRUE(gain->IsOn());
}

}  // namespace
}  // namespace rx::periphery
