// A project window's document: the header of a hard-disk project follows
// each destructive edit on disk, closing asks, stops, hides or closes as the
// project's state demands, the saves refuse or commit whole, and the menu
// rules stay out of the way while the settings switch them off.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <sys/wait.h>
#include <signal.h>

#include "effectui/rack/effect_rack.h"
#include "effects/resample/effect_samples.h"
#include "engine/project/projects.h"
#include "engine/edit/hd_save_as.h"
#include "engine/edit/wave_edits.h"
#include "engine/import/loader.h"
#include "engine/periphery/waveview.h"
#include "engine/core/pools.h"
#include "engine/services/import_wavemarkers.h"
#include "engine/project/tempprojects.h"
#include "engine/recording/record_units.h"
#include "engine/tests/edit_object_util.h"
#include "engine/storage/samplefile.h"
#include "platform/base/writefault.h"
#include "engine/periphery/periph_cmsync.h"
#include "engine/core/runtime.h"
#include "engine/storage/progress.h"
#include "engine/playback/play_project.h"
#include "engine/projectfile/project_binding.h"
#include "engine/projectfile/project_records.h"
#include "engine/services/project_engine.h"
#include "engine/tests/edit_test_util.h"
#include "platform/base/files.h"
#include "platform/ui/menu/cmdui.h"
#include "shell/document/vel4_doc.h"
#include "engine/project/project_shell.h"
#include "engine/services/settings_flags.h"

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
  // The extension as typed when it is the kind's in another case; a
  // missing or other one becomes the kind's.
  struct Typed {
    const char* typed;
    const char* written;
  };
  for (const Typed t : {Typed{"m8.vip", "m8.vip"}, Typed{"m9.Vip", "m9.Vip"}, Typed{"m10", "m10.VIP"},
                        Typed{"m11.wav", "m11.VIP"}}) {
    SCOPED_TRACE(t.typed);
    bridge_->bridge.QueueFileDialogAnswer({Folder() + t.typed});
    EXPECT_EQ(SaveProjektAs(arr, 0, nullptr, nullptr, 0, 0), 1);
    EXPECT_STREQ(arr->pi_Name, t.written);
    EXPECT_TRUE(std::filesystem::exists(Folder() + t.written));
  }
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


// The rules of processing, of an object's channels and of paste, over the
// kinds of project a user has open; each row is one project.
TEST_F(Vel4DocTest, ProcessingObjectAndClipRulesFollowTheProject) {
  const uint32_t saved = GetSettingsFlags(1);
  SetSettingsFlags(1, saved | kFlagsEnablingRules);
  ProjektInfo* mono = Ramp("mono", 1000);
  ProjektInfo* stereo = Ramp("stereo", 1000, false, true);
  ProjektInfo* mode8 = Ramp("mode8", 1000);
  mode8->pi_FileFlags |= 0x8;
  ProjektInfo* locked = Ramp("locked.wav", 1000, true, true);
  locked->pi_Flags |= kPiReadOnlyData;
  ProjektInfo* liftable = Ramp("liftable.wav", 1000, true, true);
  liftable->pi_Flags |= kPiReadOnlyData;
  liftable->pi_StateFlags |= kPiStateMayBeWritable;
  ProjektInfo* empty = Wave("empty", 0);
  ProjektInfo* arrMono = Arrangement("arr-mono", 1, 44100, 1000);
  ASSERT_NE(edittest::PlaceObject(arrMono, mono, 0, 0, 0, 500), nullptr);
  ProjektInfo* arrStereo = Arrangement("arr-stereo", 1, 44100, 1000);
  ASSERT_NE(edittest::PlaceObject(arrStereo, stereo, 0, 0, 0, 500), nullptr);
  ProjektInfo* arrUnselected = Arrangement("arr-none", 1, 44100, 1000);
  ASSERT_NE(edittest::PlaceObject(arrUnselected, stereo, 0, 0, 0, 500, false), nullptr);
  ProjektInfo* edit = Arrangement("edit.wav", 1, 44100, 1000);
  edit->pi_Flags |= kPiWaveView;
  edit->pi_LinkedWaveProjekt = stereo;
  struct Case {
    const char* name;
    ProjektInfo* project;
    BOOL processable, objectProcessable;
  };
  const Case cases[] = {
      {"mono wave", mono, TRUE, FALSE},
      {"stereo wave", stereo, TRUE, TRUE},
      {"wave of mode 8", mode8, FALSE, FALSE},
      {"write-protected disk wave", locked, FALSE, FALSE},
      {"read-only mark the user may lift", liftable, TRUE, FALSE},
      {"empty wave", empty, FALSE, FALSE},
      {"arrangement, object of a mono source", arrMono, TRUE, FALSE},
      {"arrangement, object of a stereo source", arrStereo, TRUE, TRUE},
      {"arrangement, nothing selected", arrUnselected, FALSE, FALSE},
      {"edit of a stereo wave file", edit, TRUE, TRUE},
      {"no project", nullptr, FALSE, FALSE},
  };
  for (bool recording : {false, true}) {
    SetRecordingRunning(recording);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (recording ? ", recording" : ""));
      SpyCmdUI ui;
      EnableIfProcessable(c.project, &ui);
      EnableIfObjectProcessable(c.project, &ui);
      EXPECT_EQ(ui.calls, (std::vector<BOOL>{recording ? FALSE : c.processable,
                                              recording ? FALSE : c.objectProcessable}));
    }
  }
  SetRecordingRunning(false);

  // Paste needs a clip of the project's kind with content; the clip itself
  // and a read-only project take none.
  SpyCmdUI before;
  EnableIfClipUsable(mono, &before);
  ProjektInfo* clip = CreateClipProjekt(mono, 200, 1);
  ASSERT_NE(clip, nullptr);
  ASSERT_EQ(GetClipProjekt(kProjektWave), clip);
  SpyCmdUI after;
  EnableIfClipUsable(mono, &after);
  EnableIfClipUsable(clip, &after);
  EnableIfClipUsable(locked, &after);
  EnableIfClipUsable(arrMono, &after);
  EXPECT_EQ(before.calls, (std::vector<BOOL>{FALSE}));
  EXPECT_EQ(after.calls, (std::vector<BOOL>{TRUE, FALSE, FALSE, FALSE}));

  // The edit of a wave file counts as a wave project where the option says so.
  SpyCmdUI options;
  EnableIfWaveProjektEditable(edit, &options, 0);
  EnableIfWaveProjektEditable(edit, &options, 1);
  EnableIfVirtualProjekt(edit, &options, 0);
  EnableIfVirtualProjekt(edit, &options, 1);
  EnableIfObjectsSelected(edit, &options);
  EXPECT_EQ(options.calls, (std::vector<BOOL>{FALSE, TRUE, TRUE, FALSE, FALSE}));
  EXPECT_EQ(CheckWaveProjektWritable(edit, 1), 1);
  EXPECT_EQ(CheckWaveProjektWritable(liftable, 0), 1);
  EXPECT_EQ(CountProcessableSelectedObjects(arrMono), 0);
  EXPECT_EQ(CountProcessableSelectedObjects(arrStereo), 1);
  edit->pi_LinkedWaveProjekt = nullptr;
  SetSettingsFlags(1, saved);
}

// The 16-bit values of a wave file's data chunk.
std::vector<int16_t> WaveFileValues(const std::string& path) {
  std::string bytes;
  if (!platform::ReadWholeFile(path, bytes)) return {};
  const size_t data = bytes.find("data");
  if (data == std::string::npos || data + 8 > bytes.size()) return {};
  uint32_t size = 0;
  std::memcpy(&size, bytes.data() + data + 4, 4);
  std::vector<int16_t> v(std::min<size_t>(size, bytes.size() - data - 8) / 2);
  std::memcpy(v.data(), bytes.data() + data + 8, v.size() * 2);
  return v;
}

std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(folder)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

// Save As of a hard-disk project writes its sample file with the edits still
// in the cache and a header naming it; a disk that fills at any write of the
// way leaves the project on its old files and no new file behind.
TEST_F(Vel4DocTest, SaveAsOfAHardDiskProjectWritesAllOfItOrNothing) {
  ProjektInfo* p = Ramp("take.wav", 30000, true);
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(SaveProjekt(p, 0, 0, 0), 1);
  Poke(p, 5, 1234);  // in the page cache only
  const std::string oldSample = GetProjektSample(p, 0)->si_Extension->sfi_Name;
  const std::string oldName = p->pi_Name;
  const std::vector<std::string> before = FilesIn(Folder());
  // The disk fills at the first write, then at the second, and so on, until
  // the save gets through whole.
  int passing = 0;
  for (;; ++passing) {
    SCOPED_TRACE(passing);
    ASSERT_LT(passing, 200);
    bridge_->bridge.QueueFileDialogAnswer({Folder() + "copy.wav"});
    int saved = 0;
    {
      platform::ScopedWriteFault full(passing);
      saved = SaveProjektAs(p, 0, nullptr, nullptr, 0, 0);
    }
    if (saved) break;
    EXPECT_EQ(p->pi_Name, oldName);
    EXPECT_EQ(GetProjektSample(p, 0)->si_Extension->sfi_Name, oldSample);
    EXPECT_EQ(FilesIn(Folder()), before);
  }
  EXPECT_GE(passing, 2);  // the sample file and the header both write
  EXPECT_STREQ(p->pi_Name, "copy.HDP");
  const std::string sample = Folder() + "copy.wav";
  EXPECT_EQ(GetProjektSample(p, 0)->si_Extension->sfi_Name, sample);
  std::vector<int16_t> expected(30000);
  for (size_t i = 0; i < expected.size(); ++i) expected[i] = static_cast<int16_t>(i * 7 + 1);
  expected[5] = 1234;
  EXPECT_EQ(WaveFileValues(sample), expected);
  const projectfile::ProjectReadResult header = projectfile::LoadProjectFile(Folder() + "copy.HDP");
  ASSERT_TRUE(header.ok) << header.error;
  EXPECT_EQ(header.doc.waveHeader.Text(projectfile::WaveProjectHeader::kSampleFile, 260), sample);
  EXPECT_EQ(header.doc.waveHeader.I64(projectfile::WaveProjectHeader::kLength), 30000);
  // The project now edits its new file; the old one keeps what it held.
  Poke(p, 6, 999);
  WriteAllPagesForProjekt(p);
  EXPECT_EQ(WaveFileValues(sample)[6], 999);
  EXPECT_EQ(WaveFileValues(oldSample)[6], static_cast<int16_t>(6 * 7 + 1));
}

// Save As to the name of the project's own sample file (a project "other"
// on the sample "own.wav", saved as "own"): the sample file goes over
// itself, and when the header then cannot take its name (a folder stands
// there), the project keeps its sample file and its data.
TEST_F(Vel4DocTest, AFailedSaveAsOverItsOwnSampleKeepsTheSampleFile) {
  ProjektInfo* p = Ramp("own.wav", 3000, true);
  ASSERT_NE(p, nullptr);
  const std::string sample = GetProjektSample(p, 0)->si_Extension->sfi_Name;
  ASSERT_EQ(sample, Folder() + "own.wav");
  std::snprintf(p->pi_Name, sizeof p->pi_Name, "%s", "other.HDP");
  ASSERT_EQ(SaveProjekt(p, 0, 0, 0), 1);
  std::filesystem::remove(Folder() + "own.HDP");
  std::filesystem::create_directories(Folder() + "own.HDP/inside");
  EXPECT_EQ(SaveHDProjektAs(p, (Folder() + "own.HDP").c_str(), 1, 1, 1, 1), nullptr);
  ASSERT_TRUE(platform::FileExists(sample));
  std::vector<int16_t> expected(3000);
  for (size_t i = 0; i < expected.size(); ++i) expected[i] = static_cast<int16_t>(i * 7 + 1);
  EXPECT_EQ(WaveFileValues(sample), expected);
  EXPECT_EQ(GetProjektSample(p, 0)->si_Extension->sfi_Name, sample);
  EXPECT_STREQ(p->pi_Name, "other.HDP");
  std::filesystem::remove_all(Folder() + "own.HDP");
}

// Save As killed at any moment (kill -9 of the program doing it): the old
// files hold the project as before, and a new header is never there without
// its whole sample file. The last run is not killed and must get through.
TEST_F(Vel4DocTest, SaveAsKilledAtAnyMomentLeavesNoHalfProject) {
  constexpr int64_t kFrames = 400000;
  ProjektInfo* p = Ramp("big.wav", kFrames, true);
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(SaveProjekt(p, 0, 0, 0), 1);
  const std::string oldSample = GetProjektSample(p, 0)->si_Extension->sfi_Name;
  const std::vector<int16_t> oldValues = WaveFileValues(oldSample);
  ASSERT_EQ(oldValues.size(), static_cast<size_t>(kFrames));
  const std::string header = Folder() + "copy.HDP";
  const std::string sample = Folder() + "copy.wav";
  for (const int delayUs : {0, 300, 1000, 3000, 10000, -1}) {
    SCOPED_TRACE(delayUs);
    std::filesystem::remove(header);
    std::filesystem::remove(sample);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) ::_exit(SaveHDProjektAs(p, header.c_str(), 1, 1, 1, 1) != nullptr ? 0 : 2);
    if (delayUs >= 0) {
      ::usleep(static_cast<useconds_t>(delayUs));
      ::kill(pid, SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    if (delayUs < 0) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(WaveFileValues(oldSample), oldValues);
    if (platform::FileExists(header)) {
      EXPECT_EQ(WaveFileValues(sample), oldValues);
      const projectfile::ProjectReadResult read = projectfile::LoadProjectFile(header);
      ASSERT_TRUE(read.ok) << read.error;
      EXPECT_EQ(read.doc.waveHeader.Text(projectfile::WaveProjectHeader::kSampleFile, 260), sample);
    } else {
      EXPECT_NE(delayUs, -1) << "the save that ran to its end left no header";
    }
  }
}

// Save of a view whose sound is its wave's, unchanged: only the markers go
// into the WAVE file. A disk that refuses them fails the save (the caller
// must not close or count it saved) and leaves the file as it was; with
// room the same save succeeds and the file carries the marker.
TEST_F(Vel4DocTest, AViewSaveWhoseMarkersFindNoRoomFails) {
  const std::string folder = Folder() + "markers/";
  std::filesystem::create_directories(folder);
  std::string path = folder + "song.wav";
  ASSERT_EQ(std::system(("sox -n -r 44100 -c 1 -b 16 " + path + " synth 0.5 sine 440").c_str()), 0);
  ProjektInfo* wave = LoadHDProjekt(path, nullptr, 2, false, nullptr, nullptr, "", false, 0, 0);
  ASSERT_NE(wave, nullptr);
  ProjektInfo* view = periphery::BuildVipFromWaveProjekt(wave, false);
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(periphery::ViewPlaysItsWaveWhole(view));
  MarkerListEntry* m = CreateMarkerListEntry();
  m->ml_Position = m->ml_End = 700;
  SetMarkerName(m, "Bridge");
  ListAddTail(&view->pi_Markers[0], &m->node, &view->pi_MarkerCount[0], 0);
  view->pi_ChangeCount = 0;
  const auto bytes = [&] {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
  };
  const std::vector<char> before = bytes();
  {
    platform::ScopedFullFolder full(folder);
    EXPECT_EQ(SaveProjekt(view, 0, 0, 0), 0);
  }
  EXPECT_TRUE(bytes() == before);
  ASSERT_EQ(SaveProjekt(view, 0, 0, 0), 1);
  ProjektInfo* reader = Wave("reader", 22050);
  ASSERT_EQ(ReadWaveMarkerChunks(reader, path), 1);
  EXPECT_STREQ(ListFirstAs<MarkerListEntry>(&reader->pi_Markers[0])->ml_Name, "Bridge");
}

// A closed window lets go of its project: hard-disk and wave-file edits tell
// the peers the edit ended (302, the header path), a RAM wave project that
// the file was closed (303); an arrangement, and any project while the quiet
// bit is set, go without a word. The close marks the project as closing and
// frees the record units that still name it.
TEST_F(Vel4DocTest, ClosedWindowsMarkTheirProjectsAndTellThePeers) {
  std::vector<std::pair<int, std::string>> got;
  const int peer = RegisterCmSyncPeer(1, false, [&](int code, const std::string& text) {
    got.emplace_back(code, text);
    return true;
  });
  ASSERT_NE(peer, 0);
  ProjektInfo* ram = Ramp("ram.wav", 100);
  RecordUnits()[3].targets[0].project = ram;
  RecordUnits()[3].targets[0].used = 1;
  ASSERT_EQ(CanCloseProjektWindow(ram), 1);
  EXPECT_NE(ram->pi_StateFlags & kPiStateClosing, 0u);
  EXPECT_EQ(RecordUnits()[3].targets[0].project, nullptr);
  EXPECT_EQ(RecordUnits()[3].targets[0].used, 0);
  struct Case {
    const char* name;
    ProjektInfo* project;
    bool quiet;
    std::vector<std::pair<int, std::string>> told;
  };
  const Case cases[] = {
      {"RAM wave", ram, false, {{CM_FILE_CLOSED, Folder() + "ram.wav"}}},
      {"disk wave", Ramp("disk.wav", 100, true), false, {{CM_EDIT_CLOSED, Folder() + "disk.HDP"}}},
      {"arrangement", Arrangement("arr", 1), false, {}},
      {"disk wave, quiet", Ramp("quiet.wav", 100, true), true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    got.clear();
    SetRuntimeFlag(kRuntimeDeleteQuietly, c.quiet);
    auto* doc = new CVel4Doc;
    doc->AttachProjekt(c.project);
    delete doc;
    EXPECT_EQ(got, c.told);
    EXPECT_FALSE(IsValidPhysicalPI(c.project) || IsValidVip(c.project));
  }
  SetRuntimeFlag(kRuntimeDeleteQuietly, false);
  UnregisterCmSyncPeer(peer);
}

// A wave project an arrangement plays from outlives its window. The mark
// of the closed window must not read as any other state: not as an effect's
// sample project (whose clean-up would close it under the arrangement), not
// as a request to write extra chunks or to delete its files.
TEST_F(Vel4DocTest, AWaveKeptForAnArrangementCarriesOnlyTheClosedMark) {
  ProjektInfo* wave = Ramp("kept.wav", 100, true);
  ProjektInfo* arr = Arrangement("keeps", 1);
  ASSERT_NE(arr, nullptr);
  LockSample(GetProjektSample(wave, 0));
  const uint32_t before = wave->pi_StateFlags;
  auto* doc = new CVel4Doc;
  doc->AttachProjekt(wave);
  delete doc;
  ASSERT_TRUE(IsValidPhysicalPI(wave));
  EXPECT_EQ(wave->pi_StateFlags & ~before, kPiStateDestroyed);
  for (uint32_t other : {kPiStateEffectSample, kPiStateExtraChunks, kPiStateDeleteTemporary, kPiStateKeepOpen,
                         kPiStateRebuildOverview, kPiStateHidden}) {
    EXPECT_EQ(wave->pi_StateFlags & other & ~before, 0u) << std::hex << other;
  }
  UnLockSample(GetProjektSample(wave, 0));
}

// Every window that goes away lets the rack's page go, also one whose
// project was gone already, so the rack never shows a deleted chain.
TEST_F(Vel4DocTest, AClosedWindowLetsTheRacksPageGo) {
  ASSERT_TRUE(ShowEffectRack(0, 0, 0, 0));
  struct Case {
    const char* name;
    ProjektInfo* project;
  };
  const Case cases[] = {{"arrangement", Arrangement("rack", 1)}, {"RAM wave", Ramp("rack.wav", 100)}, {"none", nullptr}};
  int asked = EffectRackRefreshCount();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* doc = new CVel4Doc;
    if (c.project != nullptr) doc->AttachProjekt(c.project);
    delete doc;
    EXPECT_EQ(EffectRackRefreshCount(), ++asked);
  }
  CloseEffectRack();
}

}  // namespace
}  // namespace rx
