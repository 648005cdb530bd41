#pragma once
// The log-on step of the start: where the program cannot write its file-type
// registrations it offers to start again under another account. The user
// names the account in `CLogIn`; the outside restart program "liftas" in the
// program folder gets the user name, the program and the exchange file
// "liftas.ini" on its command line and the password on its standard input
// (never on the command line, never on disk), starts the program again and
// reports "finished" and "Result" in the exchange file. A restart program
// that stays silent past its time-out counts as a failed log-on.
// User-interface thread (the start).
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/dlg/cdialog.h"

namespace rx {

// The log-on dialog (template 2208). The caller fills the fields, runs it
// modally and reads them back after OK or Cancel.
class CLogIn : public CDialog {
 public:
  explicit CLogIn(CWnd* parent = nullptr);
  std::string user, password, domain;
  bool useDomain = false, remember = false, hide = false;

  static constexpr int kUser = 576, kPassword = 102, kDomain = 103, kDomainLabel = 4718, kLocal = 4716,
                       kUseDomain = 4717, kRemember = 4191, kHide = 4192;

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnOK() override;
  void OnCancel() override;

 private:
  void TakeFields();
  void EnableDomain();
};

// What the start does after the step.
enum class LogOnOutcome {
  kSkipped,    // not offered: "/L", "Hide", or the registrations can be written
  kContinue,   // offered; the start goes on under the current account
  kRestarted,  // the restart program started the program again: this start ends
};

struct LogOnHooks {
  // Whether the registrations can be written (by default: the user's MIME
  // folder, or the nearest folder above it that exists, is writable).
  std::function<bool()> mayRegister;
  // One wait between two looks at the exchange file (by default 20 ms).
  std::function<void()> wait;
  // The restart program (by default "liftas" in the program folder) and the
  // program it starts (by default this one).
  std::string restartProgram, program;
};

// How many looks at the exchange file, `wait` apart, before the silence of
// the restart program counts as a failure.
inline constexpr int kLogOnPolls = 1000;

// The step; `args` the command line's arguments.
LogOnOutcome RunLogOnStep(const std::vector<std::string>& args, const LogOnHooks& hooks = {});

// The exchange file: "liftas.ini" in the settings folder.
[[nodiscard]] std::string LogOnExchangePath();

}  // namespace rx
