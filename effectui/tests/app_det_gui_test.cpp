// The "Remove applause" dialog in the UI test harness: its buttons, the
// sensitivity slider and the undo snapshot of the command around it.
#include "effectui/services/app_det_gui.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "guikit/framework/skin_data.h"
#include "guikit/tests/recorded_controls.h"
#include "platform/base/userbridge.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/testing/fixture.h"
#include "platform/ui/testing/source_dir.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace {

// Drives the applause command and its dialog against an in-memory project that records cuts,
// restores, marker edits and playback toggles, and a synthetic recording with one stretch of
// applause colour. A script is handed to OnModalLoop before DoModal starts; it sends messages to
// the open dialog and ends it with OK or Cancel. Run wraps this in RemoveApplauseCommand, so the
// snapshot is in play, while other tests open the dialog alone. Assertions then read the project,
// the detector and the values copied out of the dialog.
struct MarkerProject : ApplauseProject {
  std::vector<ApplauseMarker> markers;
  int cuts = 0, restored = 0, dropped = 0;
  int64_t cursor = 0;
  std::vector<ApplauseMarker> Markers() const override {
    auto m = markers;
    // Sorts a copy: the stored vector stays in insertion order, so a test that wants the earliest
    // marker has to ask Markers(), not the field.
    std::stable_sort(m.begin(), m.end(), [](auto& a, auto& b) { return a.position < b.position; });
    return m;
  }
  bool AddMarker(const std::string& name, int64_t position) override {
    markers.push_back({name, position});
    return true;
  }
  void DeleteMarker(const std::string& name, int64_t position) override {
    // Name and position must both match; identical duplicates all go in one call.
    std::erase_if(markers, [&](auto& m) { return m.name == name && m.position == position; });
  }
  int SampleRate() const override { return 44100; }
  // One hour, 158,760,000 frames, well past the recording's end at 3000 * 2205 = 6,615,000.
  int64_t LastObjectEnd() const override { return 44100LL * 3600; }
  bool failCut = false;
  // The count rises before the result is chosen, so a cut that fails is still counted as tried.
  bool CutRange(int64_t, int64_t, int, int) override { return ++cuts, !failCut; }
  bool JoinObjectsAtCut(int64_t, int) override { return true; }
  bool DeleteObjectAt(int64_t) override { return true; }
  bool TakeSnapshot() override { return true; }
  void RestoreSnapshot() override { ++restored; }
  void DropSnapshot() override { ++dropped; }
  int plays = 0;
  void TogglePlay() override { ++plays; }
  int64_t Cursor() const override { return cursor; }
  void SetCursor(int64_t p) override { cursor = p; }
};

// Applause-coloured units 500..799 among grey ones, one colour per 2205 frames.
ApplauseObject Recording() {
  ApplauseObject o;
  o.framesPerColour = 2205;
  o.sampleEnd = 3000 * 2205;
  o.colours.assign(3000, 0x5A5A5A);
  // Shifts bind before the ors, giving 0xB9C0CD with 205 in the lowest byte. Units 500 to 799
  // cover frames 1,102,500 up to 1,764,000, which is 25 s to 40 s at 44100 Hz.
  for (int u = 500; u < 800; ++u) o.colours[static_cast<size_t>(u)] = 205 | 192 << 8 | 185 << 16;
  return o;
}

class AppDetGuiTest : public rx::ui::testing::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    RegisterStandardControls();
    rx::SetSkinFolder(RX_SOURCE_DIR + "/data/bitmaps");
    // A fatal failure in SetUp keeps the test body from running, so no test goes on with a
    // detector that has no colours.
    ASSERT_TRUE(detector.CollectColours());
  }
  void TearDown() override {
    rx::SetSkinFolder("");
    // This setting outlives the dialog; left on, it would leak into the next test.
    KeepColourWaveform() = false;
    WindowTest::TearDown();
    // The bridge is a member and dies with the fixture after TearDown, so the former one must be
    // back in place by now.
    rx::platform::SetUserBridge(previous);
  }
  // The command with the dialog; `clicks` are sent to it in order.
  bool Run(const std::vector<int>& clicks) {
    OnModalLoop([clicks](HWND dlg) {
      for (int id : clicks) {
        if (id == CAppDetGui::kSensitivity) {
          HWND bar = GetDlgItem(dlg, id);
          SendMessage(bar, TBM_SETPOS, TRUE, 90);
          SendMessage(dlg, WM_HSCROLL, TB_THUMBPOSITION, reinterpret_cast<LPARAM>(bar));
          // The timer message is sent by hand, so the detection that follows a slider move runs
          // inside the script without waiting for real time.
          SendMessage(dlg, WM_TIMER, CAppDetGui::kDetectTimer, 0);
        } else {
          SendMessage(dlg, WM_COMMAND, static_cast<WPARAM>(id), 0);
        }
      }
    });
    auto detect = [&](ApplausePassages* out) { return detector.Detect(0.5f, out); };
    return RemoveApplauseCommand(&project, &detector, detect, [&] {
      CAppDetGui dialog(&detector, &project);
      const bool ok = dialog.DoModal() == IDOK;
      // The dialog is local to this callback, so its results are copied to the fixture before it
      // is destroyed.
      mode = dialog.Mode();
      sensitivity = dialog.Sensitivity();
      return ok;
    });
  }
  rx::platform::ScriptedUserBridge bridge;
  // Members initialise in declaration order: bridge must stand above this line, because it is
  // installed here, before SetUp runs.
  rx::platform::UserBridge* previous = rx::platform::SetUserBridge(&bridge);
  ApplauseDetector detector{{Recording()}};
  MarkerProject project;
  // -1 stays in place as long as Run has not shown a dialog.
  int mode = -1, sensitivity = -1;
};

TEST_F(AppDetGuiTest, CancelRestoresTheSnapshot) {
  EXPECT_FALSE(Run({CAppDetGui::kMarkerOnly, IDCANCEL}));
  EXPECT_EQ(project.restored, 1);
  EXPECT_EQ(project.cuts, 0);
}

TEST_F(AppDetGuiTest, WithoutItsLayoutTheDialogEndsAsCancel) {
  // The process id makes a folder name that nothing has created, so no layout can be found there.
  rx::SetSkinFolder(::testing::TempDir() + "/no-skins-" + std::to_string(::getpid()));
  CAppDetGui dialog(&detector, &project);
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  auto detect = [&](ApplausePassages* out) { return detector.Detect(0.5f, out); };
  EXPECT_FALSE(RemoveApplauseCommand(&project, &detector, detect, [&] {
    CAppDetGui again(&detector, &project);
    return again.DoModal() == IDOK;
  }));
  // Two dialogs failed to open but there is one restore: it belongs to the command, not to the
  // dialog run by itself.
  EXPECT_EQ(project.restored, 1);
}

// The layout takes over every control by its name; the choices are skinned
// buttons and texts that keep their check state.
TEST_F(AppDetGuiTest, TheLayoutBindsEveryControlAndTheChoicesAreSkinned) {
  int bound = 0, records = 0;
  bool skinned = false, checkedFollows = false;
  CAppDetGui dialog(&detector, &project);
  OnModalLoop([&](HWND dlg) {
    rx::recordedcontrols::ExpectRecordedControls(dlg, "effectui/tests", "object-detection-opened");
    records = static_cast<int>(dialog.LayoutControls().size());
    // Each record with a live window adds 1, so 18 records and 18 bound means no name in the
    // layout was left without its control.
    for (const auto& r : dialog.LayoutControls()) bound += r.hwnd != nullptr;
    // The permanent lookup gives just objects already attached to the window, and the cast yields
    // null for another class, so a plain control fails here.
    skinned = dynamic_cast<rx::CQV_UniButton*>(CWnd::FromHandlePermanent(GetDlgItem(dlg, CAppDetGui::kKeepColours))) !=
                  nullptr &&
              dynamic_cast<rx::CQV_Static*>(CWnd::FromHandlePermanent(GetDlgItem(dlg, CAppDetGui::kCutObjectText))) !=
                  nullptr;
    SendMessage(dlg, WM_COMMAND, CAppDetGui::kMarkerOnly, 0);
    checkedFollows = SendMessage(GetDlgItem(dlg, CAppDetGui::kMarkerOnly), BM_GETCHECK, 0, 0) == BST_CHECKED &&
                     SendMessage(GetDlgItem(dlg, CAppDetGui::kCutObjects), BM_GETCHECK, 0, 0) == BST_UNCHECKED;
    SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(records, 18);
  EXPECT_EQ(bound, 18);
  EXPECT_TRUE(skinned);
  EXPECT_TRUE(checkedFollows);
  EXPECT_EQ(dialog.GetControlId("IDC_APPDET_LET_COMPARISONICS_ON_TXT"), CAppDetGui::kKeepColoursText);
}

// A real click on a skinned button reports press, click and BN_CLICKED:
// the choice acts once.
TEST_F(AppDetGuiTest, AClickOnTheKeepButtonTogglesOnce) {
  // One click must leave the setting on and two must turn it off again. If a click acted twice,
  // the single click would end at off and fail.
  for (int clicks : {1, 2}) {
    SCOPED_TRACE(clicks);
    KeepColourWaveform() = false;
    CAppDetGui dialog(&detector, &project);
    OnModalLoop([&](HWND dlg) {
      auto* keep =
          dynamic_cast<rx::CQV_UniButton*>(CWnd::FromHandlePermanent(GetDlgItem(dlg, CAppDetGui::kKeepColours)));
      ASSERT_NE(keep, nullptr);
      for (int i = 0; i < clicks; ++i) keep->SimulateClick();
      SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(KeepColourWaveform(), clicks == 1);
  }
}

TEST_F(AppDetGuiTest, ACutThatFailsEndsTheDialogAsCancelSoTheSnapshotComesBack) {
  project.failCut = true;
  EXPECT_FALSE(Run({CAppDetGui::kCutObjects, IDOK}));
  EXPECT_EQ(project.cuts, 1);
  EXPECT_EQ(project.restored, 1);
}

TEST_F(AppDetGuiTest, OkKeepsTheMarkersOrCutsThePassages) {
  // The applause stretch is one passage, marked by two markers. Keeping them leaves 2; choosing
  // the cut afterwards gives 1 cut and no markers; removing all empties the list but leaves the
  // mode at markers only.
  const struct {
    std::vector<int> clicks;
    int mode, cuts;
    size_t markers;
  } cases[] = {
      {{CAppDetGui::kMarkerOnly, IDOK}, CAppDetGui::kMarkersOnly, 0, 2},
      {{CAppDetGui::kMarkerOnly, CAppDetGui::kCutObjects, IDOK}, CAppDetGui::kCut, 1, 0},
      {{CAppDetGui::kMarkerOnly, CAppDetGui::kRemoveAll, IDOK}, CAppDetGui::kMarkersOnly, 0, 0},
  };
  for (const auto& c : cases) {
    // Fresh counters for each row; the detector is carried over from the row before.
    project = MarkerProject();
    EXPECT_TRUE(Run(c.clicks));
    EXPECT_EQ(mode, c.mode);
    EXPECT_EQ(project.cuts, c.cuts);
    EXPECT_EQ(project.markers.size(), c.markers);
    EXPECT_EQ(project.restored, 0);
  }
}

TEST_F(AppDetGuiTest, SliderRedetectsAndNextMarkerMovesTheCursor) {
  EXPECT_TRUE(Run({CAppDetGui::kMarkerOnly, CAppDetGui::kSensitivity, CAppDetGui::kNextMarker, IDOK}));
  // Slider position 90 reads back as sensitivity 10, so the slider runs opposite to the value.
  EXPECT_EQ(sensitivity, 10);
  ASSERT_EQ(project.markers.size(), 2u);
  EXPECT_EQ(project.cursor, project.Markers().front().position);
}

// After the user edited markers, moving the slider asks first; declining
// keeps the markers and the sensitivity.
TEST_F(AppDetGuiTest, EditedMarkersAreKeptWhenTheUserDeclines) {
  OnModalLoop([this](HWND dlg) {
    // MarkApplauseMarkersEdited takes no argument and reaches the detector through this pointer,
    // so it is set just for the call and cleared after it.
    RunningApplauseDetector() = &detector;
    MarkApplauseMarkersEdited();
    RunningApplauseDetector() = nullptr;
    project.markers.push_back({"A0", 5});
    project.markers.push_back({"A1", 6});
    HWND bar = GetDlgItem(dlg, CAppDetGui::kSensitivity);
    SendMessage(bar, TBM_SETPOS, TRUE, 90);
    SendMessage(dlg, WM_HSCROLL, TB_THUMBPOSITION, reinterpret_cast<LPARAM>(bar));
    SendMessage(dlg, WM_COMMAND, CAppDetGui::kMarkerOnly, 0);
    SendMessage(dlg, WM_COMMAND, IDOK, 0);
  });
  // Queued before DoModal, because the question comes up while the modal loop runs.
  bridge.QueueRequesterAnswer(1);  // "Cancel"
  CAppDetGui dialog(&detector, &project);
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_TRUE(detector.MarkersEdited());
  // Still 50, although the slider was moved to 90, which would have given 10.
  EXPECT_EQ(dialog.Sensitivity(), 50);
  EXPECT_EQ(project.markers.size(), 2u);
}

// A click on a choice's text chooses it, like its button.
TEST_F(AppDetGuiTest, ClicksOnTheTextsChoose) {
  OnModalLoop([](HWND dlg) {
    auto click = [dlg](int id) {
      RECT r;
      GetWindowRect(GetDlgItem(dlg, id), &r);
      POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
      // The click goes to the dialog, not to the text's own window, so the centre of the text is
      // converted from screen to dialog coordinates.
      ScreenToClient(dlg, &p);
      SendMessage(dlg, WM_LBUTTONDOWN, 0, MAKELPARAM(p.x, p.y));
    };
    click(CAppDetGui::kMarkerOnlyText);
    click(CAppDetGui::kKeepColoursText);
    SendMessage(dlg, WM_COMMAND, IDOK, 0);
  });
  CAppDetGui dialog(&detector, &project);
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(dialog.Mode(), CAppDetGui::kMarkersOnly);
  EXPECT_TRUE(KeepColourWaveform());
}

TEST_F(AppDetGuiTest, SpaceTogglesPlayback) {
  // The script is registered before the dialog exists; it captures this pointer by reference, and
  // it is filled in before DoModal.
  CAppDetGui* open = nullptr;
  OnModalLoop([&](HWND dlg) {
    MSG space{};
    space.hwnd = dlg;
    space.message = WM_KEYDOWN;
    space.wParam = VK_SPACE;
    // Called directly because SendMessage goes straight to the window procedure and bypasses this
    // step.
    EXPECT_TRUE(open->PreTranslateMessage(&space));
    EXPECT_TRUE(open->PreTranslateMessage(&space));
    SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
  });
  CAppDetGui dialog(&detector, &project);
  open = &dialog;
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(project.plays, 2);
}

TEST_F(AppDetGuiTest, ExistingPairsAreReused) {
  project.markers = {{"A0", 1000}, {"A1", 2000}};
  EXPECT_TRUE(Run({CAppDetGui::kMarkerOnly, CAppDetGui::kKeepColours, IDOK}));
  ASSERT_EQ(project.markers.size(), 2u);
  // Detection would place its first marker near frame 1,102,500; a front at 1000 with still two
  // markers shows the existing pair was taken instead.
  EXPECT_EQ(project.Markers().front().position, 1000);
  EXPECT_TRUE(detector.MarkersEdited());
  EXPECT_EQ(RunningApplauseDetector(), nullptr);
  EXPECT_TRUE(KeepColourWaveform());
}

}  // namespace
