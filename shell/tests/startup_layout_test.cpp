// The start-up layout as restorix's start reads it: the real main frame
// with its project windows, "STARTUP.VEL" in the session folder of a
// scratch home, the two passes of the start (main window first, projects
// later), then the default arrangement the start makes after them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/lists.h"
#include "engine/projectfile/project_binding.h"
#include "engine/storage/systembase.h"
#include "platform/ui/bridge/qt_user_bridge.h"
#include "platform/ui/testing/harness.h"
#include "shell/app/start_steps.h"
#include "shell/objecteditor/default_arrangement.h"
#include "shell/settings/program_settings.h"
#include "shell/tests/project_frame_fixture.h"
#include "shell/tests/scratch_home.h"
#include "shell/view/vel4_view.h"

namespace rx {
namespace {

// Binary mode keeps CR, LF and zero bytes as they are on disk, which the byte-for-byte comparison
// of damaged layouts relies on. A file that can't be opened reads as an empty string.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Null both for a null project and for a project whose pi_Window is null, so callers test the
// result before they touch m_hWnd.
CWnd* FrameOf(const ProjektInfo* p) { return p != nullptr ? static_cast<CWnd*>(p->pi_Window) : nullptr; }

// Runs the start-up passes against a real frame while the session folder points into a scratch
// home. SetUp swaps the global settings and the dialog answerer, and TearDown puts the settings
// back and clears the answerer, so a test may change either freely.
class StartupLayoutTest : public ProjectFrameTest {
 protected:
  StartupLayoutTest() : ProjectFrameTest(RUNTIME_CLASS(CVel4View)) {}
  void SetUp() override {
    ProjectFrameTest::SetUp();
    home_.emplace("startup-layout");
    // The copy has to be taken before SessionDirectory is redirected, or TearDown would restore
    // the scratch path.
    saved_ = Settings();
    Settings().SessionDirectory = home_->path();
    ui::InstallQtUserBridge();
    // Each question is recorded and answered with 1, so no dialog waits for a user and a test can
    // assert afterwards that none came up.
    ui::SetDialogAnswerer([this](const ui::DialogQuestion& q) -> std::optional<int> {
      shown_.push_back(q.text);
      return 1;
    });
    // Position and size, so this asks for 5, 6, 705, 506: a rectangle unlike the 20, 30, 820, 630
    // of the layout, which makes a restored main window tell apart from an untouched one.
    frame_->MoveWindow(5, 6, 700, 500);
    ui::testing::Pump();
  }
  // The order matters: projects close while the frame still exists, and the settings stop naming
  // the scratch folder before home_ is destroyed. The new answerer gives 2 to questions about
  // changed projects and 1 to others, and no longer adds to shown_.
  void TearDown() override {
    ui::SetDialogAnswerer([](const ui::DialogQuestion& q) -> std::optional<int> {
      return q.text.find("was changed") != std::string::npos ? 2 : 1;
    });
    CloseAllProjekte(0);
    ui::testing::Pump();
    ProjectFrameTest::TearDown();
    ui::SetDialogAnswerer({});
    Settings() = saved_;
    home_.reset();
  }

  std::string Layout() const { return home_->path() + "/STARTUP.VEL"; }
  std::string SoxWave(const char* name) const {
    const std::string path = home_->path() + "/" + name + ".wav";
    const std::string cmd = "sox -n -r 44100 -c 1 -b 16 " + path + " synth 0.1 sine 440 vol 0.8 2>/dev/null";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    return path;
  }
  // The normal position is the restored rectangle, whatever the window's current show state; the
  // length field must be filled in before the call.
  RECT MainNormal() const {
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    EXPECT_TRUE(::GetWindowPlacement(frame_->m_hWnd, &wp));
    return wp.rcNormalPosition;
  }
  // The projects whose window the user sees.
  static std::vector<ProjektInfo*> Shown() {
    // Waves and arrangements are kept in separate lists, so both are walked. A project without a
    // frame, or with a hidden one, is left out, so the result can be shorter than the two project
    // counts together.
    std::vector<ProjektInfo*> out;
    for (ListHeader* list : {&SysBase->sb_Projekts, &SysBase->sb_PLProjekts}) {
      for (ProjektInfo* p = ListFirstAs<ProjektInfo>(list); p != nullptr; p = ListNextAs(p)) {
        if (FrameOf(p) != nullptr && ::IsWindowVisible(FrameOf(p)->m_hWnd)) out.push_back(p);
      }
    }
    return out;
  }

  // Optional so that the folder is made in SetUp and given up at a chosen point in TearDown, not
  // with the fixture object.
  std::optional<ScratchHome> home_;
  ProgramSettings saved_;
  std::vector<std::string> shown_;
};

bool SameRect(const RECT& r, LONG left, LONG top, LONG right, LONG bottom) {
  return r.left == left && r.top == top && r.right == right && r.bottom == bottom;
}

// A wave and an arrangement laid out at the last exit: the first pass moves
// only the main window, the second brings both project windows back where
// they were, and the start then makes no second arrangement beside them.
TEST_F(StartupLayoutTest, TheWaveAndTheArrangementOfTheLayoutComeBackInTheirWindows) {
  const std::string wav = SoxWave("take");
  ProjektInfo* arrangement = Arrangement("startup-arr", 2, 44100, 30000);
  ASSERT_NE(arrangement, nullptr);
  ASSERT_EQ(projectfile::SaveVipProjekt(arrangement, false, 0), arrangement);
  // Built before CloseProjekt, since the project must not be read after it is closed.
  const std::string vip = std::string(arrangement->pi_Folder) + arrangement->pi_Name + ".VIP";
  ASSERT_EQ(CloseProjekt(arrangement, 0), 1);
  ui::testing::Pump();
  ASSERT_TRUE(Shown().empty());
  // The last four coordinates of a line run left, right, top, bottom: "20 820 30 630" is checked
  // below as left 20, top 30, right 820, bottom 630.
  std::ofstream(Layout(), std::ios::binary) << "MainWindow 0 0 0 0 20 820 30 630 0 1\r\n"
                                            << "\"" << wav << "\" 0 0 0 0 10 410 20 320 0 1\r\n"
                                            << "\"" << vip << "\" 0 0 0 0 50 350 60 260 0 1\r\n"
                                            << "[End]\r\n[Factors]\r\nTimeEnabled=0\r\n";

  ASSERT_TRUE(RestoreStartupLayout(false));
  ui::testing::Pump();
  EXPECT_TRUE(SameRect(MainNormal(), 20, 30, 820, 630));
  EXPECT_EQ(SysBase->sb_ProjektCount + SysBase->sb_PLProjektCount, 0) << "the first pass opens no project";

  ASSERT_TRUE(RestoreStartupLayout(true));
  ui::testing::Pump();
  EXPECT_TRUE(SameRect(MainNormal(), 20, 30, 820, 630)) << "the second pass leaves the main window";
  const std::vector<ProjektInfo*> shown = Shown();
  ASSERT_EQ(shown.size(), 2u);
  ProjektInfo* waveShown = nullptr;
  ProjektInfo* arrangementShown = nullptr;
  // The windows are told apart by their rectangles, so the test doesn't depend on the order in
  // which Shown lists them.
  for (ProjektInfo* p : shown) {
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    ASSERT_TRUE(::GetWindowPlacement(FrameOf(p)->m_hWnd, &wp));
    if (SameRect(wp.rcNormalPosition, 10, 20, 410, 320)) waveShown = p;
    if (SameRect(wp.rcNormalPosition, 50, 60, 350, 260)) arrangementShown = p;
  }
  ASSERT_NE(arrangementShown, nullptr) << "the arrangement's window is where it was";
  ASSERT_NE(waveShown, nullptr) << "the wave's window is where it was";
  EXPECT_NE(waveShown, arrangementShown);
  EXPECT_EQ(arrangementShown->pi_Kind, kProjektVirtual);
  EXPECT_EQ(arrangementShown->pi_Length, 30000);
  EXPECT_EQ(std::string(arrangementShown->pi_Name), "startup-arr");
  ProjektInfo* wave = ListFirstAs<ProjektInfo>(&SysBase->sb_Projekts);
  ASSERT_NE(wave, nullptr);
  // Setting the extension to .wav on the project's path lets the comparison hold whether or not
  // pi_Name carries one.
  EXPECT_EQ(std::filesystem::path(std::string(wave->pi_Folder) + wave->pi_Name).replace_extension(".wav").string(), wav)
      << "the wave itself is open again";
  EXPECT_EQ(NewVirtualProject(), nullptr) << "an arrangement is open: no default one beside it";
  // The message is evaluated when the check fails, which means shown_ has an entry for front() to
  // return.
  EXPECT_TRUE(shown_.empty()) << shown_.front();
  std::filesystem::remove(vip);
}

// No layout, or one that is damaged: the start goes on with the main window
// where it was, an empty default arrangement, and the file as it was.
TEST_F(StartupLayoutTest, AMissingOrDamagedLayoutStartsCleanly) {
  const struct Case {
    const char* what;
    std::optional<std::string> text;  // nothing: no file at all
  } cases[] = {
      {"no file", std::nullopt},
      {"empty", std::string()},
      {"binary", std::string("\x00\xff\x7f\x01\r\n\x80\x90\"", 10)},
      {"numbers missing", std::string("MainWindow 1 2 3\r\n\"/nonexistent/gone.wav\" 1 2\r\n")},
      {"no end, a line far too long", std::string("MainWindow ") + std::string(5000, '9') + "\n" +
                                          std::string(3000, 'x')},
      {"only sections", std::string("[Factors]\r\nMixerEnabled=1\r\n")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears what the previous case wrote, so that "no file" holds wherever it stands in the
    // table.
    std::filesystem::remove(Layout());
    if (c.text) std::ofstream(Layout(), std::ios::binary) << *c.text;
    frame_->MoveWindow(5, 6, 700, 500);
    ui::testing::Pump();
    // Read back after the move instead of assumed, so the later check compares against the
    // position the window really took.
    const RECT before = MainNormal();

    // The result says whether a layout file was there, not whether it could be used: the empty and
    // the binary file both give true, and just the missing one gives false.
    EXPECT_EQ(RestoreStartupLayout(false), c.text.has_value());
    EXPECT_EQ(RestoreStartupLayout(true), c.text.has_value());
    ui::testing::Pump();
    EXPECT_TRUE(SameRect(MainNormal(), before.left, before.top, before.right, before.bottom));
    EXPECT_TRUE(Shown().empty());
    ProjektInfo* made = NewVirtualProject();
    ASSERT_NE(made, nullptr) << "the default arrangement is made";
    EXPECT_EQ(SysBase->sb_PLProjektCount, 1);
    if (c.text) {
      EXPECT_EQ(ReadAll(Layout()), *c.text) << "the file is left as it was";
    } else {
      EXPECT_FALSE(std::filesystem::exists(Layout())) << "no file is made up";
    }
    // Without this the next case would find an arrangement open, and NewVirtualProject would
    // return null as it does in the test above.
    CloseAllProjekte(0);
    ui::testing::Pump();
  }
}

}  // namespace
}  // namespace rx
