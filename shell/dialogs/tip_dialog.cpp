#include "shell/dialogs/tip_dialog.h"

#include <utility>

#include "engine/core/failure.h"
#include "engine/services/strings.h"
#include "platform/base/files.h"
#include "platform/base/folders.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/win/app.h"
#include "platform/ui/win/messages.h"
#include "shell/objecteditor/default_arrangement.h"
#include "shell/services/dialog_templates.h"
#include "shell/services/recorder_window.h"
#include "shell/services/runtime.h"
#include "shell/services/settings_flags.h"
#include "shell/settings/ini_access.h"
#include "shell/view/open_file.h"

namespace rx {

namespace {

constexpr const char* kSection = "Tip";
constexpr int kStringNoTipsFile = 107;  // "The file"
constexpr int kMsgProblemsReading = 108;  // "Problems reading the file"
constexpr int kMsgInsertInstallationCd = 228;
constexpr uint32_t kFlagRecordChoice = 0x2000;  // of "Flags"
constexpr int kRecordPreset = 6;
constexpr unsigned kCmdFrameChoice = 57666;
constexpr unsigned kCmdHelpContents = 33572;
constexpr uint32_t kOpenForCommandLine = 0x40000;

void RegisterTemplate() {
  using namespace dlgt;
  DialogTemplate t = dlgt::Frame("Tip of the day", 260, 120);
  Static(t, CTipDlg::kTipText, "", 10, 10, 240, 72);
  Check(t, CTipDlg::kShowAtStart, "&Show Tips at Start", 10, 98, 110);
  Push(t, CTipDlg::kNextTip, "&Next Tip", 140, 96, 54);
  Push(t, IDOK, "&Close", 198, 96, 54);
  Register(kTipDialog, std::move(t));
}

void ProblemsReading() { (void)ShowMessageId(kMsgProblemsReading, MB_OK | MB_ICONEXCLAMATION); }

}  // namespace

// No tutorial videos are installed with this version, so their choices
// are never offered; a template that offers them anyway is told so.
bool TutorialVideoThere() { return false; }

std::string TipsFilePath() { return platform::ProgramFolder() + "/tips.txt"; }

std::string DemoProjectPath() { return platform::ProgramFolder() + "/Audio/Demo-Project/sonovia demo.vip"; }

CTipDlg::CTipDlg(CWnd* parent) : CBeautyDialog(kTipDialog, parent, BDF_PROGRAM_DEFAULT) {
  // "StartUp" is stored the other way round from the box.
  showAtStart_ = ReadIniInt(kSection, "StartUp", 0) == 0;
  int64_t position = ReadIniInt(kSection, "FilePos", 0);
  const std::string path = TipsFilePath();
  if (!file_.Open(path)) {
    tip_ = ResString(kStringNoTipsFile, "The file") + " \"" + path + "\" could not be opened: there are no tips to show.";
    return;
  }
  // A new tips file starts at its first tip.
  const std::string stamp = TipsFileStamp(path);
  if (ReadIniString(kSection, "TimeStamp", "") != stamp) {
    (void)WriteIniString(kSection, "TimeStamp", stamp.c_str());
    position = 0;
  }
  if (!file_.Seek(position)) {
    ProblemsReading();
    // The file is still there: its first tip is shown.
    if (!file_.Seek(0)) return;
  }
  NextTip();
}

CTipDlg::~CTipDlg() {
  if (file_.IsOpen()) (void)WriteIniInt(kSection, "FilePos", static_cast<int>(file_.Position()));
}

void CTipDlg::NextTip() {
  bool readable = true;
  tip_ = file_.Next(&readable);
  if (!readable) ProblemsReading();
}

void CTipDlg::Refresh() {
  if (GetSafeHwnd() == nullptr) return;
  ::SetDlgItemText(GetSafeHwnd(), kTipText, tip_.c_str());
  ::CheckDlgButton(GetSafeHwnd(), kShowAtStart, showAtStart_ ? BST_CHECKED : BST_UNCHECKED);
}

BOOL CTipDlg::OnInitDialog() {
  CBeautyDialog::OnInitDialog();
  AttachDialogButton(next_, kNextTip, this);
  AttachDialogButton(close_, IDOK, this);
  if (!file_.IsOpen()) ::EnableWindow(::GetDlgItem(GetSafeHwnd(), kNextTip), FALSE);
  // A choice that could not be carried out is not offered.
  const auto offer = [this](int id, bool there) {
    if (HWND item = ::GetDlgItem(GetSafeHwnd(), id); item != nullptr) ::EnableWindow(item, there ? TRUE : FALSE);
  };
  offer(kFirstVideo, TutorialVideoThere());
  offer(kSecondVideo, TutorialVideoThere());
  offer(kDemoProject, platform::FileExists(DemoProjectPath()));
  Refresh();
  return TRUE;
}

BOOL CTipDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  switch (LOWORD(wParam)) {
    case kNextTip:
    case kNextArrow:
      if (file_.IsOpen()) NextTip();
      showAtStart_ = ::IsDlgButtonChecked(GetSafeHwnd(), kShowAtStart) == BST_CHECKED;
      Refresh();
      return TRUE;
    case kPreviousArrow: {
      std::string earlier;
      if (file_.Previous(&earlier)) tip_ = earlier;
      showAtStart_ = ::IsDlgButtonChecked(GetSafeHwnd(), kShowAtStart) == BST_CHECKED;
      Refresh();
      return TRUE;
    }
    case kFirstVideo:
    case kDemoProject:
    case kRecord:
    case kSecondVideo:
    case kHelpContents: {
      // A disabled button sends nothing, but a command may still come.
      if (HWND item = ::GetDlgItem(GetSafeHwnd(), LOWORD(wParam)); item != nullptr && !::IsWindowEnabled(item))
        return TRUE;
      static constexpr std::pair<int, int> kChoices[] = {{kFirstVideo, kPlayFirstVideo}, {kDemoProject, kOpenDemo},
                                                         {kRecord, kChooseRecord}, {kSecondVideo, kPlaySecondVideo},
                                                         {kHelpContents, kOpenHelpContents}};
      for (const auto& [button, code] : kChoices)
        if (button == LOWORD(wParam)) choice_ = code;
      OnOK();
      return TRUE;
    }
    case kHelpIndex:
      if (CWinApp* app = AfxGetApp()) {
        LRESULT result = 0;
        (void)app->OnCmdMsg(ID_HELP_INDEX, 0, 0, 0, &result);
      }
      return TRUE;
    default: return CBeautyDialog::OnCommand(wParam, lParam);
  }
}

void CTipDlg::OnOK() {
  showAtStart_ = ::IsDlgButtonChecked(GetSafeHwnd(), kShowAtStart) == BST_CHECKED;
  (void)WriteIniInt(kSection, "StartUp", showAtStart_ ? 0 : 1);
  EndDialog(IDOK);
}

LRESULT CTipDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  // The tip reads as a note: black on white, the rest in the dialog's colours.
  if (msg == WM_CTLCOLORSTATIC && ::GetDlgCtrlID(reinterpret_cast<HWND>(lParam)) == kTipText) {
    const HDC dc = reinterpret_cast<HDC>(wParam);
    ::SetTextColor(dc, 0x000000);
    ::SetBkColor(dc, 0xFFFFFF);
    return reinterpret_cast<LRESULT>(::GetStockObject(WHITE_BRUSH));
  }
  return CBeautyDialog::WindowProc(msg, wParam, lParam);
}

void ShowTipOfTheDay() {
  RegisterStandardControls();
  RegisterTemplate();
  int choice = CTipDlg::kNoChoice;
  {
    CTipDlg dialog(AfxGetMainWnd());
    ModalGuard guard(-1);
    (void)dialog.DoModal();
    choice = dialog.choice();
  }
  CWnd* frame = AfxGetMainWnd();
  const HWND frameWindow = frame != nullptr ? frame->GetSafeHwnd() : nullptr;
  switch (choice) {
    case CTipDlg::kPlayFirstVideo:
    case CTipDlg::kPlaySecondVideo:
      (void)ShowMessageId(kMsgInsertInstallationCd, MB_OK);
      SetSettingsFlagBits(1, kFlagRecordChoice, false);
      break;
    case CTipDlg::kOpenDemo:
      (void)OpenFileByType(DemoProjectPath(), 1, 1, nullptr, nullptr, kOpenForCommandLine);
      SetSettingsFlagBits(1, kFlagRecordChoice, false);
      break;
    case CTipDlg::kChooseRecord: SetSettingsFlagBits(1, kFlagRecordChoice, true); break;
    case CTipDlg::kFrameCommand:
      if (frameWindow != nullptr) (void)::SendMessage(frameWindow, WM_COMMAND, kCmdFrameChoice, 0);
      SetSettingsFlagBits(1, kFlagRecordChoice, false);
      break;
    case CTipDlg::kOpenHelpContents:
      if (frameWindow != nullptr) (void)::SendMessage(frameWindow, WM_COMMAND, kCmdHelpContents, 0);
      break;
    default: break;
  }
  if (!SettingsFlag(1, kFlagRecordChoice)) return;
  if (ProjektInfo* made = CreateVirtualProject(kRecordPreset)) (void)OpenRecordWindow(made);
}

}  // namespace rx
