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
#include "engine/project/project_shell.h"
#include "engine/tests/project_test_util.h"
#include "platform/ui/bridge/qt_user_bridge.h"
#include "platform/ui/dlg/dialog.h"
#include "platform/ui/dlg/resources.h"
#include "platform/ui/testing/harness.h"
#include "platform/ui/win/app.h"
#include "shell/document/doc_template.h"
#include "shell/objecteditor/default_arrangement.h"
#include "shell/services/main_frame.h"
#include "shell/services/storage_colourwave.h"
#include "shell/services/view_options.h"
#include "shell/view/object_handles.h"
#include "shell/view/open_file.h"
#include "shell/view/project_window.h"
#include "shell/view/section.h"
#include "shell/view/vel4_view.h"
#include "platform/testing/scratch_folder.h"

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
    const std::string path = rx::ScratchFolder() + "/rx-dispopt-" + std::to_string(getpid()) + "-" + name + ".wav";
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

  // Command 32948 from the main window: `act` answers the display options
  // page, which `end` then closes when it is still open; a page a button
  // chose is cancelled unseen. How often the display options opened.
  int Options(const std::function<void(HWND)>& act, int end = IDOK) {
    int opened = 0;
    ui::testing::ModalGuard guard([&](HWND h) {
      if (::GetDlgItem(h, kDrawModeSetSelector) == nullptr) {
        ::PostMessage(h, WM_COMMAND, IDCANCEL, 0);
        return;
      }
      ++opened;
      act(h);
      if (::IsWindow(h) && ui::win::IsInModalLoop(h)) ::SendMessage(h, WM_COMMAND, end, 0);
    });
    frame_->SendMessage(WM_COMMAND, kCmdDisplayOptions, 0);
    for (int i = 0; i < 5; ++i) ui::testing::Pump();
    return opened;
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

// The dialog edits the set the project uses (a wave view's sets 2 and 3
// stand for 0 and 1) with "Active for this project" on; OK gives the
// project the set the box names, turned off the other one, in the wave
// view its derived set.
TEST_F(DisplayOptionsTest, TheProjectsSetIsEditedAndOkGivesItTheSetMadeActive) {
  ProjektInfo* p = OpenTone("active");
  ASSERT_NE(p, nullptr);
  const uint32_t flags = p->pi_Flags;
  struct Case {
    int set;
    bool waveView;
    bool untick;  // turns "Active for this project" off
    int edited;   // the set the selector shows
    int after;
  };
  const Case cases[] = {
      {0, false, false, 0, 0}, {1, false, false, 1, 1}, {2, true, false, 0, 2}, {3, true, false, 1, 3},
      {0, false, true, 0, 1}, {1, false, true, 1, 0},   {3, true, true, 1, 2},  {2, true, true, 0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "set " << c.set << (c.untick ? " turned off" : ""));
    p->pi_Flags = c.waveView ? flags | kPiWaveView : flags & ~kPiWaveView;
    p->pi_ViewOptionSet = c.set;
    int edited = -1;
    bool active = false;
    ASSERT_EQ(Options([&](HWND h) {
                edited = static_cast<int>(SendDlgItemMessage(h, kDrawModeSetSelector, CB_GETCURSEL, 0, 0));
                active = IsDlgButtonChecked(h, kDrawModeActiveCheck) == BST_CHECKED;
                if (c.untick) {
                  CheckDlgButton(h, kDrawModeActiveCheck, BST_UNCHECKED);
                  SendMessage(h, WM_COMMAND, kDrawModeActiveCheck, 0);
                }
              }),
              1);
    EXPECT_EQ(edited, c.edited);
    EXPECT_TRUE(active);
    EXPECT_EQ(p->pi_ViewOptionSet, c.after);
  }
  p->pi_Flags = flags;
}

// A wave whose set changes between one with the vertical auto zoom and one
// without shows all its values again; staying in its set, or changing to
// one that zooms alike, keeps the zoom the user chose.
TEST_F(DisplayOptionsTest, ChangingToASetThatZoomsOtherwiseShowsAllValues) {
  ProjektInfo* p = OpenTone("autozoom");
  ASSERT_NE(p, nullptr);
  p->pi_Flags &= ~kPiWaveView;
  const ViewOptionSet first = GetViewOptionSet(0), second = GetViewOptionSet(1);
  struct Case {
    uint32_t zoom0, zoom1;  // the auto zoom bit of sets 0 and 1
    int set;
    bool untick;  // turns "Active for this project" off: the other set
    bool shownAll;
  };
  const Case cases[] = {
      {0x8, 0, 0, false, false}, {0x8, 0, 0, true, true}, {0x8, 0, 1, true, true}, {0x8, 0, 1, false, false},
      {0, 0x8, 0, false, false}, {0, 0x8, 0, true, true}, {0x8, 0x8, 0, true, false}, {0, 0, 1, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "zoom " << c.zoom0 << "/" << c.zoom1 << " from set " << c.set
                                    << (c.untick ? " to the other" : ""));
    PutViewOptionSet(0, {first.objectWord, (first.secondWord & ~0x8u) | c.zoom0, first.moveThreshold});
    PutViewOptionSet(1, {second.objectWord, (second.secondWord & ~0x8u) | c.zoom1, second.moveThreshold});
    p->pi_ViewOptionSet = c.set;
    ViewMapping* m = GetActiveMapping(p);
    ASSERT_NE(m, nullptr);
    m->vm_ValueBottom = -5;
    m->vm_ValueTop = 5;
    ASSERT_EQ(Options([&](HWND h) {
                if (c.untick) {
                  CheckDlgButton(h, kDrawModeActiveCheck, BST_UNCHECKED);
                  SendMessage(h, WM_COMMAND, kDrawModeActiveCheck, 0);
                }
              }),
              1);
    m = GetActiveMapping(p);
    EXPECT_EQ(m->vm_ValueBottom != -5 || m->vm_ValueTop != 5, c.shownAll)
        << m->vm_ValueBottom << ".." << m->vm_ValueTop;
  }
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
    EXPECT_EQ(Options(c.act), 1);
    EXPECT_EQ(words[0] & c.set0On, c.set0On);
    EXPECT_EQ(words[0] & c.set0Off, 0u);
    EXPECT_EQ(words[1] & c.set1On, c.set1On);
    EXPECT_EQ(words[1] & c.set1Off, 0u);
    EXPECT_EQ(second[0] & 0x20, c.second0On);
  }
}

// Every option box against its bit: a set bit shows the box ticked (or
// clear, for the boxes that stand for a cleared bit), a clear one the
// other way, and the box turned round on OK turns round that bit and no
// other of either word.
TEST_F(DisplayOptionsTest, EveryOptionBoxShowsItsBitAndTurnsOnlyItRound) {
  uint32_t* words = ViewOptionWords();
  uint32_t* second = ViewOptionWords2();
  const struct Box {
    int id;
    uint32_t bit;
    bool inverted, secondWord;
  } boxes[] = {
      {125, 0x1, false, false},        {126, 0x2, false, false},        {127, 0x4, false, false},
      {128, 0x8, false, false},        {136, 0x10, false, false},       {148, 0x20, false, false},
      {138, 0x40, false, false},       {242, 0x80, false, false},       {298, 0x200, false, false},
      {244, 0x400, false, false},      {246, 0x800, false, false},      {248, 0x1000, false, false},
      {250, 0x2000, false, false},     {139, 0x4000, true, false},      {252, 0x8000, true, false},
      {141, 0x20000, false, false},    {499, 0x40000, false, false},    {143, 0x80000, false, false},
      {257, 0x800000, true, false},    {258, 0x4000000, false, false},  {262, 0x8000000, false, false},
      {254, 0x20000000, false, false}, {268, 0x40000000, true, false},  {270, 0x80000000u, true, false},
      {145, 0x1, false, true},         {274, 0x2, false, true},         {4119, 0x4, false, true},
      {639, 0x8, false, true},         {147, 0x10, false, true},
  };
  // The wave shape drawn and the track controls on, so that every box that
  // depends on them is enabled; the bits 0x100 and 0x10000 are no box's.
  const uint32_t base = 0x1 | 0x40 | 0x100 | 0x10000;
  ProjektInfo* p = OpenTone("boxes");
  ASSERT_NE(p, nullptr);
  for (const Box& b : boxes) {
    for (const bool on : {false, true}) {
      SCOPED_TRACE(testing::Message() << "box " << b.id << (on ? " with its bit set" : " with its bit clear"));
      uint32_t object = b.secondWord ? base : (on ? base | b.bit : base & ~b.bit);
      uint32_t more = b.secondWord && on ? b.bit : 0;
      words[0] = object;
      second[0] = more;
      p->pi_ViewOptionSet = 0;
      ASSERT_EQ(Options([&](HWND h) {
                  const bool ticked = ::IsDlgButtonChecked(h, b.id) == BST_CHECKED;
                  EXPECT_EQ(ticked, on != b.inverted);
                  ::CheckDlgButton(h, b.id, ticked ? BST_UNCHECKED : BST_CHECKED);
                }),
                1);
      (b.secondWord ? more : object) ^= b.bit;
      // The bit that the track controls take with them.
      if (b.bit == 0x40 && !b.secondWord) object &= ~0x200u;
      EXPECT_EQ(words[0], object);
      EXPECT_EQ(second[0], more);
    }
  }
}

// Each wave shape and each colour choice against its bits: the choice the
// words hold is the one shown, and the one chosen is stored, in the object
// word or, for the track colours, the second word.
TEST_F(DisplayOptionsTest, EachChoiceShowsAndStoresItsBits) {
  uint32_t* words = ViewOptionWords();
  uint32_t* second = ViewOptionWords2();
  const struct Choice {
    int id;
    uint32_t bits, secondBits;
    std::vector<int> group;
  } choices[] = {
      {3856, 0, 0, {3856, 3857, 3858, 3859}},
      {3857, 0x200000, 0, {3856, 3857, 3858, 3859}},
      {3858, 0x100000, 0, {3856, 3857, 3858, 3859}},
      {3859, 0x1000000, 0, {3856, 3857, 3858, 3859}},
      {256, 0, 0, {256, 266, 264, 272, 276}},
      {266, 0x400000, 0, {256, 266, 264, 272, 276}},
      {264, 0x10000000, 0, {256, 266, 264, 272, 276}},
      {272, 0x2000000, 0, {256, 266, 264, 272, 276}},
      {276, 0, 0x20, {256, 266, 264, 272, 276}},
  };
  const uint32_t base = 0x1 | 0x40;
  ProjektInfo* p = OpenTone("choices");
  ASSERT_NE(p, nullptr);
  for (const Choice& c : choices) {
    SCOPED_TRACE(c.id);
    // Shown: the words hold this choice.
    words[0] = base | c.bits;
    second[0] = c.secondBits;
    p->pi_ViewOptionSet = 0;
    std::vector<int> ticked;
    EXPECT_EQ(Options(
                  [&](HWND h) {
                    for (int id : c.group) {
                      if (::IsDlgButtonChecked(h, id) == BST_CHECKED) ticked.push_back(id);
                    }
                  },
                  IDCANCEL),
              1);
    EXPECT_EQ(ticked, std::vector<int>{c.id});
    // Stored: chosen over another choice of its group.
    const int other = c.group[c.id == c.group[1] ? 2 : 1];
    const Choice* was = nullptr;
    for (const Choice& o : choices) was = o.id == other ? &o : was;
    ASSERT_NE(was, nullptr);
    words[0] = base | was->bits;
    second[0] = was->secondBits;
    EXPECT_EQ(Options([&](HWND h) {
                for (int id : c.group) ::CheckDlgButton(h, id, id == c.id ? BST_CHECKED : BST_UNCHECKED);
              }),
              1);
    EXPECT_EQ(words[0], base | c.bits);
    EXPECT_EQ(second[0], c.secondBits);
  }
}

// Every page button ends the page as OK does (what was set is kept) and
// leaves its page's command for the main window, which gets it once the
// dialog is gone; this page's own button leaves the dialog open.
TEST_F(DisplayOptionsTest, EachPageButtonKeepsThePageAndPostsItsCommand) {
  const struct {
    int button;
    unsigned posted;  // 0: none, the dialog stays
  } cases[] = {{661, 33815}, {658, 33816}, {657, 33879}, {663, 33880},
               {660, 32808}, {659, 33521}, {664, 39820}, {662, 0}};
  uint32_t* words = ViewOptionWords();
  ProjektInfo* p = OpenTone("pages");
  ASSERT_NE(p, nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    words[0] = 0x1 | 0x40;
    p->pi_ViewOptionSet = 0;
    bool stayed = false;
    ui::testing::ModalGuard guard([&](HWND h) {
      if (::GetDlgItem(h, kDrawModeSetSelector) == nullptr) return;
      ::CheckDlgButton(h, 128, BST_CHECKED);
      ::SendMessage(h, WM_COMMAND, MAKEWPARAM(c.button, BN_CLICKED), 0);
      stayed = ::IsWindow(h) && ui::win::IsInModalLoop(h);
      if (stayed) ::SendMessage(h, WM_COMMAND, IDCANCEL, 0);
    });
    frame_->SendMessage(WM_COMMAND, kCmdDisplayOptions, 0);
    std::vector<unsigned> posted;
    MSG m{};
    while (::PeekMessage(&m, frame_->m_hWnd, WM_COMMAND, WM_COMMAND, PM_REMOVE)) posted.push_back(LOWORD(m.wParam));
    EXPECT_EQ(posted, c.posted == 0 ? std::vector<unsigned>{} : std::vector<unsigned>{c.posted});
    EXPECT_EQ(stayed, c.posted == 0);
    EXPECT_EQ((words[0] & 0x8) != 0, c.posted != 0) << "kept as with OK, else taken back";
  }
}

// Every page tab is one of the dialog's own buttons: the Drawing tab, this
// page's, stands ticked and pressed, no other one ticked.
TEST_F(DisplayOptionsTest, EveryPageTabShowsWhetherItIsThisPage) {
  const int tabs[] = {658, 657, 659, 664, 663, 660, 662, 661};
  constexpr int kDrawingTab = 662;
  const auto corner = [](HWND button) {
    const QImage img = ui::testing::Snapshot(button);
    return ui::testing::PixelAt(img, 0, 0) & 0xFFFFFF;
  };
  ProjektInfo* p = OpenTone("tabs");
  ASSERT_NE(p, nullptr);
  std::vector<std::string> wrong;
  int seen = 0;
  ui::testing::ModalGuard guard([&](HWND h) {
    if (::GetDlgItem(h, kDrawModeSetSelector) == nullptr) return;
    ui::testing::Pump();
    for (const int tab : tabs) {
      const HWND w = ::GetDlgItem(h, tab);
      if (w == nullptr) {
        wrong.push_back("missing " + std::to_string(tab));
        continue;
      }
      ++seen;
      const bool own = tab == kDrawingTab;
      if ((::SendMessage(w, BM_GETCHECK, 0, 0) == BST_CHECKED) != own) wrong.push_back("ticked " + std::to_string(tab));
      // The pressed face of this page's tab: its dark ring at the top left.
      if (own && corner(w) == 0xFFFFFF) wrong.push_back("raised " + std::to_string(tab));
    }
    ::SendMessage(h, WM_COMMAND, IDCANCEL, 0);
  });
  frame_->SendMessage(WM_COMMAND, kCmdDisplayOptions, 0);
  EXPECT_EQ(seen, 8);
  EXPECT_TRUE(wrong.empty()) << ::testing::PrintToString(wrong);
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

// OK redraws every project window with the new options: the wave
// projects' as well as the arrangements'.
TEST_F(DisplayOptionsTest, OkRedrawsTheWaveProjectsAndTheArrangements) {
  ProjektInfo* wave = OpenTone("redrawn");
  ASSERT_NE(wave, nullptr);
  ProjektInfo* arrangement = NewVirtualProject();
  ASSERT_NE(arrangement, nullptr);
  int waveRedraws = 0, arrangementRedraws = 0;
  GetShellHooks().refreshWindow = [&](ProjektInfo* p, int) {
    waveRedraws += p == wave;
    arrangementRedraws += p == arrangement;
  };
  RunCommand("50", IDOK);
  GetShellHooks().refreshWindow = nullptr;
  EXPECT_GE(waveRedraws, 1);
  EXPECT_GE(arrangementRedraws, 1);
}

// The program keeps four sets: a number outside 0..3 reads and stores the
// nearest of them, never a word beyond; sets 2 and 3 read the thresholds
// of 0 and 1 and store none of their own.
TEST_F(DisplayOptionsTest, ASetNumberOutsideTheFourIsTheNearestSet) {
  for (int i = 0; i < 4; ++i) {
    PutViewOptionSet(i, {0x100u + static_cast<uint32_t>(i), 0x200u + static_cast<uint32_t>(i), 300 + i});
  }
  const uint32_t beyond = ViewOptionWords()[4], beyond2 = ViewOptionWords2()[4];
  const struct Read {
    int set;
    ViewOptionSet seen;
  } reads[] = {{-1, {0x100, 0x200, 300}}, {0, {0x100, 0x200, 300}}, {1, {0x101, 0x201, 301}},
               {2, {0x102, 0x202, 300}},  {3, {0x103, 0x203, 301}}, {4, {0x103, 0x203, 301}},
               {99, {0x103, 0x203, 301}}};
  for (const Read& r : reads) {
    SCOPED_TRACE(r.set);
    EXPECT_EQ(GetViewOptionSet(r.set), r.seen);
  }
  PutViewOptionSet(4, {0x777, 0x888, 500});
  EXPECT_EQ(GetViewOptionSet(3), (ViewOptionSet{0x777, 0x888, 301}));
  EXPECT_EQ(ViewOptionWords()[4], beyond);
  EXPECT_EQ(ViewOptionWords2()[4], beyond2);
  PutViewOptionSet(-1, {0x555, 0x666, 600});
  EXPECT_EQ(GetViewOptionSet(0), (ViewOptionSet{0x555, 0x666, 600}));
  EXPECT_EQ(GetViewOptionSet(1), (ViewOptionSet{0x101, 0x201, 301}));
}

// The colours of every open wave are made anew at the length set, the last
// one opened as well as the first, whatever other bits its type word has;
// a wave whose type word has bit 0x8 or 0x8000 is passed over and keeps
// what it had.
TEST_F(DisplayOptionsTest, EveryOpenWavesColoursFollowTheLengthSet) {
  const struct Wave {
    const char* name;
    int32_t typeBits;
    bool passedOver;
  } waves[] = {{"first", 0, false},      {"skipped8", 0x8, true}, {"second", 0x1 | 0x4000, false},
               {"skipped8000", 0x8000, true}, {"third", 0x10000, false}};
  std::vector<SampleInfo*> samples;
  for (const Wave& w : waves) {
    ProjektInfo* p = OpenTone(w.name);
    ASSERT_NE(p, nullptr);
    samples.push_back(ListFirstAs<SampleInfo>(&p->pi_Samples));
  }
  ToggleColourWaveformDisplay(nullptr);
  for (SampleInfo* s : samples) {
    FreeColourData(s);
    PrepareColourData(s);
    FinishColourData(s);
  }
  for (size_t i = 0; i < samples.size(); ++i) {
    ProjektInfo* p = nullptr;
    for (ProjektInfo* q = ListFirstAs<ProjektInfo>(&SysBase->sb_Projekts); q; q = ListNextAs(q))
      if (ListFirstAs<SampleInfo>(&q->pi_Samples) == samples[i]) p = q;
    ASSERT_NE(p, nullptr);
    p->pi_ProjectType |= waves[i].typeBits;
  }
  EXPECT_EQ(RunCommand("100", IDOK), "50");
  for (size_t i = 0; i < samples.size(); ++i) {
    SCOPED_TRACE(waves[i].name);
    SampleColourData d;
    ASSERT_TRUE(CopySampleColourData(samples[i], &d));
    EXPECT_EQ(d.framesPerColour, waves[i].passedOver ? 2205 : 4410);
    EXPECT_EQ(IsColourDataIncomplete(samples[i]), waves[i].passedOver);
  }
}
}  // namespace
}  // namespace rx
