// What a new project asks of the user and takes from the settings: room on
// disk, the sample-rate question of an insert, templates and time unit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "effects/chains/chain_core.h"
#include "engine/core/memory.h"
#include "engine/project/objects.h"
#include "engine/project/undo.h"
#include "engine/services/project_engine.h"
#include "engine/tests/project_test_util.h"
#include "engine/project/project_templates.h"

namespace rx {
namespace {

using projecttest::ProjectTest;
using Asked = platform::ScriptedUserBridge::Asked;

// Runs project creation and object insertion against a scripted user. A test queues its button and
// file-dialog answers on the bridge, calls the engine, then filters the recorded questions by kind
// to see what was asked and in which order. Answers have to be queued before the call that asks
// for them. Settings and track templates are shared beyond a single project, so tests set the
// values they depend on themselves.
class CreationTest : public ProjectTest {
 protected:
  // Templates are not owned by a project, so closing projects would leave the one set here visible
  // to later tests.
  void TearDown() override {
    ResetTrackTemplates();
    ProjectTest::TearDown();
  }
  std::vector<Asked> Asks(Asked::Kind kind) {
    std::vector<Asked> out;
    for (const Asked& a : bridge_->bridge.Questions()) {
      if (a.kind == kind) out.push_back(a);
    }
    return out;
  }
  // Asks for 2^52 sample values on disk, so the room check fails in whichever folder is chosen;
  // null means the creation was given up.
  ProjektInfo* HugeDiskWave() {
    NewProjectRequest r;
    r.kind = kProjektWave;
    r.length = int64_t{1} << 52;  // more than any disk holds
    r.flags = kSiDisk;
    r.name = "huge.wav";
    r.folder = Folder();
    return CreateProjekt(&r);
  }
};

TEST_F(CreationTest, TooLittleRoomOffersAnotherPlaceAndChecksItAgain) {
  bridge_->bridge.QueueRequesterAnswer(0);  // another place
  bridge_->bridge.QueueFileDialogAnswer({"/tmp/rx-elsewhere/other.wav"});
  bridge_->bridge.QueueRequesterAnswer(1);  // give up
  EXPECT_EQ(HugeDiskWave(), nullptr);
  const auto reqs = Asks(Asked::kRequester);
  ASSERT_EQ(reqs.size(), 2u);
  EXPECT_NE(reqs[0].text.find("/tmp/"), std::string::npos);
  // The second question has to name the folder picked in the dialog, which shows that the check
  // ran again on the new path and not on the old one.
  EXPECT_NE(reqs[1].text.find("/tmp/rx-elsewhere/"), std::string::npos);
  const auto dialogs = Asks(Asked::kFileDialog);
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].text, "Set name for Wave file...");
  EXPECT_EQ(ListFirst(&SysBase->sb_Projekts), nullptr);
}

TEST_F(CreationTest, CancelOrACancelledDialogCreatesNothing) {
  bridge_->bridge.QueueRequesterAnswer(1);
  EXPECT_EQ(HugeDiskWave(), nullptr);
  EXPECT_TRUE(Asks(Asked::kFileDialog).empty());
  // No file answer is queued for the second attempt, so its dialog comes back cancelled.
  bridge_->bridge.ClearQuestions();
  bridge_->bridge.QueueRequesterAnswer(0);  // another place, then the dialog is cancelled
  EXPECT_EQ(HugeDiskWave(), nullptr);
  EXPECT_EQ(Asks(Asked::kFileDialog).size(), 1u);
  EXPECT_EQ(ListFirst(&SysBase->sb_Projekts), nullptr);
}

TEST_F(CreationTest, SampleRateQuestionOfAnInsert) {
  struct Case {
    int button;  // 0 use the source rate, 1 keep, 2 show the source, 3 cancel
    bool inserted;
    int32_t rate;
    float stretch;
  };
  // Keeping 48000 stretches the object by 44100 / 48000 = 0.91875; taking the source rate moves
  // the project to 44100, so the stretch is 1. The zeros of the first two cases are never
  // compared, as no object exists.
  for (const Case c : {Case{3, false, 48000, 0}, Case{2, false, 48000, 0},
                       Case{1, true, 48000, 0.91875f}, Case{0, true, 44100, 1.0f}}) {
    GetProjectSettings().flags7 = 0;
    ProjektInfo* wave = Wave("rate.rap", 44100);
    wave->pi_RangeInfo.ri_Right = 4410;
    SetActiveProject(wave);
    ProjektInfo* vip = Arrangement("rate.VIP", 1, 48000);
    // Cleared after the setup, so that the first requester found below belongs to the insert.
    bridge_->bridge.ClearQuestions();
    bridge_->bridge.QueueRequesterAnswer(c.button);
    PlayListEntry* o = InsertNewObject(vip, 0, 0, 0, 0, 0, "", 0, nullptr, kFadeDefaults, 1);
    const auto reqs = Asks(Asked::kRequester);
    ASSERT_FALSE(reqs.empty()) << c.button;
    EXPECT_EQ(reqs[0].buttons, 4);
    EXPECT_EQ(o != nullptr, c.inserted) << c.button;
    EXPECT_EQ(vip->pi_Rate, c.rate) << c.button;
    if (o != nullptr) {
      EXPECT_FLOAT_EQ(o->ple_Stretch, c.stretch) << c.button;
    }
    // The active project is dropped before all are closed, so it cannot point at a closed one when
    // the next round reuses the names.
    SetActiveProject(nullptr);
    CloseAllProjekte(0);
  }
  // The do-not-ask bit keeps the question away.
  GetProjectSettings().flags7 = 0x40000;
  ProjektInfo* wave = Wave("rate2.rap", 44100);
  wave->pi_RangeInfo.ri_Right = 4410;
  SetActiveProject(wave);
  ProjektInfo* vip = Arrangement("rate2.VIP", 1, 48000);
  bridge_->bridge.ClearQuestions();
  // No answer is queued: the insert has to succeed without one.
  EXPECT_NE(InsertNewObject(vip, 0, 0, 0, 0, 0, "", 0, nullptr, kFadeDefaults, 1), nullptr);
  EXPECT_TRUE(Asks(Asked::kRequester).empty());
}

TEST_F(CreationTest, TemplatesAndTheDefaultTimeUnit) {
  TrackTemplate t;
  t.values[0] = 0x8000;
  t.values[1] = -0x8000;
  SetTrackTemplate(3, t);
  GetProjectSettings().defaultTimeUnit = 2;
  NewProjectRequest r;
  r.kind = kProjektVirtual;
  r.length = 1000;
  r.channels = 2;
  r.name = "tpl.VIP";
  r.folder = Folder();
  r.templateIndex = 3;
  ProjektInfo* vip = CreateProjekt(&r);
  ASSERT_NE(vip, nullptr);
  EXPECT_EQ(vip->pi_TimeUnit, 2);
  // Template values go to tracks by position: values[0] to the first, values[1] to the second.
  const SampleInfo* first = ListFirstAs<SampleInfo>(&vip->pi_Samples);
  EXPECT_EQ(first->si_MixSettings.pan, 0x8000);
  EXPECT_EQ(ListNextAs(first)->si_MixSettings.pan, -0x8000);
  EXPECT_EQ(first->si_MixSettings.flags, 64u);
  // Template 11 was never set, so it reads as zeros.
  EXPECT_EQ(GetTemplateTrackValue(11, 0), 0);
  EXPECT_EQ(GetTemplateTrackFlags(11, 0), 0u);
}

TEST_F(CreationTest, TrackChainsTravelThroughSnapshotsAndAreReleasedWithTheirTracks) {
  ProjektInfo* vip = Arrangement("chains.VIP", 1);
  SampleInfo* track = ListFirstAs<SampleInfo>(&vip->pi_Samples);
  CAudioEffChain* chain = CreateAudioEffectChain(nullptr);
  ASSERT_NE(chain, nullptr);
  // The count is now 2: one reference passes to the track below, the other keeps the chain
  // readable after the project is closed.
  chain->AddReference();  // the test's own
  TrackMixSettings& m = track->si_MixSettings;
  m.fxChains = static_cast<::CAudioEffect**>(
      MyGlobalAllocMemPtr(sizeof(::CAudioEffect*), mem::kEffectFramework));
  m.fxChains[0] = chain;
  m.fxChainCount = 1;

  ASSERT_NE(CreateUndoProjekt(vip, 1, 0, 0, 0), nullptr);
  const SampleInfo* st = ListFirstAs<SampleInfo>(&GetUndoSnapshotAt(vip, 0)->pi_Samples);
  ASSERT_EQ(st->si_MixSettings.fxChainCount, 1);
  ASSERT_NE(st->si_MixSettings.fxChains[0], nullptr);
  // Undo needs this second snapshot of the present state to step back from to the first.
  ASSERT_NE(CreateUndoProjekt(vip, 2, 0, 0, 0), nullptr);
  UndoProjektStep(vip, 0);
  // Fetched again because undo may replace the track records; the older pointer and m must not be
  // used from here on.
  track = ListFirstAs<SampleInfo>(&vip->pi_Samples);
  ASSERT_EQ(track->si_MixSettings.fxChainCount, 1);
  EXPECT_NE(track->si_MixSettings.fxChains[0], nullptr);
  RedoProjektStep(vip);
  CloseProjekt(vip, 1);
  // Closing has to give back the references of the live track and of the snapshots, leaving 1.
  EXPECT_EQ(chain->GetRefCount(), 1);
  chain->Release();
}

}  // namespace
}  // namespace rx
