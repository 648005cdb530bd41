// Editing an object's source in melodrom, sent through the main frame as
// the menu sends it: a registered melodrom gets the file, the region and
// the zoom in that order and nothing is started; the region is the
// object's offset when the cursor lies outside it; a second request while
// the source is out is refused with 2441; the source is held read-only
// until melodrom reports it closed or goes away; a start that fails leaves
// the source unmarked and writable.
// Before any Qt header: the engine's records use names Qt defines as macros.
#include "engine/tests/edit_object_util.h"
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/lists.h"
#include "engine/project/projects.h"
#include "engine/storage/filenames.h"
#include "engine/storage/systembase.h"
#include "engine/tests/edit_test_util.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/testing/harness.h"
#include "platform/ui/win/app.h"
#include "platform/ui/win/winapi.h"
#include "shell/document/doc_template.h"
#include "shell/menus/main_menu.h"
#include "shell/services/cm_sync_window.h"
#include "shell/services/main_frame.h"
#include "shell/services/periph_cmsync.h"
#include "shell/settings/program_settings.h"
#include "shell/siblings/melodrom_edit.h"
#include "shell/tests/project_frame_fixture.h"
#include "shell/view/open_file.h"

namespace rx {
namespace {

class QuietView : public CView {
  DECLARE_DYNCREATE(QuietView)
 public:
  void OnDraw(CDC*) override {}
};
IMPLEMENT_DYNCREATE(QuietView, CView)

struct Sent {
  int code;
  std::string text;
};

class MelodromEdit : public ProjectFrameTest {
 protected:
  MelodromEdit() : ProjectFrameTest(RUNTIME_CLASS(QuietView)) {}
  void SetUp() override {
    ProjectFrameTest::SetUp();
    if (HasFatalFailure()) return;
    InstallMelodromEdit();
    SetCmSyncEnabled(true);
    keptPath_ = Settings().ExternalProgramName1;
  }
  void TearDown() override {
    for (int id : peers_) UnregisterCmSyncPeer(id);
    Settings().ExternalProgramName1 = keptPath_;
    ProjectFrameTest::TearDown();
  }
  int Melodrom() {
    const int id = RegisterCmSyncPeer(kSyncKindMelodrom, false, [this](int code, const std::string& text) {
      sent_.push_back(Sent{code, text});
      return true;
    });
    peers_.push_back(id);
    return id;
  }
  // An arrangement with one object of a disk wave: at 1000 on the track,
  // source 2000 .. 22000.
  PlayListEntry* Place() {
    source_ = Ramp("take", 44100, true);
    arr_ = Arrangement("arrangement", 1, 44100, 44100);
    PlayListEntry* o = edittest::PlaceObject(arr_, source_, 0, 1000, 2000, 22000);
    OpenProjectWindow(arr_);
    frame_->MDIActivate(static_cast<CFrameWnd*>(arr_->pi_Window));
    return o;
  }
  bool ReadOnly() const {
    return (ListFirstAs<SampleInfo>(&source_->pi_Samples)->si_Flags2 & 0x20000) != 0;
  }
  bool Marked() const { return (source_->pi_StateFlags & kPiStateExternalEdit) != 0; }
  std::string SourceFile() const { return JoinPath(source_->pi_Folder, source_->pi_Name); }

  ProjektInfo* source_ = nullptr;
  ProjektInfo* arr_ = nullptr;
  std::vector<int> peers_;
  std::vector<Sent> sent_;
  std::string keptPath_;
};

TEST_F(MelodromEdit, ARegisteredMelodromGetsFileRegionAndZoomInOrderAndNothingStarts) {
  const struct {
    int64_t cursor;
    int64_t region;
  } cases[] = {{1500, 2500}, {0, 2000}, {40000, 2000}};  // inside, before, after the object
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cursor);
    Place();
    Melodrom();
    sent_.clear();
    // A program that would fail loudly if it were started.
    Settings().ExternalProgramName1 = "/nonexistent/melodrom";
    arr_->pi_RangeInfo.ri_Left = arr_->pi_RangeInfo.ri_Right = c.cursor;
    bridge_->bridge.ClearQuestions();
    Send(33195);
    std::vector<int> codes;
    for (const Sent& s : sent_) codes.push_back(s.code);
    EXPECT_EQ(codes, (std::vector<int>{CM_EDIT_FILE, CM_RANGE_START, CM_RANGE_END, CM_ZOOM_START,
                                       CM_ZOOM_END}));
    ASSERT_EQ(sent_.size(), 5u);
    const std::string handed = sent_[0].text;
    EXPECT_EQ(handed, SourceFile());
    EXPECT_EQ(sent_[1].text, std::to_string(c.region));
    EXPECT_EQ(sent_[2].text, std::to_string(c.region));
    EXPECT_TRUE(Messages().empty());  // no start, so no start failure
    EXPECT_TRUE(Marked());
    EXPECT_TRUE(ReadOnly());

    // A second request while the file is out: 2441, nothing sent.
    sent_.clear();
    Send(33195);
    EXPECT_TRUE(sent_.empty());
    bool refused = false;
    for (const std::string& m : Messages()) refused |= m.find("opened with external program") != std::string::npos;
    EXPECT_TRUE(refused);

    // Saved only reloads; closed gives the file back (melodrom names it as
    // it got it, or with the header extension and the other separator).
    CmSyncReceived(0, CM_EDIT_SAVED, handed);
    EXPECT_TRUE(Marked());
    std::string header = handed.substr(0, handed.rfind('.')) + ".hdp";
    for (char& ch : header) if (ch == '/') ch = '\\';
    CmSyncReceived(0, CM_EDIT_CLOSED, header);
    EXPECT_FALSE(Marked());
    EXPECT_FALSE(ReadOnly());
    for (int id : peers_) UnregisterCmSyncPeer(id);
    peers_.clear();
    tmpl_->CloseAllDocuments(TRUE);
  }
}

// melodrom going away without a word gives the file back as well.
TEST_F(MelodromEdit, TheSourceComesBackWhenMelodromGoes) {
  Place();
  const int peer = Melodrom();
  Send(33195);
  ASSERT_TRUE(Marked());
  UnregisterCmSyncPeer(peer);
  peers_.clear();
  EXPECT_FALSE(Marked());
  EXPECT_FALSE(ReadOnly());
}

// Without a peer the program is started; one that cannot be started is
// reported, Break leaves the source unmarked and writable.
TEST_F(MelodromEdit, AFailedStartIsReportedAndLeavesTheSourceEditable) {
  Place();
  Settings().ExternalProgramName1 = "/nonexistent/melodrom";
  bridge_->bridge.QueueRequesterAnswer(1);  // Break
  Send(33195);
  bool reported = false;
  for (const std::string& m : Messages()) reported |= m == "file not found" || m == "path not found";
  EXPECT_TRUE(reported);
  EXPECT_FALSE(Marked());
  EXPECT_FALSE(ReadOnly());
}

TEST(WinExecErrors, TextsOfTheStartResults) {
  const struct {
    int code;
    const char* start;
  } cases[] = {{0, "System was out of memory"}, {2, "file not found"}, {3, "path not found"},
               {11, "Executable file was invalid"}, {21, "Application requires Microsoft"}};
  for (const auto& c : cases) EXPECT_EQ(WinExecErrorText(c.code).rfind(c.start, 0), 0u) << c.code;
  EXPECT_EQ(ShowWinExecError(33), 33);
}

}  // namespace
}  // namespace rx
