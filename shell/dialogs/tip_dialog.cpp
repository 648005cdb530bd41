#include "shell/dialogs/tip_dialog.h"

#include "engine/core/failure.h"
#include "engine/services/strings.h"
#include "platform/base/folders.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/win/app.h"
#include "platform/ui/win/messages.h"
#include "shell/services/dialog_templates.h"
#include "shell/services/runtime.h"
#include "shell/settings/ini_access.h"

namespace rx {

namespace {

constexpr const char* kSection = "Tip";
constexpr int kStringNoTipsFile = 107;  // "The file"
constexpr int kMsgProblemsReading = 108;  // "Problems reading the file"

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

std::string TipsFilePath() { return platform::ProgramFolder() + "/tips.txt"; }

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
  CTipDlg dialog(AfxGetMainWnd());
  ModalGuard guard(-1);
  (void)dialog.DoModal();
}

}  // namespace rx
