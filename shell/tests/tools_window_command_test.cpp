// The tools window in restorix's main frame: the start opens it by the
// settings the last exit stored ("ToolsFlags" bit 0, "ToolsWindow*"), the
// main window's close stores its place and whether it was open, and the
// Window menu's item opens and closes it, checked while open.
#include "shell/frame/tools_window_command.h"

#include <gtest/gtest.h>

#include "engine/tests/project_test_util.h"
#include "guikit/framework/skin_data.h"
#include "io/mixer/tools_window.h"
#include "io/sctrl/sctrl_frame.h"
#include "platform/ui/bridge/qt_user_bridge.h"
#include "platform/ui/dlg/resources.h"
#include "platform/ui/menu/cmdui.h"
#include "platform/ui/testing/harness.h"
#include "platform/ui/testing/menu_item_probe.h"
#include "platform/ui/testing/source_dir.h"
#include "platform/ui/win/app.h"
#include "platform/ui/win/messages.h"
#include "shell/services/main_frame.h"
#include "shell/settings/program_settings.h"

namespace rx {
namespace {

constexpr unsigned kFrameRes = 181;

using ItemProbe = ui::testing::MenuItemProbe;

class ToolsWindowCommandTest : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    held_ = Settings();
    ui::testing::ResetEnvironment();
    ui::InstallQtUserBridge();
    SetSkinFolder(RX_SOURCE_DIR + "/data/bitmaps");
    ui::dlg::ProgramModule().AddMenu(kFrameRes, {ui::dlg::MenuPopup("&File", {ui::dlg::MenuCommand(ID_APP_EXIT, "E&xit")})});
    // The program's main window is the one the first placement goes by.
    app_ = new CWinApp("restorix-test");
    frame_ = new CMainFrame;
    ASSERT_TRUE(frame_->LoadFrame(kFrameRes));
    app_->m_pMainWnd = frame_;
    frame_->ShowWindow(SW_SHOW);
  }
  void TearDown() override {
    RemoveToolsWindow();
    ExitSctrl();
    if (frame_ != nullptr && IsWindow(frame_->m_hWnd)) frame_->DestroyWindow();
    ui::testing::DestroyAllWindows();
    // The main window's end posts the program's quit: taken here, as the
    // exit would take it, not by the next test's first modal loop, which
    // it would end before the loop ran.
    ui::testing::Pump();
    delete app_;
    app_ = nullptr;
    SetSkinFolder("");
    Settings() = held_;
    ProjectTest::TearDown();
  }
  static void Keys(int flags, RECT r) {
    ProgramSettings& s = Settings();
    s.ToolsFlags = flags;
    s.ToolsWindowLeft = r.left;
    s.ToolsWindowTop = r.top;
    s.ToolsWindowRight = r.right;
    s.ToolsWindowBottom = r.bottom;
  }
  static RECT Stored() {
    const ProgramSettings& s = Settings();
    return RECT{s.ToolsWindowLeft, s.ToolsWindowTop, s.ToolsWindowRight, s.ToolsWindowBottom};
  }
  static RECT Shown() {
    RECT r{};
    SctrlWindow* w = GetToolsWindow();
    if (w != nullptr && w->sw_hwnd != nullptr) (void)GetWindowRect(w->sw_hwnd, &r);
    return r;
  }
  void Start() {
    ASSERT_TRUE(InstallToolsWindow());
    OpenToolsWindowAtStart();
    ui::testing::Pump();
  }
  // The user closes the main window; the program goes on to its exit. The
  // frame deletes itself with its window, so the fixture lets it go.
  void CloseMainWindow() {
    HWND hwnd = frame_->m_hWnd;
    frame_->SendMessage(WM_CLOSE, 0, 0);
    ui::testing::Pump();
    if (!IsWindow(hwnd)) frame_ = nullptr;
  }
  CWinApp* app_ = nullptr;
  CMainFrame* frame_ = nullptr;
  ProgramSettings held_;
};

TEST_F(ToolsWindowCommandTest, TheStartOpensItByTheKeysTheLastExitStored) {
  constexpr RECT kNever{-1, -1, -1, -1};
  struct Case {
    const char* what;
    int flags;
    RECT keys;
    bool open;
    RECT at;  // the window's rectangle when a place was stored
    bool firstPlace = false;  // no usable place: under the main window's menu bar
  } cases[] = {
      {"open at the last exit, at its place", 1, {300, 200, 700, 264}, true, {300, 200, 700, 264}},
      {"other bits beside the open one", 3, {40, 500, 440, 564}, true, {40, 500, 440, 564}},
      {"an empty rectangle stored is no place", 1, {0, 0, 0, 0}, true, {}, true},
      {"a place without width is none", 1, {300, 200, 300, 264}, true, {}, true},
      {"a place without height is none", 1, {300, 200, 700, 200}, true, {}, true},
      {"a place one pixel wide and high is one", 1, {300, 200, 301, 201}, true, {300, 200, 301, 201}},
      {"a place of which only the left edge was stored", 1, {120, -1, -1, -1}, true, {}, true},
      {"closed at the last exit", 0, {300, 200, 700, 264}, false, {}},
      {"closed, other bits set", 2, {300, 200, 700, 264}, false, {}},
      {"a first start: open, no place stored", 1, kNever, true, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Keys(c.flags, c.keys);
    Start();
    EXPECT_EQ(IsToolsWindowOpen(), c.open);
    const RECT r = Shown();
    if (c.open && !c.firstPlace) {
      EXPECT_EQ(r.left, c.at.left);
      EXPECT_EQ(r.top, c.at.top);
      EXPECT_EQ(r.right - r.left, c.at.right - c.at.left) << "the stored size";
      EXPECT_EQ(r.bottom - r.top, c.at.bottom - c.at.top);
    }
    if (c.open && c.firstPlace) {
      EXPECT_GT(r.right, r.left) << "shown somewhere on its own";
      POINT origin{0, 0};
      ASSERT_TRUE(ClientToScreen(frame_->m_hWndMDIClient, &origin));
      EXPECT_EQ(r.left, origin.x) << "at the top left of the main window's client area";
      EXPECT_EQ(r.top, origin.y);
    }
    RemoveToolsWindow();
  }
}

TEST_F(ToolsWindowCommandTest, TheMainWindowsCloseStoresThePlaceAndWhetherItWasOpen) {
  Keys(2, {300, 200, 700, 264});
  Start();
  ASSERT_FALSE(IsToolsWindowOpen());
  frame_->SendMessage(WM_COMMAND, kCmdToolsWindow, 0);
  ui::testing::Pump();
  ASSERT_TRUE(IsToolsWindowOpen()) << "the menu command opens it";
  ItemProbe item;
  ASSERT_TRUE(UpdateToolsWindowCommand(kCmdToolsWindow, &item));
  EXPECT_EQ(item.enabled, 1);
  EXPECT_EQ(item.checked, 1);
  MoveWindow(GetToolsWindow()->sw_hwnd, 120, 340, 400, 64, TRUE);
  CloseMainWindow();
  EXPECT_EQ(Settings().ToolsFlags, 3) << "open at the exit; the other bits kept";
  const RECT r = Stored();
  EXPECT_EQ(r.left, 120);
  EXPECT_EQ(r.top, 340);
  EXPECT_EQ(r.right, 520);
  EXPECT_EQ(r.bottom, 404);
}

TEST_F(ToolsWindowCommandTest, ClosedBeforeTheExitItStaysClosedAtTheNextStartAndKeepsItsPlace) {
  Keys(1, {300, 200, 700, 264});
  Start();
  ASSERT_TRUE(IsToolsWindowOpen());
  MoveWindow(GetToolsWindow()->sw_hwnd, 60, 420, 400, 64, TRUE);
  frame_->SendMessage(WM_COMMAND, kCmdToolsWindow, 0);
  ui::testing::Pump();
  ASSERT_FALSE(IsToolsWindowOpen()) << "the menu command closes it when open";
  ItemProbe item;
  ASSERT_TRUE(UpdateToolsWindowCommand(kCmdToolsWindow, &item));
  EXPECT_EQ(item.checked, 0);
  CloseMainWindow();
  EXPECT_EQ(Settings().ToolsFlags & 1, 0);
  EXPECT_EQ(Stored().left, 60) << "the place it was closed at";
  EXPECT_EQ(Stored().top, 420);
  RemoveToolsWindow();
  Start();
  EXPECT_FALSE(IsToolsWindowOpen());
}

}  // namespace
}  // namespace rx
