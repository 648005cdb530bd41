// The DC offset dialog driven offscreen while its worker measures: the
// offsets shown in dB, the threshold taken only below 0 dB, and the worker
// stopped when the dialog closes early.
#include <gtest/gtest.h>

#include <cstdlib>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "engine/edit/dc_offset.h"
#include "engine/tests/project_test_util.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/testing/harness.h"
#include "platform/ui/win/environment.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"
#include "shell/editdialogs/remove_dc_dialog.h"
#include "shell/tests/template_layout.h"
#include "shell/tests/modal_dialog_drive.h"

namespace rx {
namespace {

using dialogtest::Drive;

// Runs the modal DC offset dialog on generated waves and checks what its controls show and which
// settings survive. A test first hands Drive a callback, then calls RunRemoveDCDialog, which
// blocks while the callback works on the open dialog. Controls exist only during that call, so
// callbacks copy texts and visibility into locals that are checked afterwards. The dialog's
// settings are shared by the whole process, so the fixture saves them before each test and puts
// them back after it.
class RemoveDcDialogTest : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    saved_ = GetDcOffsetSettings();
  }
  void TearDown() override {
    // Drive callbacks capture test locals by reference, so none may stay hooked once the test body
    // has ended.
    ui::win::SetModalLoopHook({});
    GetDcOffsetSettings() = saved_;
    ProjectTest::TearDown();
  }
  // Timer steps until the results are shown (the worker runs meanwhile).
  static void WaitForResults(HWND h) {
    // The bar 3878 disappearing is the sign that the results are in. The callback holds up the
    // message loop, so the timer message is sent by hand. After 400 rounds of at least 5 ms, about
    // two seconds, the wait gives up silently and the caller's own checks fail.
    for (int i = 0; i < 400 && IsWindowVisible(GetDlgItem(h, 3878)); ++i) {
      SendMessage(h, WM_TIMER, 1, 0);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  DcOffsetSettings saved_;
};

TEST_F(RemoveDcDialogTest, OffsetsAreShownInDecibels) {
  struct Case {
    int value;
    // The level is relative to 16-bit full scale: 20 * log10(100 / 32768) is -50.3. Zero has no
    // logarithm, so dashes stand in for it.
    const char* shown;
  } cases[] = {{100, "-50.3 dB"}, {0, "---"}};
  for (const Case& c : cases) {
    ProjektInfo* w = Wave(("dc" + std::to_string(c.value)).c_str(), 20000);
    // Every sample has the same value, so the mean the worker measures is that value exactly.
    projecttest::FillMonoWave(w, 20000, [&](int64_t) { return c.value; });
    std::string left;
    bool rightHidden = false, progressHidden = false;
    Drive([&](HWND h) {
      WaitForResults(h);
      left = GetDlgItemString(h, 964);
      rightHidden = !IsWindowVisible(GetDlgItem(h, 965));
      progressHidden = !IsWindowVisible(GetDlgItem(h, 3878));
    });
    EXPECT_FALSE(RunRemoveDCDialog(w, 0, 20000));
    EXPECT_EQ(left, c.shown);
    EXPECT_TRUE(rightHidden);  // one mono track
    EXPECT_TRUE(progressHidden) << "the measurement's bar goes with its end";
  }
  // A zero second argument must give 0 and not a division by zero; 50 of 100 gives 512, half of
  // 1024.
  EXPECT_EQ(CRemoveDC::ProgressPosition(10, 0), 0);
  EXPECT_EQ(CRemoveDC::ProgressPosition(50, 100), 512);
}

// A stereo track shows each side's offset in its own field.
TEST_F(RemoveDcDialogTest, EachSideOfAStereoTrackShowsItsOwnOffset) {
  ProjektInfo* w = Wave("dcstereo", 20000, 44100, 16, kSiRam | kSiStereo, 2);
  ASSERT_NE(w, nullptr);
  // Samples are interleaved, so 20000 frames take 40000 values: even ones are left at 100, odd
  // ones right at 1000. Were the sides averaged together, both fields would show about -35.5 dB,
  // for a mean of 550.
  projecttest::FillMonoWave(w, 40000, [](int64_t i) { return i % 2 == 0 ? 100 : 1000; });
  std::string left, right;
  bool rightShown = false;
  Drive([&](HWND h) {
    WaitForResults(h);
    left = GetDlgItemString(h, 964);
    right = GetDlgItemString(h, 965);
    rightShown = IsWindowVisible(GetDlgItem(h, 965)) != FALSE;
  });
  EXPECT_FALSE(RunRemoveDCDialog(w, 0, 20000));
  EXPECT_EQ(left, "-50.3 dB");
  EXPECT_EQ(right, "-30.3 dB");
  EXPECT_TRUE(rightShown);
}

TEST_F(RemoveDcDialogTest, OnlyAThresholdBelowZeroIsTaken) {
  ProjektInfo* w = Wave("dct", 1000);
  // The cases build on each other: a refused entry falls back to the last value taken, which for
  // "0" and "12" is this one. Zero itself is refused too.
  GetDcOffsetSettings().thresholdDb = -90.0f;
  struct Case {
    const char* typed;
    const char* shown;
  } cases[] = {{"0", "-90.0 dB"}, {"12", "-90.0 dB"}, {"-60", "-60.0 dB"}, {"-0.5", "-0.5 dB"}};
  std::vector<std::string> shown;
  Drive([&](HWND h) {
    // Runs only when the variable is set; its value starts the picture's file name. The pumping
    // lets the dialog paint before the capture.
    if (const char* grab = std::getenv("RX_DIALOG_GRAB")) {  // a look under Xvfb
      for (int i = 0; i < 20; ++i) ui::testing::Pump();
      EXPECT_EQ(std::system((std::string("import -window root '") + grab + "-remove-dc.png'").c_str()), 0);
    }
    for (const Case& c : cases) {
      SetDlgItemText(h, 277, c.typed);
      // Setting the text moves no focus, so the notification that makes the dialog check the entry
      // is sent by hand. Reading the field back then gives the formatted value, "-60" as "-60.0
      // dB".
      SendMessage(h, WM_COMMAND, MAKEWPARAM(277, EN_KILLFOCUS), reinterpret_cast<LPARAM>(GetDlgItem(h, 277)));
      shown.push_back(GetDlgItemString(h, 277));
    }
    SendMessage(h, WM_COMMAND, IDOK, 0);
  });
  EXPECT_TRUE(RunRemoveDCDialog(w, 0, 1000));
  ASSERT_EQ(shown.size(), 4u);
  for (size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i], cases[i].shown) << cases[i].typed;
  // The last entry taken is the one that OK stores.
  EXPECT_FLOAT_EQ(GetDcOffsetSettings().thresholdDb, -0.5f);
}

TEST_F(RemoveDcDialogTest, ClosingEarlyStopsTheWorker) {
  ProjektInfo* w = Wave("dclong", 4000000);
  // Started after the wave is built, so that only the dialog's own run is timed.
  const auto t0 = std::chrono::steady_clock::now();
  Drive([&](HWND h) { SendMessage(h, WM_COMMAND, IDCANCEL, 0); });
  EXPECT_FALSE(RunRemoveDCDialog(w, 0, 4000000));
  // Returned at once: the worker was stopped, not waited for to the end.
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2));
}

// The dialog holds the controls its users and its code name, each with its
// kind and text, in the documented size, and lines them up.
TEST_F(RemoveDcDialogTest, TheTemplateHoldsTheListedControlsLinedUp) {
  ProjektInfo* w = Wave("dclayout", 1000);
  Drive([](HWND) {});
  EXPECT_FALSE(RunRemoveDCDialog(w, 0, 1000));
  const ui::dlg::DialogTemplate* t = ui::dlg::FindDialogTemplate(kRemoveDcDialog);
  ASSERT_NE(t, nullptr);
  using template_checks::ListedControl;
  const std::vector<ListedControl> controls = {
      {IDOK, "push", "&OK"},
      {IDCANCEL, "push", "&Cancel"},
      {57670, "push", "&Help"},
      {971, "frame", nullptr},
      {972, "frame", nullptr},
      {970, "static", "Analyze"},
      {973, "static", "Options"},
      {4095, "static", "DC offset"},
      {4092, "static", "Left channel:"},
      {4093, "static", "Right channel:"},
      {964, "static", ""},
      {965, "static", ""},
      {277, "edit", nullptr},
      {4094, "check", "Process stereo channels independently"},
      {3878, "msctls_progress32", nullptr},
  };
  // The faults come back as text, empty when there are none, so a failure prints what is wrong.
  const std::string faults = template_checks::TemplateFaults(*t, "Remove DC offset", 287, 172, controls);
  EXPECT_TRUE(faults.empty()) << faults;
  // The two results read as one column beside their labels.
  const ui::dlg::DialogItem* left = template_checks::TemplateControl(*t, 964);
  const ui::dlg::DialogItem* right = template_checks::TemplateControl(*t, 965);
  const ui::dlg::DialogItem* label = template_checks::TemplateControl(*t, 4093);
  // Fatal, because the position checks below dereference all three pointers.
  ASSERT_TRUE(left != nullptr && right != nullptr && label != nullptr);
  EXPECT_EQ(left->x, right->x);
  EXPECT_GE(right->x, label->x + label->cx) << "the result starts after its label";
}

}  // namespace
}  // namespace rx
