/*
 * Builds an application around a real main frame, so that tests drive dialogs through the same
 * WM_COMMAND route a menu uses. SetUp installs the view class, project windows and dialogs, which
 * TearDown takes out again. In between, a test opens a project with Windowed, then sends a
 * command; the helpers that type, leave and click run inside the answering callback, while the
 * dialog's modal loop holds the command open.
 */
#pragma once
// A main frame with the program's project windows (the real view) and the
// editing dialogs installed, for tests that open a dialog from its menu
// command, answer it and look at the project afterwards.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "engine/edit/filter_kernels.h"
#include "engine/storage/progress.h"
#include "engine/tests/edit_test_util.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/dlg/dialog.h"
#include "platform/ui/testing/harness.h"
#include "platform/ui/win/app.h"
#include "platform/ui/win/environment.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"
#include "shell/document/doc_template.h"
#include "shell/editdialogs/edit_dialogs.h"
#include "shell/menus/main_menu.h"
#include "shell/services/main_frame.h"
#include "engine/project/project_shell.h"
#include "shell/view/vel4_view.h"

namespace rx {

class MenuDialogTest : public edittest::EditTest {
 protected:
  void SetUp() override {
    EditTest::SetUp();
    AddMainMenuResources();
    app_ = new CWinApp("restorix-menu-dialog-test");
    frame_ = new CMainFrame;
    ASSERT_TRUE(frame_->LoadFrame(179));
    app_->m_pMainWnd = frame_;
    frame_->ShowWindow(SW_SHOW);
    SetProjectViewClass(RUNTIME_CLASS(CVel4View));
    tmpl_ = MakeProjectWindowTemplate();
    InstallProjectWindows(tmpl_);
    InstallEditDialogs();
    savedFilter_ = GetFilterSettings();
  }
  // Documents close while the project window hooks are still installed, and the last messages are
  // pumped while the application object still exists.
  void TearDown() override {
    GetFilterSettings() = savedFilter_;
    RemoveEditDialogs();
    tmpl_->CloseAllDocuments(TRUE);
    RemoveProjectWindows();
    SetProjectViewClass(nullptr);
    // A test may already have closed the frame through a command.
    if (::IsWindow(frame_->m_hWnd)) frame_->DestroyWindow();
    ui::testing::Pump();
    delete app_;
    EditTest::TearDown();
  }
  // Activates the project's window as well, so that the commands sent next find this project in
  // front. Hands `p` back for use in one expression.
  ProjektInfo* Windowed(ProjektInfo* p) {
    OpenProjectWindow(p);
    EXPECT_NE(p->pi_Window, nullptr);
    frame_->MDIActivate(static_cast<CFrameWnd*>(p->pi_Window));
    return p;
  }
  void Send(uint32_t id) {
    frame_->SendMessage(WM_COMMAND, id, 0);
    ui::testing::Pump();
  }
  // Runs `id`; `act` answers the dialog it opens (and any it opens in turn).
  bool SendAnswered(uint32_t id, std::function<void(HWND)> act) {
    bool opened = false;
    ui::testing::ModalGuard guard(
        [&](HWND h) {
          opened = true;
          act(h);
          // An `act` that leaves its dialog open would keep Send from returning, so Cancel ends
          // the loop.
          if (IsWindow(h) && ui::win::IsInModalLoop(h)) SendMessage(h, WM_COMMAND, IDCANCEL, 0);
        },
        5000);
    Send(id);
    return opened;
  }
  static void Type(HWND h, int id, const char* text) {
    SetDlgItemText(h, id, text);
    // The control's id travels in the low word and the notification in the high word, as an edit
    // control reports to its parent.
    SendMessage(h, WM_COMMAND, MAKEWPARAM(id, EN_CHANGE), reinterpret_cast<LPARAM>(GetDlgItem(h, id)));
  }
  static void Leave(HWND h, int id) {
    SendMessage(h, WM_COMMAND, MAKEWPARAM(id, EN_KILLFOCUS), reinterpret_cast<LPARAM>(GetDlgItem(h, id)));
  }
  // Notifies the dialog directly without touching the button, so even a disabled one reports a
  // click.
  static void Click(HWND h, int id) {
    SendMessage(h, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(h, id)));
  }
  // Does nothing unless RX_DIALOG_GRAB is set; with "/tmp/a" and the name "eq" it writes
  // /tmp/a-eq.png.
  static void Grab(const char* name) {
    if (const char* grab = std::getenv("RX_DIALOG_GRAB")) {
      for (int i = 0; i < 20; ++i) ui::testing::Pump();
      const std::string command = std::string("import -window root '") + grab + "-" + name + ".png'";
      EXPECT_EQ(std::system(command.c_str()), 0);
    }
  }
  static std::string RowText(HWND h, int row) {
    const LRESULT n = SendDlgItemMessage(h, 112, LB_GETTEXTLEN, row, 0);
    // LB_GETTEXTLEN answers a negative value for a row that does not exist.
    if (n < 0) return {};
    // One byte more for the terminating null, cut off again below.
    std::string text(static_cast<size_t>(n) + 1, '\0');
    SendDlgItemMessage(h, 112, LB_GETTEXT, row, reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(n));
    return text;
  }
  static void SetRange(ProjektInfo* p, int64_t left, int64_t right) {
    p->pi_RangeInfo.ri_Left = left;
    p->pi_RangeInfo.ri_Right = right;
  }

  CWinApp* app_ = nullptr;
  CMainFrame* frame_ = nullptr;
  CVelMultiDocTemplate* tmpl_ = nullptr;
  // GetFilterSettings hands out shared state, which would otherwise carry one test's dialog
  // entries into the next.
  FilterSettings savedFilter_;
};

}  // namespace rx
