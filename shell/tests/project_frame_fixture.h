#pragma once
// A main frame with the main menu and the project windows installed over a
// view class the test chooses, for tests that send a project window's
// menu commands through the frame and look at the project afterwards.
#include <gtest/gtest.h>

#include <cstdint>

#include "engine/tests/edit_test_util.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/menu/cmdui.h"
#include "platform/ui/testing/harness.h"
#include "platform/ui/win/app.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"
#include "shell/document/doc_template.h"
#include "shell/menus/main_menu.h"
#include "shell/services/main_frame.h"
#include "shell/view/open_file.h"

namespace rx {

class ProjectFrameTest : public edittest::EditTest {
 protected:
  explicit ProjectFrameTest(CRuntimeClass* viewClass) : viewClass_(viewClass) {}
  void SetUp() override {
    EditTest::SetUp();
    ui::testing::ResetEnvironment();
    RegisterStandardControls();
    AddMainMenuResources();
    app_ = MakeApp();
    frame_ = new CMainFrame;
    ASSERT_TRUE(frame_->LoadFrame(179));
    app_->m_pMainWnd = frame_;
    frame_->ShowWindow(SW_SHOW);
    SetProjectViewClass(viewClass_);
    tmpl_ = MakeProjectWindowTemplate();
    InstallProjectWindows(tmpl_);
  }
  void TearDown() override {
    tmpl_->CloseAllDocuments(TRUE);
    RemoveProjectWindows();
    SetProjectViewClass(nullptr);
    if (::IsWindow(frame_->m_hWnd)) frame_->DestroyWindow();
    ui::testing::Pump();
    delete app_;
    // The frame's tests run on the test clock; later tests of the same
    // process get the real one back.
    ui::win::UseSystemClock();
    EditTest::TearDown();
  }
  // The application object; a test of the program's own one makes that.
  virtual CWinApp* MakeApp() { return new CWinApp("restorix-test"); }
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
  // Whether the menu item of `id` shows enabled, and checked.
  bool Enabled(uint32_t id) { return ui::win::IsCommandEnabled(frame_, id) != FALSE; }
  bool Checked(uint32_t id) {
    struct CheckProbe : CCmdUI {
      int check = 0;
      void Enable(BOOL) override {}
      void SetCheck(int on) override { check = on; }
      void SetRadio(BOOL) override {}
      void SetText(const char*) override {}
    } probe;
    probe.m_nID = id;
    static_cast<CCmdTarget*>(frame_)->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, ui::win::msgmap::kCmdUIRequest,
                                               reinterpret_cast<LPARAM>(&probe), nullptr);
    return probe.check != 0;
  }

  CWinApp* app_ = nullptr;
  CMainFrame* frame_ = nullptr;
  CVelMultiDocTemplate* tmpl_ = nullptr;

 private:
  CRuntimeClass* viewClass_;
};

}  // namespace rx
