// The display options through the main window's command 32948: the colour
// waveform's segment length, held to its bounds, and the colour data of the
// open wave projects made anew at it while the colour waveform is shown.
#include "shell/tests/wave_project_mode.h"
#include "shell/objecteditor/draw_mode_dialog.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/lists.h"
#include "engine/tests/project_test_util.h"
#include "platform/ui/bridge/qt_user_bridge.h"
#include "platform/ui/dlg/dialog.h"
#include "platform/ui/dlg/resources.h"
#include "platform/ui/testing/harness.h"
#include "platform/ui/win/app.h"
#include "shell/document/doc_template.h"
#include "shell/services/main_frame.h"
#include "shell/services/storage_colourwave.h"
#include "shell/services/view_options.h"
#include "shell/view/object_handles.h"
#include "shell/view/open_file.h"
#include "shell/view/project_window.h"
#include "shell/view/vel4_view.h"

namespace rx {
namespace {

class DisplayOptionsTest : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    // OK changes the program's view option sets and handle sizes: the
    // later tests of the run find them as they were.
    for (int i = 0; i < 4; ++i) {
      savedSets_[i] = GetViewOptionSet(i);
      savedHandles_[i] = {ViewHandleWidths()[i], ViewHandleHeights()[i]};
    }
    ui::testing::ResetEnvironment();
    ui::InstallQtUserBridge();
    ui::SetDialogAnswerer([](const ui::DialogQuestion&) -> std::optional<int> { return 1; });
    ui::dlg::ProgramModule().AddMenu(179, {ui::dlg::MenuPopup("&File", {ui::dlg::MenuCommand(ID_APP_EXIT, "E&xit")})});
    app_ = new CWinApp("restorix-display-options-test");
    frame_ = new CMainFrame;
    ASSERT_TRUE(frame_->LoadFrame(179));
    app_->m_pMainWnd = frame_;
    frame_->MoveWindow(0, 0, 900, 600);
    frame_->ShowWindow(SW_SHOW);
    SetProjectViewClass(RUNTIME_CLASS(CVel4View));
    tmpl_ = MakeProjectWindowTemplate();
    InstallProjectWindows(tmpl_);
  }
  void TearDown() override {
    ui::SetDialogAnswerer([](const ui::DialogQuestion& q) -> std::optional<int> {
      return q.text.find("was changed") != std::string::npos ? 2 : 1;
    });
    if (IsColourWaveformOn()) ToggleColourWaveformDisplay(nullptr);
    SetColourIntervalMs(kDefaultColourIntervalMs);
    CloseAllProjekte(0);
    ui::testing::Pump();
    RemoveProjectWindows();
    SetProjectViewClass(nullptr);
    if (frame_ != nullptr && IsWindow(frame_->m_hWnd)) frame_->DestroyWindow();
    ui::testing::Pump();
    delete app_;
    ui::SetDialogAnswerer({});
    for (const std::string& f : files_) projecttest::RemoveWithCompanions(f);
    for (int i = 0; i < 4; ++i) {
      PutViewOptionSet(i, savedSets_[i]);
      ViewHandleWidths()[i] = savedHandles_[i].first;
      ViewHandleHeights()[i] = savedHandles_[i].second;
    }
    ProjectTest::TearDown();
  }
  // A second of a sox-made tone, opened into its window.
  ProjektInfo* OpenTone(const char* name) {
    const std::string path = "/tmp/rx-dispopt-" + std::to_string(getpid()) + "-" + name + ".wav";
    const std::string cmd = "sox -n -r 44100 -c 1 -b 16 " + path + " synth 1 sine 440 vol 0.5 2>/dev/null";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    files_.push_back(path);
    // The display settings are those of a wave window: the tone opens in one.
    WaveProjectMode waveWindow;
    return OpenFileByType(path, 0, 1, nullptr, nullptr, 0);
  }
  // Command 32948 from the main window; `typed` goes into the segment
  // field, then OK or Cancel. What the field showed at the start.
  // `check` (0 or 1, -1 leaves it) sets "Draw background", which
  // `checkShown` receives as the dialog showed it.
  std::string RunCommand(const std::string& typed, int button, int check = -1, int* checkShown = nullptr) {
    std::string shown;
    int opened = 0;
    ui::testing::ModalGuard guard([&](HWND h) {
      if (::GetDlgItem(h, kDrawModeSegmentEdit) == nullptr) return;
      ++opened;
      shown = GetDlgItemString(h, kDrawModeSegmentEdit);
      if (checkShown != nullptr) *checkShown = ::IsDlgButtonChecked(h, kDrawModeBackgroundCheck) == BST_CHECKED ? 1 : 0;
      if (check >= 0) ::CheckDlgButton(h, kDrawModeBackgroundCheck, check != 0 ? BST_CHECKED : BST_UNCHECKED);
      if (const char* grab = std::getenv("RX_DIALOG_GRAB")) {  // a look under Xvfb
        for (int i = 0; i < 20; ++i) ui::testing::Pump();
        EXPECT_EQ(std::system((std::string("import -window root '") + grab + "-display-options.png'").c_str()), 0);
      }
      ::SetDlgItemText(h, kDrawModeSegmentEdit, typed.c_str());
      ::PostMessage(h, WM_COMMAND, button, 0);
    });
    frame_->SendMessage(WM_COMMAND, kCmdDisplayOptions, 0);
    ui::testing::Pump();
    EXPECT_EQ(opened, 1) << "the dialog did not open once";
    EXPECT_EQ(guard.watchdogFired(), 0);
    return shown;
  }

  CWinApp* app_ = nullptr;
  CMainFrame* frame_ = nullptr;
  CVelMultiDocTemplate* tmpl_ = nullptr;
  std::vector<std::string> files_;
  ViewOptionSet savedSets_[4];
  std::pair<int, int> savedHandles_[4];
};

TEST_F(DisplayOptionsTest, TheSegmentLengthIsHeldToItsBoundsAndTheColourDataFollowsIt) {
  ProjektInfo* p = OpenTone("tone");
  ASSERT_NE(p, nullptr);
  SampleInfo* s = ListFirstAs<SampleInfo>(&p->pi_Samples);
  ASSERT_FALSE(IsColourWaveformOn());
  ToggleColourWaveformDisplay(nullptr);
  ASSERT_EQ(EnsureColourData(p), 0);
  ASSERT_NE(GetSampleColourData(s), nullptr);
  ASSERT_EQ(GetSampleColourData(s)->framesPerColour, 2205);
  struct Case {
    const char* typed;
    int button;
    const char* shownBefore;
    int32_t ms;
  };
  const Case cases[] = {
      {"5", IDOK, "50", 10},            // below the bounds
      {"20000", IDOK, "10", 10000},     // above them
      {"120", IDCANCEL, "10000", 10000},  // Cancel keeps the length
      {"no number", IDOK, "10000", 10000},
      {"100", IDOK, "10000", 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(RunCommand(c.typed, c.button), c.shownBefore);
    EXPECT_EQ(ColourIntervalMs(), c.ms);
    // The shown wave's colours are made at the length now set, whole.
    SampleColourData d;
    ASSERT_TRUE(CopySampleColourData(s, &d));
    EXPECT_EQ(d.framesPerColour, 44100 * c.ms / 1000);
    EXPECT_EQ(static_cast<int64_t>(d.colours.size()), 44100 / d.framesPerColour + 1);
    EXPECT_FALSE(IsColourDataIncomplete(s));
  }
  // With the colour waveform off the length is set but nothing is made.
  ToggleColourWaveformDisplay(nullptr);
  FreeColourData(s);
  RunCommand("200", IDOK);
  EXPECT_EQ(ColourIntervalMs(), 200);
  EXPECT_EQ(GetSampleColourData(s), nullptr);
}

// "Draw background" switches the filled object boxes of the edited view
// option set: the active project's, the second set without a project;
// Cancel keeps the bit, the set's other options stay.
TEST_F(DisplayOptionsTest, DrawBackgroundSwitchesTheFilledObjectsOfTheEditedSet) {
  uint32_t* words = ViewOptionWords();
  const uint32_t kept0 = words[0], kept1 = words[1];
  words[0] = kept0 & ~kDrawModeBackgroundBit;
  words[1] = kept1 & ~kDrawModeBackgroundBit;
  struct Case {
    bool project;
    int check, button;
    int shown;  // what the box showed
    bool set0, set1;
  };
  const Case cases[] = {
      {false, 1, IDOK, 0, false, true},      // no project: the second set
      {false, 0, IDCANCEL, 1, false, true},  // Cancel keeps it
      {true, 1, IDOK, 0, true, true},        // the project's set 0
      {true, 0, IDOK, 1, false, true},
  };
  ProjektInfo* p = nullptr;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.project << " " << c.check << " " << c.button);
    if (c.project && p == nullptr) {
      p = OpenTone("filled");
      ASSERT_NE(p, nullptr);
      ASSERT_EQ(p->pi_ViewOptionSet, 0);
    }
    int shown = -1;
    (void)RunCommand("50", c.button, c.check, &shown);
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ((words[0] & kDrawModeBackgroundBit) != 0, c.set0);
    EXPECT_EQ((words[1] & kDrawModeBackgroundBit) != 0, c.set1);
    EXPECT_EQ(words[0] & ~kDrawModeBackgroundBit, kept0 & ~kDrawModeBackgroundBit);
  }
  words[0] = kept0;
  words[1] = kept1;
}

// The option boxes as the dialog stores them into the edited set: a box
// that stands for a cleared bit, the peak meters that go with the track
// controls, the choices of one among several, the set switch that keeps
// what was edited in the other set, and a page button that applies this
// page before the other opens.
TEST_F(DisplayOptionsTest, TheOptionBoxesStoreTheirBitsIntoTheEditedSets) {
  uint32_t* words = ViewOptionWords();
  uint32_t* second = ViewOptionWords2();
  struct Case {
    const char* name;
    std::function<void(HWND)> act;
    uint32_t set0On, set0Off, set1On, set1Off, second0On;
  };
  auto click = [](HWND h, int id) { ::SendMessage(h, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); };
  auto box = [](HWND h, int id, bool on) { ::CheckDlgButton(h, id, on ? BST_CHECKED : BST_UNCHECKED); };
  const Case cases[] = {
      {"Switch/Control off clears Peak-meter too", [&](HWND h) { box(h, 138, false); }, 0, 0x40 | 0x200, 0, 0, 0},
      {"Object characteristics off sets its bit", [&](HWND h) { box(h, 139, false); }, 0x4000, 0, 0, 0, 0},
      {"Transparent chooses Red/Blue", [&](HWND h) {
         box(h, 3856, false);
         box(h, 3858, true);
         click(h, 3858);
       }, 0x100000 | 0x400000, 0x200000 | 0x1000000 | 0x10000000 | 0x2000000, 0, 0, 0},
      {"the fifth colour choice is a second-word bit", [&](HWND h) {
         for (int id : {256, 266, 264, 272}) box(h, id, false);
         box(h, 276, true);
       }, 0, 0x400000 | 0x10000000 | 0x2000000, 0, 0, 0x20},
      {"the set switch keeps both sets' edits", [&](HWND h) {
         box(h, 126, false);
         ::SendDlgItemMessage(h, kDrawModeSetSelector, CB_SETCURSEL, 1, 0);
         ::SendMessage(h, WM_COMMAND, MAKEWPARAM(kDrawModeSetSelector, CBN_SELCHANGE), 0);
         EXPECT_EQ(::IsDlgButtonChecked(h, 126), BST_CHECKED) << "set 1 shows its own names box";
         box(h, 127, true);
       }, 0, 0x2, 0x4 | 0x2, 0, 0},
      {"a page button applies this page first", [&](HWND h) {
         box(h, 128, true);
         click(h, 657);
       }, 0x8, 0, 0, 0, 0},
  };
  ProjektInfo* p = OpenTone("options");
  ASSERT_NE(p, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    words[0] = words[1] = kViewTrackHeaders | kViewMeters | 0x1 | 0x2;
    second[0] = second[1] = 0;
    p->pi_ViewOptionSet = 0;
    int opened = 0;
    ui::testing::ModalGuard guard([&](HWND h) {
      // The page a button chose is not looked at here.
      if (::GetDlgItem(h, kDrawModeSetSelector) == nullptr) {
        ::PostMessage(h, WM_COMMAND, IDCANCEL, 0);
        return;
      }
      ++opened;
      c.act(h);
      if (::IsWindow(h) && ui::win::IsInModalLoop(h)) ::SendMessage(h, WM_COMMAND, IDOK, 0);
    });
    frame_->SendMessage(WM_COMMAND, kCmdDisplayOptions, 0);
    for (int i = 0; i < 5; ++i) ui::testing::Pump();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(words[0] & c.set0On, c.set0On);
    EXPECT_EQ(words[0] & c.set0Off, 0u);
    EXPECT_EQ(words[1] & c.set1On, c.set1On);
    EXPECT_EQ(words[1] & c.set1Off, 0u);
    EXPECT_EQ(second[0] & 0x20, c.second0On);
  }
}

// The wave views' sets follow the user's sets on OK, and large handles
// make larger handle boxes.
TEST_F(DisplayOptionsTest, OkDerivesTheWaveViewSetsAndTheHandleSizes) {
  uint32_t* words = ViewOptionWords();
  words[0] = 0x80000 | 0x2 | 0x400;
  words[1] = 0x1;
  ViewOptionWords2()[0] = 0x7;
  ViewOptionWords2()[1] = 0;
  ProjektInfo* p = OpenTone("derived");
  ASSERT_NE(p, nullptr);
  p->pi_ViewOptionSet = 0;
  RunCommand("50", IDOK);
  EXPECT_EQ(words[2], (words[0] & 0x1244B400u) | 0x60014001u);
  EXPECT_EQ(words[3], (words[1] & 0x1244B400u) | 0x60014001u);
  EXPECT_EQ(ViewOptionWords2()[2], 0x2u);
  EXPECT_EQ(ViewHandleWidths()[0], 8);
  EXPECT_EQ(ViewHandleHeights()[0], 10);
  EXPECT_EQ(ViewHandleWidths()[1], 5);
  EXPECT_EQ(ViewHandleHeights()[1], 7);
}

}  // namespace
}  // namespace rx
