#pragma once
// restorix's application object: brings the program up in its fixed order
// (switches, devices, settings and engine, main frame, files of the command
// line) and takes it down again, with the restart on default settings the
// options ask for. User-interface thread.
#include <cstdint>
#include <string>

#include "platform/ui/win/app.h"

namespace rx {

// Bit 0: the exit starts the program again on default settings (the
// command "Restore original program settings" sets it and closes the frame).
extern uint32_t RestartRequested;
// The main frame's resource: its menu is menu 3, its title string 179.
inline constexpr unsigned kMainFrameResource = 179;

class CVel4App : public CWinApp {
 public:
  CVel4App();
  // TRUE enters the message loop; FALSE ends the program (the exit steps
  // still run).
  BOOL InitInstance() override;
  int ExitInstance() override;
  // The program's keyboard and mouse layer first (shell/app/key_state.h),
  // then the class library's accelerators unless a tool window holds the
  // keyboard.
  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL IsIdleMessage(MSG* msg) override;
  // One message under the crash guard: an exception that escapes its
  // handler is reported, the crash guard dialog asks, and the loop goes on
  // behind the guard unless the user ends the program there.
  BOOL PumpMessage() override;
  // The program ini this run reads and writes.
  const std::string& ProgramIni() const { return programIni_; }

 private:
  std::string programIni_;
  bool engineStarted_ = false;
  bool skinStarted_ = false;
  int failureCode_ = 0;
};

}  // namespace rx
