// The busy box: shown with its text while its object lives, none in batch
// runs, taken away early by a message box on the user-interface thread
// only, and one current box at a time.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "platform/ui/ctl/controls.h"
#include "platform/ui/testing/harness.h"
#include "platform/ui/win/winapi.h"
#include "shell/services/please_wait.h"
#include "engine/core/runtime.h"

namespace {

class PleaseWait : public ::testing::Test {
 protected:
  void SetUp() override {
    rx::ui::testing::ResetEnvironment();
    RegisterStandardControls();
    InstallPleaseWaitCloser();
  }
  void TearDown() override {
    rx::SetPleaseWaitCloser(nullptr);
    rx::RuntimeFlags.fetch_and(~rx::kRuntimeQuiet);
    rx::ui::testing::DestroyAllWindows();
  }
};

TEST_F(PleaseWait, ShowsWhileItLivesAndAMessageBoxTakesItAwayOnTheInterfaceThreadOnly) {
  {
    CPleaseWait box("Calculating the colour waveform...");
    ASSERT_TRUE(box.IsShown());
    EXPECT_TRUE(::IsWindowVisible(box.GetSafeHwnd()));
    EXPECT_EQ(GetDlgItemString(box.GetSafeHwnd(), CPleaseWait::kTextId), "Calculating the colour waveform...");
    EXPECT_EQ(CPleaseWait::Current(), &box);
    // Under Xvfb: a grab of the screen with the box up, for a look.
    if (const char* stem = std::getenv("RX_DIALOG_GRAB")) {
      for (int i = 0; i < 20; ++i) rx::ui::testing::Pump();
      EXPECT_EQ(std::system((std::string("import -window root '") + stem + "-wait.png'").c_str()), 0);
    }
    std::thread([] { rx::ClosePleaseWait(); }).join();
    EXPECT_TRUE(box.IsShown()) << "another thread closed the box";
    rx::ClosePleaseWait();
    EXPECT_FALSE(box.IsShown());
    EXPECT_EQ(CPleaseWait::Current(), &box);  // the object stays until its end
  }
  EXPECT_EQ(CPleaseWait::Current(), nullptr);
  rx::ClosePleaseWait();  // nothing left to close
  {
    CPleaseWait plain;
    EXPECT_TRUE(plain.IsShown());
    EXPECT_EQ(GetDlgItemString(plain.GetSafeHwnd(), CPleaseWait::kTextId), "");
  }
  rx::RuntimeFlags.fetch_or(rx::kRuntimeQuiet);
  CPleaseWait quiet("batch");
  EXPECT_FALSE(quiet.IsShown());
  EXPECT_EQ(CPleaseWait::Current(), nullptr);
}

}  // namespace
