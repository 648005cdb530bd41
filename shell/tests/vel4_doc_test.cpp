// A project window's document: the header of a hard-disk project follows
// each destructive edit on disk, closing asks, stops, hides or closes as the
// project's state demands, the saves refuse or commit whole, and the menu
// rules stay out of the way while the settings switch them off.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/edit/wave_edits.h"
#include "engine/storage/progress.h"
#include "engine/playback/play_project.h"
#include "engine/projectfile/project_binding.h"
#include "engine/projectfile/project_records.h"
#include "engine/services/project_engine.h"
#include "engine/tests/edit_test_util.h"
#include "platform/base/files.h"
#include "platform/ui/menu/cmdui.h"
#include "shell/document/vel4_doc.h"
#include "shell/services/project_shell.h"
#include "shell/services/settings_flags.h"

namespace rx {
namespace {

class Vel4DocTest : public edittest::EditTest {
 protected:
  void SetUp() override {
    EditTest::SetUp();
    savedQuick_ = GetShellHooks().quickSaveHdProjekt;
    savedShow_ = GetShellHooks().showWindow;
    InstallDocumentSaves();
    GetShellHooks().showWindow = [this](ProjektInfo* p, int show) { shown_.push_back({p, show}); };
  }
  void TearDown() override {
    SetPlayingFlag(0);
    SetPlaybackProject(nullptr);
    GetShellHooks().quickSaveHdProjekt = savedQuick_;
    GetShellHooks().showWindow = savedShow_;
    EditTest::TearDown();
  }
  static int64_t LengthOnDisk(const ProjektInfo* p) {
    const projectfile::ProjectReadResult res = projectfile::LoadProjectFile(projectfile::ProjektFilePath(p));
    EXPECT_TRUE(res.ok) << res.error;
    return res.ok ? res.doc.waveHeader.I64(projectfile::WaveProjectHeader::kLength) : -1;
  }
  std::vector<std::string> Asked() {
    std::vector<std::string> out;
    for (const auto& q : bridge_->bridge.Questions()) {
      if (q.kind == platform::ScriptedUserBridge::Asked::kRequester) out.push_back(q.text);
    }
    return out;
  }
  std::function<int(ProjektInfo*)> savedQuick_;
  std::function<void(ProjektInfo*, int)> savedShow_;
  std::vector<std::pair<ProjektInfo*, int>> shown_;
};

// The edit reaches the program's handler through QuickSaveHDProjekt, as a
// user's Delete does: the header on disk then gives the new length, and
// the project counts as saved.
TEST_F(Vel4DocTest, ADestructiveEditRewritesTheHeaderOnDisk) {
  ProjektInfo* p = Ramp("cut.wav", 30000, true);
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(SaveProjekt(p, 0, 0, 0), 1);
  ASSERT_EQ(LengthOnDisk(p), 30000);
  p->pi_RangeInfo.ri_Left = 1000;
  p->pi_RangeInfo.ri_Right = 4000;
  ASSERT_EQ(DeleteRange(p, 0, 0), 1);
  EXPECT_EQ(p->pi_Length, 27000);
  EXPECT_EQ(LengthOnDisk(p), 27000);
  EXPECT_EQ(p->pi_ChangeCount, 0);
  ASSERT_EQ(InsertSilence(p, 0, 500), 1);
  EXPECT_EQ(LengthOnDisk(p), 27500);
}

// Only a hard-disk project is saved by the quick save; a RAM project it did
// not write is not reported as saved and keeps its changes counted.
TEST_F(Vel4DocTest, QuickSaveAnswersWhatItWrote) {
  ProjektInfo* ram = Ramp("ram", 1000, false);
  ProjektInfo* arr = Arrangement("arr", 2);
  ram->pi_ChangeCount = 2;
  EXPECT_EQ(QuickSaveHDProjekt(ram), 0);
  EXPECT_EQ(ram->pi_ChangeCount, 2);
  EXPECT_EQ(QuickSaveHDProjekt(arr), 0);
  EXPECT_EQ(QuickSaveHDProjekt(nullptr), 0);
  ProjektInfo* disk = Ramp("disk.wav", 1000, true);
  disk->pi_ChangeCount = 3;
  EXPECT_EQ(QuickSaveHDProjekt(disk), 1);
  EXPECT_EQ(disk->pi_ChangeCount, 0);
}

TEST_F(Vel4DocTest, CloseWhilePlayingStopsAndStays) {
  ProjektInfo* p = Ramp("playing", 1000);
  SetPlaybackProject(p);
  SetPlayingFlag(1);
  ASSERT_TRUE(IsPlaybackRunning());
  EXPECT_EQ(CanCloseProjektWindow(p), 0);
  EXPECT_FALSE(IsPlaybackRunning());
  EXPECT_TRUE(Asked().empty());
}

TEST_F(Vel4DocTest, CloseOfAWaveAnArrangementUsesHidesIt) {
  ProjektInfo* wave = Ramp("used", 1000);
  ProjektInfo* arr = Arrangement("arr", 1);
  ASSERT_NE(arr, nullptr);
  LockSample(GetProjektSample(wave, 0));  // an object of the arrangement plays from it
  wave->pi_ChangeCount = 1;
  EXPECT_EQ(CanCloseProjektWindow(wave), 0);
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_EQ(shown_[0].first, wave);
  EXPECT_EQ(shown_[0].second, 0);
  EXPECT_TRUE(Asked().empty());
  UnLockSample(GetProjektSample(wave, 0));
}

// The three buttons of a changed arrangement; "Cancel" keeps it, "Do not
// save" lets it close, "Save project" on a never-saved one goes to Save As,
// whose cancel keeps it. Asked also while a cancelled operation has the
// continue flag cleared.
TEST_F(Vel4DocTest, CloseOfAChangedArrangementAsksWithThreeButtons) {
  struct Case {
    const char* name;
    int button;  // index: 0 save, 1 cancel, 2 do not save
    int closes;
  };
  for (const Case& c : {Case{"cancel", 1, 0}, Case{"do not save", 2, 1}, Case{"save, Save As cancelled", 0, 0}}) {
    SCOPED_TRACE(c.name);
    bridge_->bridge.ClearQuestions();
    ProjektInfo* arr = Arrangement("song", 2);
    arr->pi_ChangeCount = 1;
    bridge_->bridge.QueueRequesterAnswer(c.button);
    EXPECT_EQ(CanCloseProjektWindow(arr), c.closes);
    const std::vector<std::string> asked = Asked();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].find("was changed and not saved!"), std::string::npos) << asked[0];
    CloseProjekt(arr, 0);
  }
}

TEST_F(Vel4DocTest, ScratchProjectsCloseWithoutAQuestion) {
  for (const char* name : {"Clip", "Undo", "virtclip", "PREVIEW"}) {
    SCOPED_TRACE(name);
    ProjektInfo* p = Ramp(name, 100);
    p->pi_ChangeCount = 4;
    EXPECT_EQ(CanCloseProjektWindow(p), 1);
    CloseProjekt(p, 0);
  }
  // A changed hard-disk project saves its header instead of asking.
  ProjektInfo* disk = Ramp("disk.wav", 100, true);
  disk->pi_ChangeCount = 4;
  EXPECT_EQ(CanCloseProjektWindow(disk), 1);
  EXPECT_TRUE(Asked().empty());
}

// Save As onto an existing file that is declined changes nothing; one that
// cannot be written leaves the project its old name and file.
TEST_F(Vel4DocTest, SaveAsCommitsOnlyAWrittenFile) {
  ProjektInfo* arr = Arrangement("first", 2);
  ASSERT_EQ(SaveProjekt(arr, 0, 0, 0), 1);
  const std::string existing = Folder() + "second.VIP";
  ASSERT_EQ(platform::WriteFileAtomically(existing, "keep"), platform::FileResult::kOk);
  bridge_->bridge.QueueFileDialogAnswer({existing});
  bridge_->bridge.QueueRequesterAnswer(1);  // "Cancel" to the overwrite question
  EXPECT_EQ(SaveProjektAs(arr, 0, nullptr, nullptr, 0, 0), 0);
  EXPECT_STREQ(arr->pi_Name, "first");
  std::string bytes;
  ASSERT_TRUE(platform::ReadWholeFile(existing, bytes));
  EXPECT_EQ(bytes, "keep");

  const std::string unwritable = Folder() + "no such folder/third.VIP";
  bridge_->bridge.QueueFileDialogAnswer({unwritable});
  arr->pi_ChangeCount = 1;
  EXPECT_EQ(SaveProjektAs(arr, 0, nullptr, nullptr, 0, 0), 0);
  EXPECT_STREQ(arr->pi_Name, "first");
  EXPECT_EQ(std::string(arr->pi_Folder), Folder());
  EXPECT_EQ(arr->pi_ChangeCount, 1);

  bridge_->bridge.QueueFileDialogAnswer({Folder() + "fourth.VIP"});
  EXPECT_EQ(SaveProjektAs(arr, 0, nullptr, nullptr, 0, 0), 1);
  EXPECT_STREQ(arr->pi_Name, "fourth.VIP");
  EXPECT_EQ(arr->pi_ChangeCount, 0);
  ASSERT_TRUE(platform::ReadWholeFile(Folder() + "fourth.VIP", bytes));
  EXPECT_EQ(projectfile::ProbeProjectFileKind(bytes), projectfile::ProjectFileKind::kVirtual);
  projectfile::ReleaseProjektFileState(arr);
}

// The request travels with the new-project command: a second command sent
// while the first runs gets its own request, and after both the pending
// pointer is as it was, so no later window takes a finished request.
TEST_F(Vel4DocTest, TheNewProjectRequestTravelsWithItsCommand) {
  const auto saved = GetShellHooks().newProjectWindow;
  std::vector<std::string> seen;
  NewProjectRequest inner;
  inner.kind = kProjektWave;
  inner.length = 10;
  inner.rate = 44100;
  inner.bits = 16;
  inner.flags = kSiRam | kSiMono;
  inner.channels = 1;
  inner.name = "inner";
  inner.folder = Folder();
  NewProjectRequest outer = inner;
  outer.name = "outer";
  GetShellHooks().newProjectWindow = [&](NewProjectRequest* r) -> ProjektInfo* {
    seen.push_back(r->name + (GlobalNewProjekt == r ? "" : " (pending differs)"));
    if (r == &outer) (void)SendNewProjectCommand(&inner);
    seen.push_back(std::string("after ") + (GlobalNewProjekt == r ? "own" : "other"));
    return CreateProjekt(r);
  };
  ProjektInfo* made = SendNewProjectCommand(&outer);
  GetShellHooks().newProjectWindow = saved;
  ASSERT_NE(made, nullptr);
  EXPECT_STREQ(made->pi_Name, "outer");
  EXPECT_EQ(GlobalNewProjektResult, made);
  EXPECT_EQ(GlobalNewProjekt, nullptr);
  EXPECT_EQ(seen, (std::vector<std::string>{"outer", "inner", "after own", "after own"}));
  GlobalNewProjektResult = nullptr;
}

// The checks before an edit: each refusal tells the user why, except an
// arrangement refused where only wave projects may be changed silently.
TEST_F(Vel4DocTest, ChecksRefuseReadOnlyProjectsAndWrongKinds) {
  ProjektInfo* wave = Ramp("w", 100);
  ProjektInfo* locked = Ramp("locked", 100);
  locked->pi_Flags |= kPiReadOnlyData;
  ProjektInfo* arr = Arrangement("a", 1);
  struct Case {
    const char* name;
    std::function<int()> check;
    int result;
    const char* message;  // the start of the text shown, or null
  };
  const Case cases[] = {
      {"wave, wave check", [&] { return CheckWaveProjektWritable(wave, 0); }, 1, nullptr},
      {"read-only wave", [&] { return CheckWaveProjektWritable(locked, 0); }, 0, "This is a Read-Only project!"},
      {"arrangement, wave check", [&] { return CheckWaveProjektWritable(arr, 0); }, 0,
       "This operation is only possible with Wave projects!"},
      {"read-only wave, project check", [&] { return CheckProjektWritable(locked, 1, 0); }, 0,
       "This is a Read-Only project!"},
      {"arrangement refused silently", [&] { return CheckProjektWritable(arr, 1, 1); }, 0, nullptr},
      {"arrangement", [&] { return CheckProjektWritable(arr, 1, 0); }, 1, nullptr},
      {"no project", [&] { return CheckProjektWritable(nullptr, 1, 0); }, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bridge_->bridge.ClearQuestions();
    EXPECT_EQ(c.check(), c.result);
    const std::vector<std::string> shown = Messages();
    if (c.message == nullptr) {
      EXPECT_TRUE(shown.empty());
    } else {
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_EQ(shown[0].rfind(c.message, 0), 0u) << shown[0];
    }
  }
}

class SpyCmdUI : public CCmdUI {
 public:
  void Enable(BOOL on) override { calls.push_back(on); }
  std::vector<BOOL> calls;
};

// With "Flags" bit 0x80 clear no rule touches an item, whatever the
// project; with it set they decide.
TEST_F(Vel4DocTest, EnablingRulesFollowTheFlagsBit) {
  ProjektInfo* empty = Arrangement("empty", 1);
  const uint32_t saved = GetSettingsFlags(1);
  for (bool active : {false, true}) {
    SCOPED_TRACE(active ? "rules on" : "rules off");
    SetSettingsFlags(1, active ? (saved | kFlagsEnablingRules) : (saved & ~kFlagsEnablingRules));
    SpyCmdUI ui;
    EnableIfWaveProjektEditable(empty, &ui, 0);
    EnableIfWaveProjektHasContent(nullptr, &ui, 0);
    EnableIfObjectsSelected(empty, &ui);
    EnableIfVirtualRangeMarked(empty, &ui);
    EnableIfVirtualProjekt(nullptr, &ui, 0);
    EnableIfNotWriteProtected(empty, &ui);
    if (!active) {
      EXPECT_TRUE(ui.calls.empty());
    } else {
      EXPECT_EQ(ui.calls, (std::vector<BOOL>{FALSE, FALSE, FALSE, FALSE, FALSE, TRUE}));
    }
  }
  SetSettingsFlags(1, saved);
}

}  // namespace
}  // namespace rx
