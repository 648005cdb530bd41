// The progress window of long operations: Cancel asks the run to end.
#include "shell/services/abort_window.h"

#include <gtest/gtest.h>

#include "engine/storage/progress.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/testing/fixture.h"
#include "platform/ui/win/winapi.h"

namespace {

class AbortWindow : public rx::ui::testing::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    ::RegisterStandardControls();
  }
};

TEST_F(AbortWindow, CancelClearsTheRunFlagAndLeavesTheWindowToTheOperation) {
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, "parent", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr));
  rx::ProcessRunFlag.store(1);
  {
    CAbortWindow w("Analysing", true, &parent);
    ASSERT_TRUE(w.IsOpen());
    w.SetText("Analysing 2");
    w.SendMessage(WM_COMMAND, IDOK);  // Enter does not stop it
    EXPECT_EQ(rx::ProcessRunFlag.load(), 1);
    w.SendMessage(WM_COMMAND, IDCANCEL);
    EXPECT_EQ(rx::ProcessRunFlag.load(), 0);
    EXPECT_TRUE(w.Cancelled());
    EXPECT_TRUE(w.IsOpen());
  }
  parent.DestroyWindow();
  rx::ProcessRunFlag.store(1);
}

}  // namespace
