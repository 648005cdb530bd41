// A file handed over for editing: the range and section a start's command
// line or a peer's messages ask for, clamped to the file; the command line
// read in order, switches never opened as files; a peer's range and
// section shown on the active project; saves of a handed-over file, and
// only of one, reported to the peers; inside melodrom the command that
// would start melodrom is neither offered nor carried out.
// Before any Qt header: the engine's records use names Qt defines as macros.
#include "engine/tests/edit_object_util.h"
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/lists.h"
#include "engine/periphery/periph_cmsync.h"
#include "engine/project/project_io.h"
#include "engine/storage/filenames.h"
#include "platform/base/folders.h"
#include "shell/menus/menu_commands.h"
#include "shell/services/cm_sync_window.h"
#include "shell/settings/program_settings.h"
#include "shell/siblings/edit_requests.h"
#include "shell/siblings/melodrom_edit.h"
#include "shell/tests/project_frame_fixture.h"
#include "shell/tests/wave_project_mode.h"
#include "shell/view/section.h"
#include "platform/testing/scratch_folder.h"

namespace rx {
namespace {

TEST(EditRequests, TheRangeAndSectionAskedForAreHeldInsideTheFile) {
  constexpr int64_t kLength = 10000;
  const struct {
    int64_t start, count;
    SampleSpan range;
  } regions[] = {
      {2000, 3000, {2000, 5000}},     // as asked
      {2000, 0, {2000, 2000}},        // no count: the cursor
      {2000, -1, {2000, 2000}},
      {2000, 1, {2000, kLength}},     // one sample is a few
      {9950, 10, {0, kLength}},       // from 50 before the end on: from 0; 10 runs to the end
      {9949, 0, {9949, 9949}},        // 51 before the end stays
      {2000, 49, {2000, kLength}},    // a few samples: the rest of the file
      {2000, 50, {2000, 2050}},
      {2000, 9000, {2000, kLength}},  // past the end: cut there
      {-5, 100, {0, 100}},
  };
  for (const auto& c : regions) {
    SCOPED_TRACE(std::to_string(c.start) + "," + std::to_string(c.count));
    const SampleSpan r = HandedRegion(kLength, c.start, c.count);
    EXPECT_EQ(r.start, c.range.start);
    EXPECT_EQ(r.end, c.range.end);
  }
  const struct {
    int64_t start, end;
    SampleSpan section;
  } zooms[] = {
      {1000, 4000, {1000, 4000}},
      {kLength, 4000, {0, 4000}},   // a start at the end: from 0
      {1000, 20000, {1000, kLength}},  // an end past the length: the length
      {3000, 1000, {3000, 3000}},   // an end before the start shows nothing
  };
  for (const auto& c : zooms) {
    SCOPED_TRACE(std::to_string(c.start) + "," + std::to_string(c.end));
    const SampleSpan z = HandedZoom(kLength, c.start, c.end);
    EXPECT_EQ(z.start, c.section.start);
    EXPECT_EQ(z.end, c.section.end);
  }
}

TEST(EditRequests, TheCommandLineIsReadInOrderAndSwitchesAreNeverOpened) {
  using K = EditStep::Kind;
  struct Step {
    K kind;
    std::string path;
    int64_t a, b;
  };
  const struct {
    std::vector<std::string> args;
    std::vector<Step> steps;
  } cases[] = {
      {{"/a/take.wav", "/REGION:100,0", "/ZOOM:0,44100", "/DRAWWAVE"},
       {{K::kOpen, "/a/take.wav", 0, 0}, {K::kRegion, "", 100, 0}, {K::kZoom, "", 0, 44100}, {K::kDrawWave, "", 0, 0}}},
      // Two files: each switch belongs to the file before it.
      {{"x.wav", "/zoom:5,6", "y.wav", "/Region:7,8"},
       {{K::kOpen, "x.wav", 0, 0}, {K::kZoom, "", 5, 6}, {K::kOpen, "y.wav", 0, 0}, {K::kRegion, "", 7, 8}}},
      // Numbers that do not read: the switch is dropped, not opened.
      {{"x.wav", "/REGION:12", "/ZOOM:a,b", "/REGION:1,2junk"}, {{K::kOpen, "x.wav", 0, 0}}},
      // Log-on and embedded starts open nothing.
      {{"/L", "x.wav"}, {}},
      {{"-e", "x.wav"}, {}},
      {{"/E"}, {}},
      {{}, {}},
  };
  for (const auto& c : cases) {
    std::string joined;
    for (const std::string& a : c.args) joined += a + " ";
    SCOPED_TRACE(joined);
    const std::vector<EditStep> steps = ParseEditCommandLine(c.args);
    ASSERT_EQ(steps.size(), c.steps.size());
    for (size_t i = 0; i < steps.size(); ++i) {
      EXPECT_EQ(steps[i].kind, c.steps[i].kind) << i;
      EXPECT_EQ(steps[i].path, c.steps[i].path) << i;
      EXPECT_EQ(steps[i].a, c.steps[i].a) << i;
      EXPECT_EQ(steps[i].b, c.steps[i].b) << i;
    }
  }
}

class QuietView : public CView {
  DECLARE_DYNCREATE(QuietView)
 public:
  void OnDraw(CDC*) override {}
};
IMPLEMENT_DYNCREATE(QuietView, CView)

class PeerEditRequests : public ProjectFrameTest {
 protected:
  PeerEditRequests() : ProjectFrameTest(RUNTIME_CLASS(QuietView)) {}
  void SetUp() override {
    ProjectFrameTest::SetUp();
    if (HasFatalFailure()) return;
    InstallEditRequests();
    SetCmSyncEnabled(true);
    peer_ = RegisterCmSyncPeer(kSyncKindRestorix, false, [this](int code, const std::string& text) {
      sent_.emplace_back(code, text);
      return true;
    });
  }
  void TearDown() override {
    UnregisterCmSyncPeer(peer_);
    SetCmSyncRequestHandler(nullptr);
    platform::SetProgramStem("restorix");
    ProjectFrameTest::TearDown();
  }
  int peer_ = 0;
  std::vector<std::pair<int, std::string>> sent_;
};

// restorix's messages after the file: 106 and 107 with one position put the
// cursor there, 111 and 112 the section; values outside the file change
// nothing.
TEST_F(PeerEditRequests, APeersRangeAndSectionGoToTheActiveProject) {
  ProjektInfo* wave = Windowed(Ramp("handed", 44100, true));
  SetActiveProject(wave);
  ViewMapping* master = GetMasterMapping(wave, wave->pi_ActiveDisplay);
  ASSERT_NE(master, nullptr);
  CmSyncReceived(0, CM_RANGE_START, "3000");
  CmSyncReceived(0, CM_RANGE_END, "8000");
  EXPECT_EQ(wave->pi_RangeInfo.ri_Left, 3000);
  EXPECT_EQ(wave->pi_RangeInfo.ri_Right, 8000);
  CmSyncReceived(0, CM_RANGE_START, "5000");
  CmSyncReceived(0, CM_RANGE_END, "5000");
  EXPECT_EQ(wave->pi_RangeInfo.ri_Left, 5000);
  EXPECT_EQ(wave->pi_RangeInfo.ri_Right, 5000);
  // An end without its start, and one past the file, are ignored.
  CmSyncReceived(0, CM_RANGE_END, "9000");
  CmSyncReceived(0, CM_RANGE_START, "100");
  CmSyncReceived(0, CM_RANGE_END, "50000");
  EXPECT_EQ(wave->pi_RangeInfo.ri_Left, 5000);

  CmSyncReceived(0, CM_ZOOM_START, "10000");
  CmSyncReceived(0, CM_ZOOM_END, "30000");
  EXPECT_EQ(master->vm_First, 10000);
  EXPECT_EQ(master->vm_Last, 30000);
  CmSyncReceived(0, CM_ZOOM_START, "44100");  // not below the length
  CmSyncReceived(0, CM_ZOOM_END, "44101");    // beyond it
  EXPECT_EQ(master->vm_First, 10000);
  EXPECT_EQ(master->vm_Last, 30000);
  // The same section asked for by a start's command line, clamped.
  ApplyHandedZoom(wave, 0, 99999);
  EXPECT_EQ(master->vm_First, 0);
  EXPECT_EQ(master->vm_Last, 44100);
  ApplyHandedRegion(wave, 44090, 5);
  EXPECT_EQ(wave->pi_RangeInfo.ri_Left, 0);
  EXPECT_EQ(wave->pi_RangeInfo.ri_Right, 44100);
}

// A start's command line of two files with their switches: both open, the
// region reaches the first and the section the second, each file a switch
// named is handed over, and a file named without switches is not.
TEST_F(PeerEditRequests, TheCommandLineOpensEveryFileWithItsOwnSwitches) {
  const std::string folder = rx::ScratchFolder() + "/rx-cmdline-" + std::to_string(getpid()) + "-";
  const std::string a = folder + "a.wav", b = folder + "b.wav", c = folder + "c.wav";
  for (const std::string& path : {a, b, c})
    ASSERT_EQ(std::system(("sox -n -r 44100 -c 1 -b 16 " + path + " synth 0.5 sine 440 2>/dev/null").c_str()), 0);
  WaveProjectMode waveWindows;  // each file in a window of its own
  const int opened = RunEditCommandLine({a, "/REGION:100,200", b, "/ZOOM:1000,3000", c}, nullptr);
  EXPECT_EQ(opened, 3);
  // The project opened from a file: its path without the extension.
  auto find = [](const std::string& path) -> ProjektInfo* {
    const std::string stem = path.substr(0, path.rfind('.'));
    for (ProjektInfo* p = ListFirstAs<ProjektInfo>(&SysBase->sb_Projekts); p; p = ListNextAs(p))
      if (JoinPath(p->pi_Folder, p->pi_Name).rfind(stem, 0) == 0) return p;
    return nullptr;
  };
  ProjektInfo* first = find(a);
  ProjektInfo* second = find(b);
  ProjektInfo* third = find(c);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(first->pi_RangeInfo.ri_Left, 100);
  EXPECT_EQ(first->pi_RangeInfo.ri_Right, 300);
  const ViewMapping* section = GetMasterMapping(second, second->pi_ActiveDisplay);
  ASSERT_NE(section, nullptr);
  EXPECT_EQ(section->vm_First, 1000);
  EXPECT_EQ(section->vm_Last, 3000);
  EXPECT_NE(second->pi_RangeInfo.ri_Right, 300) << "the region is the first file's";
  EXPECT_TRUE(IsHandedOver(first));
  EXPECT_TRUE(IsHandedOver(second));
  EXPECT_FALSE(IsHandedOver(third));
  for (const std::string& path : {a, b, c}) std::remove(path.c_str());
}

// The program comes to the front only when its command line opened a
// file: one that cannot be opened, or switches alone, leave the window
// the user is in where it is.
TEST_F(PeerEditRequests, OnlyAnOpenedFileBringsTheProgramToTheFront) {
  const std::string file = rx::ScratchFolder() + "/rx-front-" + std::to_string(getpid()) + ".wav";
  ASSERT_EQ(std::system(("sox -n -r 44100 -c 1 -b 16 " + file + " synth 0.2 sine 440 2>/dev/null").c_str()), 0);
  HWND other = ::CreateWindowEx(0, "Static", "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 60, nullptr, nullptr, nullptr,
                                nullptr);
  ASSERT_NE(other, nullptr);
  WaveProjectMode waveWindows;
  const struct {
    const char* what;
    std::vector<std::string> args;
    int opened;
    bool front;
  } cases[] = {{"switches alone", {"/ZOOM:0,100"}, 0, false},
               {"a file that is not there", {rx::ScratchFolder() + "/rx-front-none.wav"}, 0, false},
               {"a file", {file}, 1, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ::SetActiveWindow(other);
    ASSERT_EQ(::GetForegroundWindow(), other);
    EXPECT_EQ(RunEditCommandLine(c.args, nullptr), c.opened);
    EXPECT_EQ(::GetForegroundWindow(), c.front ? frame_->GetSafeHwnd() : other);
  }
  ::DestroyWindow(other);
  std::remove(file.c_str());
}

// The peer that handed the file over hears of its saves (304, the header
// path); a file of the user's own is saved without a word.
TEST_F(PeerEditRequests, OnlySavesOfAHandedOverFileAreReported) {
  ProjektInfo* own = Ramp("own", 1000, true);
  ProjektInfo* handed = Ramp("handed", 1000, true);
  MarkHandedOver(handed);
  EXPECT_FALSE(IsHandedOver(own));
  ReportHandedOverSaved(own);
  EXPECT_TRUE(sent_.empty());
  ReportHandedOverSaved(handed);
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(sent_[0].first, CM_EDIT_SAVED);
  const std::string path = JoinPath(handed->pi_Folder, handed->pi_Name);
  EXPECT_EQ(sent_[0].second, path.substr(0, path.rfind('.')) + ".HDP");
}

// Inside melodrom the command would start melodrom once more: it is not in
// the menus, and sent all the same it hands nothing to the peers.
TEST_F(PeerEditRequests, MelodromDoesNotStartItselfFromEditInMelodrom) {
  EXPECT_FALSE(IsCommandRemoved(kCmdEditInMelodrom));
  EXPECT_EQ(OwnSyncKind(), kSyncKindRestorix);
  platform::SetProgramStem("melodrom");
  EXPECT_EQ(OwnSyncKind(), kSyncKindMelodrom);
  EXPECT_TRUE(IsCommandRemoved(kCmdEditInMelodrom));
  ProjektInfo* source = Ramp("take", 44100, true);
  ProjektInfo* arr = Windowed(Arrangement("arrangement", 1, 44100, 44100));
  PlayListEntry* o = edittest::PlaceObject(arr, source, 0, 1000, 2000, 22000);
  o->ple_Flags |= kObjectSelected;
  const std::string kept = Settings().ExternalProgramName1;
  Settings().ExternalProgramName1 = "/nonexistent/melodrom";
  Send(kCmdEditInMelodrom);
  Settings().ExternalProgramName1 = kept;
  EXPECT_TRUE(sent_.empty());
  EXPECT_EQ(source->pi_StateFlags & kPiStateExternalEdit, 0u);
}

}  // namespace
}  // namespace rx
