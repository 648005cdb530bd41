// The format dialogs of import, export and conversion, driven offscreen
// through the layer's modal-loop hook.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>

#include "engine/core/lists.h"
#include "engine/project/projects.h"
#include "engine/storage/systembase.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/dlg/dialog.h"
#include "platform/ui/win/environment.h"
#include "platform/ui/win/winapi.h"
#include "shell/services/import_copydlg.h"
#include "shell/services/import_dialogs.h"
#include "platform/testing/scratch_folder.h"

namespace rx {
namespace {

using ui::win::SetModalLoopHook;

// Runs `act` inside the dialog's modal loop. When the dialog is still open
// afterwards it is cancelled, so a refused OK can never hang the test;
// `stayedOpen` tells whether that happened.
class DialogDriver {
 public:
  // The hook captures `this`, so the driver has to stay in place until the dialog call returns;
  // the tests keep it as a local beside that call. `act` is copied into the hook, so a temporary
  // lambda may be passed.
  explicit DialogDriver(std::function<void(HWND)> act) {
    SetModalLoopHook([this, act](HWND h) {
      ++loops;
      act(h);
      // `act` may already have closed the dialog, so the handle is tested before the loop state
      // and before another message goes to it.
      if (IsWindow(h) && ui::win::IsInModalLoop(h)) {
        stayedOpen = true;
        SendMessage(h, WM_COMMAND, IDCANCEL, 0);
      }
    });
  }
  // An empty function removes the hook. Left installed, it would write to a destroyed driver the
  // next time a dialog ran.
  ~DialogDriver() { SetModalLoopHook({}); }
  int loops = 0;
  bool stayedOpen = false;
};

// SendMessage returns only after the dialog has handled the command, so the caller can check on
// its next line whether OK was accepted.
void Ok(HWND h) { SendMessage(h, WM_COMMAND, IDOK, 0); }
void Cancel(HWND h) { SendMessage(h, WM_COMMAND, IDCANCEL, 0); }
bool Checked(HWND h, int id) { return IsDlgButtonChecked(h, id) == BST_CHECKED; }
// CheckDlgButton changes just the button it names and does not clear the others of a radio group,
// so `off` has to list every button that might be set. Otherwise two could be checked when OK
// reads the group.
void Choose(HWND h, std::initializer_list<int> off, int on) {
  for (int id : off) CheckDlgButton(h, id, BST_UNCHECKED);
  CheckDlgButton(h, on, BST_CHECKED);
}

TEST(ImportDialogs, ImportFormatShowsTheRememberedWordAndStoresTheAnswer) {
  RawImportState state;
  state.formatWord = 1 | kRawFormatStereo | kRawFormatRam;  // 16-bit big-endian
  state.rate = 22050;
  state.skipBytes = 44;
  // These start as false, so the checks below also fail if the hook never runs.
  bool shownBigEndian = false, shownStereo = false, shownRam = false;
  std::string shownRate, shownSkip;
  DialogDriver d([&](HWND h) {
    shownBigEndian = Checked(h, 248) && !Checked(h, 247);
    shownStereo = Checked(h, 107) && !Checked(h, 108);
    shownRam = Checked(h, 117) && !Checked(h, 120);
    shownRate = GetDlgItemString(h, 3816);
    shownSkip = GetDlgItemString(h, 4058);
    Choose(h, {247, 248, 245, 246, 252, 249, 250}, 251);  // 32-bit integer
    Choose(h, {107}, 108);
    Choose(h, {117}, 120);
    SetDlgItemText(h, 3816, "5000");  // outside 8000 ... 1,000,000
    SetDlgItemText(h, 4058, "-5");
    Ok(h);
  });
  // The dialog started with the stereo and RAM flags set. Choosing 108 and 120 clears both, so the
  // answer and the stored word are the bare format, 7.
  EXPECT_EQ(RunImportFormatDialog(state), 7);
  EXPECT_FALSE(d.stayedOpen);
  EXPECT_TRUE(shownBigEndian);
  EXPECT_TRUE(shownStereo);
  EXPECT_TRUE(shownRam);
  EXPECT_EQ(shownRate, "22050");
  EXPECT_EQ(shownSkip, "44");
  EXPECT_EQ(state.formatWord, 7u);
  // A rate outside the range becomes 44100; it is neither clamped to 8000 nor put back to the
  // remembered 22050. The negative skip becomes 0.
  EXPECT_EQ(state.rate, 44100);
  EXPECT_EQ(state.skipBytes, 0);
}

TEST(ImportDialogs, CancelledImportFormatKeepsTheState) {
  RawImportState state;
  state.formatWord = 3;
  state.rate = 48000;
  DialogDriver d([&](HWND h) {
    SetDlgItemText(h, 3816, "96000");
    Cancel(h);
  });
  EXPECT_EQ(RunImportFormatDialog(state), -1);
  // The 96000 typed before Cancel must not reach the state, which is written on OK only.
  EXPECT_EQ(state.rate, 48000);
  EXPECT_EQ(state.formatWord, 3u);
}

TEST(ImportDialogs, ExportFormatsAnswerTheirChoice) {
  struct Case {
    int bits;
    int press;  // 0 keeps the first choice, else the button to check
    bool ok;
    int result;
    const char* second;  // caption of the second button
  };
  // The result is the position of the checked button: 0 for 3856, 1 for 3857. Cancel gives -1, so
  // it can't be confused with the first choice.
  const Case cases[] = {
      {8, 0, true, 0, "-128...127"},
      {8, 3857, true, 1, "-128...127"},
      {16, 3857, true, 1, "Big Endian ( Amiga, Mac, Atari )"},
      {16, 0, false, -1, "Big Endian ( Amiga, Mac, Atari )"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.bits) + " " + std::to_string(c.press));
    std::string caption;
    bool firstPreset = false;
    DialogDriver d([&](HWND h) {
      caption = GetDlgItemString(h, 3857);
      firstPreset = Checked(h, 3856);
      if (c.press != 0) Choose(h, {3856}, c.press);
      if (c.ok) Ok(h);
      else Cancel(h);
    });
    EXPECT_EQ(RunExportFormatDialog(c.bits), c.result);
    EXPECT_EQ(caption, c.second);
    EXPECT_TRUE(firstPreset);
  }
}

TEST(ImportDialogs, ConvertPreselectsTheSourceBitsAtMostSixteen) {
  // The position in this table carries the meaning, not the id: index i stands for i + 1 bits,
  // except the last, 16, which stands for 32 bits. So index 7 answers 8 and index 14 answers 15.
  constexpr int kButtons[17] = {136, 137, 138, 139, 140, 141, 142, 106, 144,
                                145, 146, 147, 148, 149, 150, 105, 107};
  struct Case {
    int sourceBits;
    int preselected;  // index
    int choose;       // index
    int result;
  };
  // A 12-bit source preselects index 11. A 32-bit source preselects index 15, that is 16 bits, and
  // not the 32-bit button at index 16.
  const Case cases[] = {{12, 11, 16, 32}, {32, 15, 7, 8}, {16, 15, 0, 1}, {8, 7, 14, 15}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sourceBits);
    int shown = -1;
    DialogDriver d([&](HWND h) {
      for (int i = 0; i < 17; ++i) {
        if (Checked(h, kButtons[i])) shown = i;
      }
      for (int id : kButtons) CheckDlgButton(h, id, BST_UNCHECKED);
      CheckDlgButton(h, kButtons[c.choose], BST_CHECKED);
      Ok(h);
    });
    EXPECT_EQ(RunConvertBitsDialog(c.sourceBits), c.result);
    EXPECT_EQ(shown, c.preselected);
  }
  DialogDriver cancel([](HWND h) { Cancel(h); });
  EXPECT_EQ(RunConvertBitsDialog(16), -1);
}

TEST(ImportDialogs, WaveFormatTakesOnlyARateAboveZero) {
  WaveFormatChoice choice;  // 44100, 16, 2
  std::string name, rate;
  bool sixteen = false, stereo = false;
  int okPresses = 0;
  bool openAfterZero = false;
  DialogDriver d([&](HWND h) {
    name = GetDlgItemString(h, 253);
    rate = GetDlgItemString(h, 3816);
    sixteen = Checked(h, 105);
    stereo = Checked(h, 4073);
    SetDlgItemText(h, 3816, "0");
    // This OK is refused because the rate is 0. The dialog stays in its loop, so the same handle
    // takes the corrected values and the second OK.
    Ok(h);
    ++okPresses;
    openAfterZero = IsWindow(h) && ui::win::IsInModalLoop(h);
    SetDlgItemText(h, 3816, "48000");
    Choose(h, {106, 105, 107}, 1168);
    Choose(h, {4073}, 108);
    Ok(h);
  });
  EXPECT_TRUE(RunWaveFormatDialog("take.wav", choice));
  EXPECT_EQ(name, "take.wav");
  EXPECT_EQ(rate, "44100");
  EXPECT_TRUE(sixteen);
  EXPECT_TRUE(stereo);
  EXPECT_TRUE(openAfterZero);
  EXPECT_EQ(choice.rate, 48000);
  EXPECT_EQ(choice.bits, 24);
  EXPECT_EQ(choice.channels, 1);

  WaveFormatChoice kept;
  // This driver takes over the hook while `d` is still in scope; both clear it when the test ends.
  DialogDriver cancel([](HWND h) { Cancel(h); });
  EXPECT_FALSE(RunWaveFormatDialog("x.wav", kept));
  EXPECT_EQ(kept.rate, 44100);
}

class LinkDialogTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(InitSystemBase(), 1); }
  void TearDown() override {
    // Projects are closed while the system base still exists, then the base is freed.
    CloseAllProjekte(0);
    FreeSystemBase();
  }
  // The returned pointer is not released by the test; TearDown closes whatever is still open.
  ProjektInfo* Wave(const char* name, uint32_t flags) {
    NewProjectRequest r;
    r.kind = kProjektWave;
    r.length = 100;
    r.flags = flags;
    r.name = name;
    r.folder = rx::ScratchFolder() + "/";
    return CreateProjekt(&r);
  }
  static void Select(HWND h, int row) {
    LVITEM item;
    item.stateMask = LVIS_SELECTED;
    item.state = 0;
    // Index -1 addresses all rows, so the old selection is cleared before one row is selected. The
    // mask limits both calls to the selection bit.
    SendDlgItemMessage(h, 279, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&item));
    item.state = LVIS_SELECTED;
    SendDlgItemMessage(h, 279, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  }
};

TEST_F(LinkDialogTest, ListsMonoProjectsAndChoosesLeftAndRight) {
  ProjektInfo* a = Wave("a.rap", kSiRam);
  ProjektInfo* b = Wave("b.rap", kSiRam);
  Wave("st.rap", kSiRam | kSiStereo);  // not offered
  ASSERT_EQ(LinkableMonoProjects().size(), 2u);
  ProjektInfo* left = nullptr;
  ProjektInfo* right = nullptr;
  int rows = 0;
  // Each flag starts opposite to its expected value, so a step that never ran shows up as a
  // failure.
  bool okAtStart = true, okWithOne = true, okWithBoth = false;
  std::string leftShown;
  int imports = 0;
  DialogDriver d([&](HWND h) {
    rows = static_cast<int>(SendDlgItemMessage(h, 279, LVM_GETITEMCOUNT, 0, 0));
    okAtStart = IsWindowEnabled(GetDlgItem(h, IDOK)) != FALSE;
    Select(h, 0);
    SendMessage(h, WM_COMMAND, 4131, 0);  // left
    okWithOne = IsWindowEnabled(GetDlgItem(h, IDOK)) != FALSE;
    leftShown = GetDlgItemString(h, 4129);
    Select(h, 1);
    SendMessage(h, WM_COMMAND, 749, 0);   // right
    SendMessage(h, WM_COMMAND, 4132, 0);  // swap
    // The choices must survive the refill: OK is still enabled afterwards. Row 0 (a) went left and
    // row 1 (b) right, so after the swap the dialog returns b and a.
    SendMessage(h, WM_COMMAND, 117, 0);   // import, then the list is filled again
    okWithBoth = IsWindowEnabled(GetDlgItem(h, IDOK)) != FALSE;
    Ok(h);
  });
  ASSERT_TRUE(RunLinkProjectsDialog(left, right, [&] { ++imports; }));
  EXPECT_EQ(rows, 2);
  EXPECT_FALSE(okAtStart);
  EXPECT_FALSE(okWithOne);
  EXPECT_TRUE(okWithBoth);
  EXPECT_NE(leftShown.find("a.rap"), std::string::npos);
  EXPECT_EQ(imports, 1);
  EXPECT_EQ(left, b);
  EXPECT_EQ(right, a);
}

TEST_F(LinkDialogTest, PreselectionIsShownAndAClosedProjectIsDropped) {
  ProjektInfo* a = Wave("a.rap", kSiRam);
  ProjektInfo* b = Wave("b.rap", kSiRam);
  ProjektInfo* left = a;
  ProjektInfo* right = b;
  bool okEnabled = false;
  DialogDriver d([&](HWND h) {
    okEnabled = IsWindowEnabled(GetDlgItem(h, IDOK)) != FALSE;
    // Both sides were preselected, so OK was enabled from the start. Closing b while the dialog is
    // up makes OK check the projects again; the driver then cancels, which gives the false result.
    CloseProjekt(b, 0);
    Ok(h);  // refused: the right project went away
  });
  EXPECT_FALSE(RunLinkProjectsDialog(left, right, {}));
  EXPECT_TRUE(okEnabled);
  EXPECT_TRUE(d.stayedOpen);
}

TEST(ImportDialogs, CopyProgressWindowShowsPhaseAndPercentAndCancels) {
  CCopyDlg dlg;
  ASSERT_TRUE(dlg.Open());
  HWND h = dlg.GetSafeHwnd();
  EXPECT_EQ(GetDlgItemString(h, 1038), "0.0 %");
  dlg.SetPercent(42.5);
  EXPECT_EQ(GetDlgItemString(h, 1038), "42.5 %");
  // The text keeps one decimal while the bar takes whole percents, so 42.5 shows as position 42.
  EXPECT_EQ(SendDlgItemMessage(h, 1033, PBM_GETPOS, 0, 0), 42);
  dlg.SetPhase(CCopyDlg::kWriting);
  EXPECT_FALSE(Checked(h, 1034));
  EXPECT_TRUE(Checked(h, 1035));
  EXPECT_FALSE(Checked(h, 1036));
  dlg.AddMessage("Track 1 read");
  EXPECT_EQ(SendDlgItemMessage(h, 1037, LB_GETCOUNT, 0, 0), 1);
  EXPECT_FALSE(dlg.Cancelled());
  // This window runs without a driver, since Open returns while it is still showing. Cancelling
  // destroys the window, but `dlg` lives on and can still be asked for Cancelled().
  SendMessage(h, WM_COMMAND, IDCANCEL, 0);
  EXPECT_TRUE(dlg.Cancelled());
  EXPECT_FALSE(IsWindow(h));
}

TEST(ImportDialogs, NothingIsShownAwayFromTheUserInterfaceThread) {
  int exportAnswer = 0, convertAnswer = 0;
  bool waveAnswer = true;
  // No hook is installed here, so each call has to return its cancel answer at once; a dialog that
  // really opened would leave join() waiting. The start values differ from those answers, and they
  // are compared only after the join.
  std::thread worker([&] {
    exportAnswer = RunExportFormatDialog(8);
    convertAnswer = RunConvertBitsDialog(16);
    WaveFormatChoice c;
    waveAnswer = RunWaveFormatDialog("w.wav", c);
  });
  worker.join();
  EXPECT_EQ(exportAnswer, -1);
  EXPECT_EQ(convertAnswer, -1);
  EXPECT_FALSE(waveAnswer);
}

}  // namespace
}  // namespace rx
