// The destructive-effect options reached from the menu: command 39729 sent
// through the main frame with a project window active opens the options
// dialog, OK stores the edited preview length and Cancel keeps it.
// Before any Qt header: the engine's records use names Qt defines as macros.
#include "engine/tests/edit_test_util.h"
#include <gtest/gtest.h>

#include <memory>

#include "engine/edit/fx_kinds.h"
#include "engine/edit/fx_options.h"
#include "engine/edit/fx_preview.h"
#include "engine/storage/projectpaths.h"
#include "platform/base/userbridge.h"
#include "platform/ui/dlg/dialog.h"
#include "platform/ui/testing/harness.h"
#include "platform/ui/win/app.h"
#include "platform/ui/win/environment.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"
#include "shell/dialogs/destruct_effect_options.h"
#include "shell/document/doc_command_table.h"
#include "shell/document/doc_commands.h"
#include "shell/document/doc_template.h"
#include "shell/document/vel4_doc.h"
#include "shell/menus/main_menu.h"
#include "shell/services/main_frame.h"
#include "engine/services/settings_flags.h"
#include "shell/settings/program_settings.h"
#include "shell/view/open_file.h"

namespace rx {
namespace {

// Stands in for the project view so that a project window can open without drawing its wave. The
// dynamic-creation macros supply the runtime class that SetUp hands to SetProjectViewClass.
class QuietView : public CView {
  DECLARE_DYNCREATE(QuietView)
 public:
  void OnDraw(CDC*) override {}
};
IMPLEMENT_DYNCREATE(QuietView, CView)

class DestructOptionsCommand : public edittest::EditTest {
 protected:
  void SetUp() override {
    EditTest::SetUp();
    // These settings outlive a test, so SetUp copies them before anything can change them and
    // TearDown writes the copies back.
    settings_ = Settings();
    preview_ = GetPreviewSettings();
    flags5_ = GetSettingsFlags(5);
    flags7_ = GetSettingsFlags(7);
    words_ = GetFxOptionWords();
    names_ = GetFxFileNameSettings();
    ui::testing::ResetEnvironment();
    RegisterStandardControls();
    AddMainMenuResources();
    bridge_.SetUiThreadToCurrent();
    // The previous bridge is kept because bridge_ is a member of the fixture: leaving it installed
    // would outlast the object it points to.
    old_ = platform::SetUserBridge(&bridge_);
    app_ = new CWinApp("restorix-test");
    frame_ = new CMainFrame;
    ASSERT_TRUE(frame_->LoadFrame(179));
    app_->m_pMainWnd = frame_;
    frame_->ShowWindow(SW_SHOW);
    SetProjectViewClass(RUNTIME_CLASS(QuietView));
    tmpl_ = MakeProjectWindowTemplate();
    InstallProjectWindows(tmpl_);
  }
  void TearDown() override {
    // Teardown runs from the inside out: documents close while the frame, the template and the
    // view class are still in place.
    tmpl_->CloseAllDocuments(TRUE);
    RemoveProjectWindows();
    SetProjectViewClass(nullptr);
    if (::IsWindow(frame_->m_hWnd)) frame_->DestroyWindow();
    // Handles messages left over from destroying the frame while app_ still exists.
    ui::testing::Pump();
    delete app_;
    platform::SetUserBridge(old_);
    Settings() = settings_;
    GetPreviewSettings() = preview_;
    SetSettingsFlags(5, flags5_);
    SetSettingsFlags(7, flags7_);
    GetFxOptionWords() = words_;
    GetFxFileNameSettings() = names_;
    EditTest::TearDown();
  }

  CWinApp* app_ = nullptr;
  CMainFrame* frame_ = nullptr;
  CVelMultiDocTemplate* tmpl_ = nullptr;
  platform::ScriptedUserBridge bridge_;

 private:
  ProgramSettings settings_;
  PreviewSettings preview_;
  uint32_t flags5_ = 0, flags7_ = 0;
  FxOptionWords words_;
  FxFileNameSettings names_;
  platform::UserBridge* old_ = nullptr;
};

TEST_F(DestructOptionsCommand, TheMenuCommandOpensTheOptionsAndOkStoresThePreviewLength) {
  const DocCommandRow* row = FindDocCommand(39729);
  ASSERT_NE(row, nullptr);
  // Having a table row is not enough: the command must also not be marked as pending.
  EXPECT_FALSE(IsDocCommandPending(39729));

  ProjektInfo* p = Ramp("opts", 4000);
  ASSERT_NE(p, nullptr);
  OpenProjectWindow(p);
  ASSERT_NE(p->pi_Window, nullptr);
  frame_->MDIActivate(static_cast<CFrameWnd*>(p->pi_Window));

  // Each case starts from 4.0. Typing 6.5 with OK must give 6.5, while typing 9 with Cancel must
  // leave 4.0; neither typed value equals the start, so a wrong store or a missed one shows.
  struct Case {
    const char* typed;
    int button;
    float stored;
  } cases[] = {{"6.5", IDOK, 6.5f}, {"9", IDCANCEL, 4.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // Reset in each pass, since the OK case leaves 6.5 behind.
    Settings().PreViewTime = 4.0f;
    int opened = 0;
    ui::testing::ModalGuard guard(
        [&](HWND dlg) {
          // A dialog without the preview field is not counted, so the wrong dialog leaves opened
          // at 0 and fails the check below.
          if (GetDlgItem(dlg, CDestructEffectOptions::kPreviewEdit) == nullptr) return;
          ++opened;
          SetDlgItemText(dlg, CDestructEffectOptions::kPreviewEdit, c.typed);
          // The button's id with a zero high word reads as a plain click on it.
          SendMessage(dlg, WM_COMMAND, c.button, 0);
        },
        5000);
    // SendMessage returns only after the command is handled, modal dialog included, so the guard
    // has to exist beforehand.
    frame_->SendMessage(WM_COMMAND, 39729, 0);
    ui::testing::Pump();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(Settings().PreViewTime, c.stored);
  }
}

}  // namespace
}  // namespace rx
