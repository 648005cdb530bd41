// The remove silence command through its dialog: the scroll bars' values
// are the scan's, an empty range brings the range message.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/tests/project_test_util.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/win/environment.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"
#include "shell/editdialogs/remove_silence_dialog.h"
#include "shell/tests/modal_dialog_drive.h"

namespace rx {
namespace {

using dialogtest::Drive;

class RemoveSilenceDialogTest : public projecttest::ProjectTest {
 protected:
  void TearDown() override {
    ui::win::SetModalLoopHook({});
    ProjectTest::TearDown();
  }
  static int Markers(ProjektInfo* p) { return p->pi_MarkerCount[0]; }
};

TEST_F(RemoveSilenceDialogTest, TheDialogsValuesDriveTheScan) {
  struct Case {
    int minimum;  // 0: leave the bar
    int markers;
  } cases[] = {{0, 2}, {30000, 0}, {2000, 2}, {5000, 2}};  // the last gives the session its first value back
  int n = 0;
  for (const Case& c : cases) {
    ProjektInfo* w = Wave(("rs" + std::to_string(++n)).c_str(), 60000);
    projecttest::FillMonoWave(w, 60000, [](int64_t i) { return (i >= 10000 && i < 32050) ? 0 : 8000; });
    w->pi_RangeInfo.ri_Left = 0;
    w->pi_RangeInfo.ri_Right = 60000;
    Drive([&](HWND h) {
      if (c.minimum != 0) SendDlgItemMessage(h, 302, SBM_SETPOS, c.minimum, TRUE);
      SendMessage(h, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(RunRemoveSilenceCommand(w), c.markers) << c.minimum;
    EXPECT_EQ(Markers(w), c.markers);
  }
  // An empty range: the message, no markers.
  ProjektInfo* w = Wave("rsempty", 60000);
  const size_t before = bridge_->bridge.Questions().size();
  Drive([&](HWND h) { SendMessage(h, WM_COMMAND, IDOK, 0); });
  EXPECT_EQ(RunRemoveSilenceCommand(w), 0);
  ASSERT_EQ(bridge_->bridge.Questions().size(), before + 1);
  EXPECT_NE(bridge_->bridge.Questions().back().text.find("marked Field"), std::string::npos);
}

}  // namespace
}  // namespace rx
