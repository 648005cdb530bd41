// The progress window of long operations: Cancel asks the run to end.
#include "shell/services/abort_window.h"

#include <gtest/gtest.h>

#include "engine/storage/progress.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/testing/fixture.h"
#include "platform/ui/testing/harness.h"
#include "platform/ui/dlg/dialog.h"
#include "platform/ui/win/winapi.h"

namespace {

class AbortWindow : public rx::ui::testing::WindowTest {
 protected:
  // The standard controls are registered before a test body runs, since the window looks up its
  // percentage and bar as child controls.
  void SetUp() override {
    WindowTest::SetUp();
    ::RegisterStandardControls();
  }
};

TEST_F(AbortWindow, CancelClearsTheRunFlagAndLeavesTheWindowToTheOperation) {
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, "parent", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr));
  // The flag is program-wide, so it is set to 1 here to make the drop to 0 on Cancel visible.
  rx::ProcessRunFlag.store(1);
  {
    // The inner block ends the window's life before its parent is destroyed.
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
  // Cancel left the flag at 0; later tests in this process get it back as 1.
  rx::ProcessRunFlag.store(1);
}

TEST_F(AbortWindow, ShowsTheFractionAndOnlyOneIsOpenAtATime) {
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, "parent", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr));
  {
    CAbortWindow w("Analysing", true, &parent);
    ASSERT_EQ(CAbortWindow::Current(), &w);
    CAbortWindow second("Other", true, &parent);
    EXPECT_FALSE(second.IsOpen());
    EXPECT_EQ(CAbortWindow::Current(), &w);
    rx::ui::testing::MessageSpy spy(w.GetDlgItem(CAbortWindow::kPercentId)->m_hWnd);
    // The bar runs from 0 to 1000 and the text in whole percent: 0.504 moves the bar to 504 but
    // still reads "50 %", so no text is set. 1.7 and -1 are held to 1 and 0. The rows depend on
    // their order, as each count compares with the text the row before left.
    struct Case {
      double fraction;
      const char* text;
      int position;
      int settings;  // texts set on the percentage since the last case
    } cases[] = {{0.5, "50 %", 500, 1}, {0.504, "50 %", 504, 0}, {1.7, "100 %", 1000, 1}, {-1, "0 %", 0, 1}};
    for (const Case& c : cases) {
      spy.Clear();
      w.SetProgress(c.fraction);
      EXPECT_EQ(::GetDlgItemString(w.m_hWnd, CAbortWindow::kPercentId), c.text) << c.fraction;
      EXPECT_EQ(w.GetDlgItem(CAbortWindow::kBarId)->SendMessage(PBM_GETPOS), c.position) << c.fraction;
      EXPECT_EQ(spy.Count(WM_SETTEXT), c.settings) << c.fraction;
    }
  }
  // Both windows are gone here, so none is current.
  EXPECT_EQ(CAbortWindow::Current(), nullptr);
  parent.DestroyWindow();
}

}  // namespace
