#include "shell/dialogs/start_dialog.h"

#include <string>
#include <utility>
#include <vector>

#include "engine/services/strings.h"
#include "engine/storage/progress.h"
#include "platform/base/files.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/win/app.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/recentfiles.h"
#include "shell/dialogs/startup_dialogs.h"
#include "shell/dialogs/tip_dialog.h"
#include "shell/dialogs/tutorial_material.h"
#include "platform/ui/dlg/template_builder.h"
#include "engine/core/runtime.h"
#include "shell/settings/ini_access.h"
#include "shell/view/open_file.h"

namespace rx {

namespace {

constexpr const char* kSection = "Tip";
constexpr int kStringTitle = 179;
constexpr unsigned kCmdVideo1 = 33783, kCmdVideo2 = 33784, kCmdVideo3 = 39828, kCmdLoadProject = 32899,
                   kCmdRecord = 32903, kCmdNewProject = 32907, kCmdLoadAudio = 32983;
constexpr int kRecordFormatMp3 = 1;
constexpr int kRecentNameLength = 100;
// The demo arrangement of the installation CD.
constexpr const char* kCdDemo = "C:\\Demos\\RadeVedorore.VIP";

void RegisterTemplate() {
  using namespace dlgt;
  DialogTemplate t = dlgt::Frame("", 300, 170);
  Frame(t, CStartupWizard::kFrame, 6, 6, 288, 136);
  Static(t, CStartupWizard::kFirstTime, "You are starting the program for the first time.", 14, 14, 272);
  Static(t, CStartupWizard::kVideoQuestion, "Would you like to see the program's tutorial video first?", 14, 30, 196);
  Push(t, CStartupWizard::kVideo2, "Play video &1", 214, 27, 76);
  Static(t, CStartupWizard::kMelodromQuestion, "Or an introduction to the melodrom?", 14, 50, 196);
  Push(t, CStartupWizard::kVideo3, "Play video &2", 214, 47, 76);
  Static(t, -1, "Recent files:", 14, 70, 200);
  t.items.push_back({"ListBox", CStartupWizard::kRecentList, "", 14, 80, 194, 40,
                     LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE});
  Push(t, CStartupWizard::kLoadDemo, "Load &demo project...", 214, 80, 76);
  Push(t, CStartupWizard::kNewProject, "&New project", 214, 97, 76);
  Check(t, CStartupWizard::kShowAlways, "&Show always on start", 8, 150, 120);
  Push(t, IDCANCEL, "Close", 244, 148, 50);
  Register(kStartDialog, std::move(t));
}

}  // namespace

CStartupWizard::CStartupWizard(CWnd* parent) : CBeautyDialog(kStartDialog, parent, BDF_PROGRAM_DEFAULT) {
  wanted_ = ReadIniInt(kSection, "StartUp", 0) == 0;
}

BOOL CStartupWizard::OnInitDialog() {
  CBeautyDialog::OnInitDialog();
  SetWindowText(ResString(kStringTitle, "restorix").c_str());
  if (const HWND list = ::GetDlgItem(GetSafeHwnd(), kRecentList))
    FillRecentListBox(list, RecentDisplayNames(kRecentNameLength));
  ::CheckDlgButton(GetSafeHwnd(), kShowAlways, BST_UNCHECKED);
  CenterWindow(nullptr);
  return TRUE;
}

void CStartupWizard::KeepShowChoice() {
  const bool always = ::IsDlgButtonChecked(GetSafeHwnd(), kShowAlways) == BST_CHECKED;
  (void)WriteIniInt(kSection, "StartUp", always ? 0 : 1);
}

void CStartupWizard::OnOK() {
  KeepShowChoice();
  EndDialog(IDOK);
}

void CStartupWizard::OnCancel() {
  KeepShowChoice();
  EndDialog(IDCANCEL);
}

void CStartupWizard::CloseWithCommand(unsigned command) {
  command_ = command;
  OnOK();
}

BOOL CStartupWizard::OnCommand(WPARAM wParam, LPARAM lParam) {
  const HWND frame = AfxGetMainWnd() != nullptr ? AfxGetMainWnd()->GetSafeHwnd() : nullptr;
  const auto video = [frame](unsigned command) {
    // The dialog stays open while the video plays.
    if (frame != nullptr) (void)::PostMessage(frame, WM_COMMAND, command, 0);
    return TRUE;
  };
  switch (LOWORD(wParam)) {
    case kVideo1: return video(kCmdVideo1);
    case kVideo2: return video(kCmdVideo2);
    case kVideo3: return video(kCmdVideo3);
    case kLoadDemo: {
      std::string demo = kCdDemo;
      if (FindFileOnCdDrives(&demo)) {
        // The load-project dialog then starts in the demo's folder.
        const size_t slash = demo.find_last_of('/');
        (void)WriteIniString("Paths", "VipDirectory", demo.substr(0, slash + 1).c_str());
      }
      CloseWithCommand(kCmdLoadProject);
      return TRUE;
    }
    case kRecord: CloseWithCommand(kCmdRecord); return TRUE;
    case kRecordMp3:
      (void)WriteIniInt("Factors", "DefaultRecordFormatType", kRecordFormatMp3);
      CloseWithCommand(kCmdRecord);
      return TRUE;
    case kNewProject: CloseWithCommand(kCmdNewProject); return TRUE;
    case kLoadAudio:
    case kLoadAudioOther:
      SetLoadAudioFilterChoice(LOWORD(wParam) == kLoadAudio ? 1 : 3);
      CloseWithCommand(kCmdLoadAudio);
      return TRUE;
    case kRecentList:
      if (HIWORD(wParam) == LBN_DBLCLK) {
        const HWND list = ::GetDlgItem(GetSafeHwnd(), kRecentList);
        const LRESULT at = ::SendMessage(list, LB_GETCURSEL, 0, 0);
        if (at >= 0) {
          recent_ = static_cast<int>(::SendMessage(list, LB_GETITEMDATA, static_cast<WPARAM>(at), 0));
          OnOK();
        }
      }
      return TRUE;
    default: return CBeautyDialog::OnCommand(wParam, lParam);
  }
}

BOOL ShowStartDialog(int* result) {
  if (result != nullptr) *result = 0;
  RegisterStandardControls();
  RegisterTemplate();
  CStartupWizard dialog(AfxGetMainWnd());
  if (!dialog.wanted()) return FALSE;
  PumpProgressMessages();
  HideSplashScreen();
  std::string first, second;
  const bool firstThere = GetTutorialVideoPath(&first, 1) && platform::FileExists(first);
  const bool secondThere = GetTutorialVideoPath(&second, 2) && platform::FileExists(second);
  if (!firstThere && !secondThere) return TRUE;
  {
    ModalGuard guard(-1);
    (void)dialog.DoModal();
  }
  const HWND frame = AfxGetMainWnd() != nullptr ? AfxGetMainWnd()->GetSafeHwnd() : nullptr;
  if (dialog.commandToPost() != 0 && frame != nullptr)
    (void)::PostMessage(frame, WM_COMMAND, dialog.commandToPost(), 0);
  if (CWinApp* app = AfxGetApp(); dialog.recentToOpen() >= 0 && app != nullptr && app->m_pRecentFileList != nullptr &&
                                  dialog.recentToOpen() < app->m_pRecentFileList->GetSize()) {
    // An entry that does not open stays listed here.
    const std::string path = (*app->m_pRecentFileList)[dialog.recentToOpen()].GetString();
    if (!path.empty()) (void)OpenFileByType(path, 1, 1, nullptr, nullptr, kOpenForCommandLine);
  }
  return TRUE;
}

}  // namespace rx
