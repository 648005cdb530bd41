// Every dialog the menu bar opens, with the program's own start behind it,
// shows each of its check boxes and radio buttons with its whole text: a
// choice cut to "Norm" or "Righ" reads as another word.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/tests/project_test_util.h"
#include "platform/ui/dlg/resources.h"
#include "platform/ui/testing/harness.h"
#include "platform/ui/testing/visibility.h"
#include "platform/ui/win/environment.h"
#include "shell/menus/main_menu.h"
#include "shell/objecteditor/default_arrangement.h"
#include "shell/services/program_hooks.h"
#include "shell/tests/engine_run_guard.h"
#include "shell/tests/project_frame_fixture.h"
#include "shell/tests/template_layout.h"
#include "shell/view/vel4_view.h"
#include "platform/testing/scratch_folder.h"

namespace rx {
namespace {

// Items whose text ends in "..." open a dialog. Those that hand the user to
// another program or to the network are left out.
void CollectDialogItems(const ui::dlg::MenuResource& menu, std::vector<std::pair<unsigned, std::string>>* out) {
  static const std::set<unsigned> kElsewhere = {57612, 39811, 42222, 42223, 39806};
  for (const ui::dlg::MenuResourceItem& i : menu) {
    if (i.popup) {
      CollectDialogItems(i.entries, out);
    } else if (i.id != 0 && i.text.size() > 3 && i.text.compare(i.text.size() - 3, 3, "...") == 0 &&
               kElsewhere.count(i.id) == 0) {
      out->emplace_back(i.id, i.text);
    }
  }
}

class DialogChoiceTexts : public ProjectFrameTest {
 protected:
  DialogChoiceTexts() : ProjectFrameTest(RUNTIME_CLASS(CVel4View)) {}
  void SetUp() override {
    ProjectFrameTest::SetUp();
    setenv("RX_AUDIO", "null", 1);
    ini_ = rx::ScratchFolder() + "/rx-choice-texts-" + std::to_string(getpid()) + ".ini";
    std::ofstream(ini_) << "[Factors]\n";
    engine_.emplace();
    // The program's start makes the system base its own way.
    FreeSystemBase();
    started_ = StartEngine(ini_);
  }
  void TearDown() override {
    CloseAllProjekte(0);
    ui::testing::Pump();
    if (started_) (void)StopEngine(ini_);
    // The fixture's own end frees a base of its own.
    if (SysBase == nullptr) (void)InitSystemBase();
    engine_.reset();
    std::remove(ini_.c_str());
    std::error_code ec;
    std::filesystem::remove_all(shortFolder_, ec);
    unsetenv("RX_AUDIO");
    ProjectFrameTest::TearDown();
  }
  // The wave projects' folder. The record dialog shows the record file's
  // whole path in a label of 300 px, which a path in the scratch folder of a
  // build tree overflows; a short folder keeps the check on the dialog's
  // layout rather than on where the tree is.
  ProjektInfo* ShortWave() {
    std::filesystem::create_directories(shortFolder_);
    NewProjectRequest r;
    r.kind = kProjektWave;
    r.length = 88200;
    r.rate = 44100;
    r.bits = 16;
    r.flags = kSiRam;
    r.channels = 2;
    r.name = "choices";
    r.folder = shortFolder_;
    return CreateProjekt(&r);
  }
  const std::string shortFolder_ = "/tmp/rx-choices-" + std::to_string(getpid()) + "/";
  std::string ini_;
  bool started_ = false;
  std::optional<EngineRunGuard> engine_;
};

TEST_F(DialogChoiceTexts, EveryDialogOfTheMenusShowsItsChoicesWhole) {
  ASSERT_TRUE(started_);
  std::vector<std::pair<unsigned, std::string>> items;
  const ui::dlg::MenuResource* menu = ui::dlg::FindMenuResource(ui::dlg::ResourceNumberName(kMainMenuResource));
  ASSERT_NE(menu, nullptr);
  CollectDialogItems(*menu, &items);
  ASSERT_GT(items.size(), 100u);

  std::vector<std::string> clipped;
  int opened = 0;
  // Each command on a fresh wave project with a range, and on an
  // arrangement, as a user has them.
  for (const bool arrangement : {false, true})
  for (const auto& [id, text] : items) {
    CloseAllProjekte(0);
    ui::testing::Pump();
    ProjektInfo* p = Windowed(arrangement ? NewVirtualProject() : ShortWave());
    p->pi_RangeInfo.ri_Left = 10000;
    p->pi_RangeInfo.ri_Right = 50000;
    ui::testing::Pump();
    if (!Enabled(id)) continue;
    ui::testing::ModalGuard guard(
        [&, id = id, text = text](HWND dlg) {
          ++opened;
          for (int i = 0; i < 3; ++i) ui::testing::Pump();
          for (const std::string& c : ui::testing::ClippedChoiceTexts(dlg))
            clipped.push_back(std::to_string(id) + " " + text + ": " + c);
          for (const std::string& c : ui::testing::ClippedLabelTexts(dlg))
            clipped.push_back(std::to_string(id) + " " + text + ": label " + c);
          SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
          if (IsWindow(dlg) && ui::win::IsInModalLoop(dlg)) ui::win::EndModalLoop(dlg, IDCANCEL);
        },
        5000);
    Send(id);
    EXPECT_EQ(guard.watchdogFired(), 0) << id << " " << text;
  }
  // The dialogs the program's start installs, and more as they come.
  EXPECT_GE(opened, 76);
  std::string list;
  for (const std::string& c : clipped) list += "\n  " + c;
  EXPECT_TRUE(clipped.empty()) << clipped.size() << " clipped choices:" << list;

  // Every template those dialogs registered lines its controls up.
  std::string slips;
  int templates = 0;
  for (UINT t = 1; t < 65536; ++t) {
    const ui::dlg::DialogTemplate* d = ui::dlg::FindDialogTemplate(t);
    if (d == nullptr) continue;
    ++templates;
    for (const std::string& s : template_checks::TemplateLayoutSlips(*d)) slips += "\n  " + std::to_string(t) + ": " + s;
  }
  EXPECT_GE(templates, 50);
  EXPECT_TRUE(slips.empty()) << "slips of layout:" << slips;
}

}  // namespace
}  // namespace rx
