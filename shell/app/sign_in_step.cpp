/*
 * Decides at the start whether to offer a log-on under another account, asks for it, and hands it
 * to a helper process. RunLogOnStep fills the public fields of CLogIn from the settings before
 * DoModal; OnInitDialog copies them into the controls, and TakeFields copies them back on OK and
 * on Cancel alike. After OK the helper is started and its answer is polled from an ini file that
 * serves as the only channel back. Every failure ends in kContinue, so the start goes on under the
 * current account.
 */
#include "shell/app/sign_in_step.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <thread>

#include "engine/core/failure.h"
#include "engine/services/strings.h"
#include "platform/base/folders.h"
#include "platform/base/strings.h"
#include "platform/base/process.h"
#include "platform/ui/bridge/msgbox_flags.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/dlg/dialog.h"
#include "platform/ui/win/app.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"
#include "platform/ui/dlg/template_builder.h"
#include "shell/settings/ini_access.h"

namespace rx {

namespace {

constexpr const char* kSection = "WinLogIn";
// Limit in bytes, applied when a field is filled and again when it is read back.
constexpr size_t kFieldLength = 128;
constexpr int kProductLine1 = 4495, kProductLine2 = 4496;
constexpr int kFailedMessageId = 400;

std::string Cut(std::string s) {
  if (s.size() > kFieldLength) s.resize(kFieldLength);
  return s;
}

// The "%s" in three of these texts is a placeholder that OnInitDialog fills in through
// PutProductName; a further text with one needs its id added to the list there.
ui::dlg::DialogTemplate LogInTemplate() {
  using namespace dlgt;
  DialogTemplate t = dlgt::Frame("Log in", 240, 196);
  Static(t, kProductLine1, "%s needs to write its file types for this user.", 10, 10, 220, 10);
  Static(t, kProductLine2, "Start %s under another account:", 10, 22, 220, 10);
  Static(t, 1001, "User name:", 10, 40, 70);
  Edit(t, CLogIn::kUser, 84, 38, 140);
  Static(t, 1002, "Password:", 10, 58, 70);
  t.items.push_back({"Edit", CLogIn::kPassword, "", 84, 56, 140, 12, ES_PASSWORD | ES_AUTOHSCROLL | WS_BORDER | WS_VISIBLE | WS_TABSTOP});
  Radio(t, CLogIn::kLocal, "Log in on this computer", 10, 78, 200, true);
  Radio(t, CLogIn::kUseDomain, "Log in to a domain", 10, 92, 200, false);
  Static(t, CLogIn::kDomainLabel, "Domain:", 22, 110, 60);
  Edit(t, CLogIn::kDomain, 84, 108, 140);
  Check(t, CLogIn::kRemember, "Let %s remember the user name", 10, 130, 220);
  Check(t, CLogIn::kHide, "Do not show this dialog again", 10, 146, 220);
  OkCancel(t, 176);
  return t;
}

// "%s" of a control's text becomes the product name.
void PutProductName(HWND dialog, int id) {
  std::string text = GetDlgItemString(dialog, id);
  if (const size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, platform::ProgramName());
  ::SetDlgItemText(dialog, id, text.c_str());
}

bool Checked(HWND dialog, int id) { return ::SendDlgItemMessage(dialog, id, BM_GETCHECK, 0, 0) == BST_CHECKED; }
void SetChecked(HWND dialog, int id, bool on) {
  ::SendDlgItemMessage(dialog, id, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}

// The registrations go to the user's MIME folder: writable when it, or the
// nearest folder above it that exists, may be written.
bool MimeFolderWritable() {
  const char* data = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  // XDG_DATA_HOME counts only as an absolute path; otherwise HOME decides. With neither set the
  // path stays empty and the folder counts as not writable, so the dialog is offered.
  std::filesystem::path p = data != nullptr && data[0] == '/' ? std::filesystem::path(data)
                            : home != nullptr                 ? std::filesystem::path(home) / ".local/share"
                                                              : std::filesystem::path();
  if (p.empty()) return false;
  p /= "mime/packages";
  std::error_code ec;
  // Climbs to the nearest existing folder: if only ~/.local/share exists, "mime/packages" and
  // "mime" are passed over and share is tested. The root is its own parent, which ends the climb
  // there.
  while (!p.empty() && !std::filesystem::exists(p, ec)) {
    if (p == p.parent_path()) break;
    p = p.parent_path();
  }
  return !p.empty() && ::access(p.c_str(), W_OK) == 0;
}

std::string ThisProgram() {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : self.string();
}

// The switch is an argument of its own: a document path such as
// "/home/Lena/take.wav" holds "/L" too, and must not skip the step.
bool HasLogOnSwitch(const std::vector<std::string>& args) {
  for (const std::string& a : args)
    if (a == "/L") return true;
  return false;
}

// The restart program's outcome: its "Result" once it wrote "finished";
// 0 when it stayed silent for every look. A look that finds "finished" but
// no "Result" yet (written in that order, or never) is no answer: taking
// it for success would log on a user the program refused.
int AwaitRestart(const std::string& exchange, const LogOnHooks& hooks) {
  // With the default wait of 20 ms, 1000 looks give the helper about 20 seconds. A "Result" of 0
  // ends the wait at once and reads to the caller like silence.
  for (int look = 0; look < kLogOnPolls; ++look) {
    std::error_code ec;
    if (std::filesystem::exists(exchange, ec) && ReadIniInt("liftas", "finished", 0, exchange) != 0 &&
        !ReadIniString("liftas", "Result", "", exchange).empty())
      return ReadIniInt("liftas", "Result", 0, exchange);
    if (hooks.wait) hooks.wait();
    else std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return 0;
}

}  // namespace

CLogIn::CLogIn(CWnd* parent) {
  RegisterStandardControls();
  (void)InitModalIndirect(LogInTemplate(), parent);
}

BOOL CLogIn::OnInitDialog() {
  CDialog::OnInitDialog();
  const HWND d = GetSafeHwnd();
  for (int id : {kProductLine1, kProductLine2, kRemember}) PutProductName(d, id);
  ::SetDlgItemText(d, kUser, Cut(user).c_str());
  ::SetDlgItemText(d, kDomain, Cut(domain).c_str());
  SetChecked(d, kRemember, remember);
  SetChecked(d, kHide, hide);
  SetChecked(d, kUseDomain, useDomain);
  // The two radio buttons are set as opposites, and EnableDomain follows because it reads the
  // button, not the field.
  SetChecked(d, kLocal, !useDomain);
  EnableDomain();
  ::SetFocus(::GetDlgItem(d, user.empty() ? kUser : kPassword));
  return FALSE;  // the focus is set
}

BOOL CLogIn::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  // The pair is switched by hand here, so exactly one of the two is checked after either sends a
  // command, and the domain controls follow the new state.
  if (id == kLocal || id == kUseDomain) {
    SetChecked(GetSafeHwnd(), kLocal, id == kLocal);
    SetChecked(GetSafeHwnd(), kUseDomain, id == kUseDomain);
    EnableDomain();
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

void CLogIn::EnableDomain() {
  const bool on = Checked(GetSafeHwnd(), kUseDomain);
  for (int id : {kDomain, kDomainLabel}) ::EnableWindow(::GetDlgItem(GetSafeHwnd(), id), on ? TRUE : FALSE);
}

void CLogIn::TakeFields() {
  const HWND d = GetSafeHwnd();
  user = Cut(GetDlgItemString(d, kUser));
  password = Cut(GetDlgItemString(d, kPassword));
  domain = Cut(GetDlgItemString(d, kDomain));
  useDomain = Checked(d, kUseDomain);
  remember = Checked(d, kRemember);
  hide = Checked(d, kHide);
  // The password leaves the edit at once.
  ::SetDlgItemText(d, kPassword, "");
}

// The fields are read while the controls still exist, before the dialog ends.
void CLogIn::OnOK() {
  TakeFields();
  EndDialog(IDOK);
}

// Cancel reads the fields too, since the caller stores "Hide", "UseDomain" and "Domain" whatever
// the answer was.
void CLogIn::OnCancel() {
  TakeFields();
  EndDialog(IDCANCEL);
}

std::string LogOnExchangePath() { return platform::SettingsFolder() + "/liftas.ini"; }

LogOnOutcome RunLogOnStep(const std::vector<std::string>& args, const LogOnHooks& hooks) {
  if (HasLogOnSwitch(args) || ReadIniInt(kSection, "Hide", 0) != 0) return LogOnOutcome::kSkipped;
  if (hooks.mayRegister ? hooks.mayRegister() : MimeFolderWritable()) return LogOnOutcome::kSkipped;

  // A password an earlier version kept on disk goes now.
  if (!ReadIniString(kSection, "Password", "").empty()) (void)WriteIniString(kSection, "Password", nullptr);
  CLogIn dialog(AfxGetMainWnd());
  dialog.user = Cut(ReadIniString(kSection, "User", ""));
  dialog.domain = Cut(ReadIniString(kSection, "Domain", ""));
  dialog.useDomain = ReadIniInt(kSection, "UseDomain", 0) != 0;
  // The box starts ticked exactly when a stored name was found; no separate setting records it.
  dialog.remember = !dialog.user.empty();
  // No password is ever stored: the dialog asks each time, with the stored
  // user name filled in.
  const INT_PTR answer = dialog.DoModal();
  (void)WriteIniInt(kSection, "Hide", dialog.hide ? 1 : 0);
  (void)WriteIniInt(kSection, "UseDomain", dialog.useDomain ? 1 : 0);
  (void)WriteIniString(kSection, "Domain", dialog.domain.c_str());
  if (answer != IDOK) {
    // Overwrites the characters at unchanged length before the string is released.
    dialog.password.assign(dialog.password.size(), '\0');
    return LogOnOutcome::kContinue;
  }

  const std::string exchange = LogOnExchangePath();
  std::error_code ec;
  // A file left by an earlier run could already hold "finished" and "Result", and the first look
  // would take them for this run's answer.
  std::filesystem::remove(exchange, ec);
  const std::string restart =
      !hooks.restartProgram.empty() ? hooks.restartProgram : platform::ProgramFolder() + "/liftas";
  // The order is the helper's calling convention: user, program to start, exchange file. The
  // domain follows as a further argument only when the domain log-on was chosen.
  std::vector<std::string> argv{restart, dialog.user, hooks.program.empty() ? ThisProgram() : hooks.program, exchange};
  if (dialog.useDomain) argv.push_back(dialog.domain);
  std::string input = dialog.password + "\n";
  dialog.password.assign(dialog.password.size(), '\0');
  const unsigned started = platform::StartProgramWithInput(argv, input);
  input.assign(input.size(), '\0');
  // A helper that could not be started gives 0 without any polling, so it shares the failure path
  // with silence and a refused log-on.
  const int outcome = started == platform::kStartOk ? AwaitRestart(exchange, hooks) : 0;
  // Besides the message, this path empties the stored name, so the next offer opens with no user
  // name and the remember box unticked.
  if (outcome == 0) {
    char text[512];
    std::snprintf(text, sizeof text, ResString(kFailedMessageId, "Your log in as user \"%s\" failed !").c_str(),
                  dialog.user.c_str());
    (void)ShowMessageText(text, MB_OK | MB_ICONWARNING);
    (void)WriteIniString(kSection, "User", "");
    return LogOnOutcome::kContinue;
  }
  // The name is stored only after the helper reported success, so a refused one is not offered
  // again.
  if (dialog.remember) (void)WriteIniString(kSection, "User", dialog.user.c_str());
  return LogOnOutcome::kRestarted;
}

}  // namespace rx
