#pragma once
// The application object of restorix and of melodrom, which is built on the
// same shell under its own name: brings the program up in its fixed order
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
  // `name` is the program's ("restorix", "melodrom"): its settings, its
  // place among the peers and the switches of its command line follow it.
  explicit CVel4App(const char* name = "restorix");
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
  // A file named from outside (a second start, the class library's own
  // opening) opens by its kind, as one named on the command line; one that
  // cannot be opened is named in a message. The document of the project
  // shown; null when there is none (refused, or read in place).
  CDocument* OpenDocumentFile(const char* path) override;
  // A second start's file opens once the second start has its answer, and
  // when no dialog of this program waits for the user; the file counts as
  // taken (a refused one is told about here), so that the second start
  // never comes up as a program of its own.
  BOOL OpenShellFile(const char* path) override;
  // The list names what a user opens: a wave project by its audio file
  // (".HDP" as ".wav", ".HMP" ".mp3", ".HAP" ".aif", ".HGP" ".ogg", ".HPP"
  // ".MPG"), the part files ".WA0" and ".WA1" by their project (".HDP").
  // An empty path is ignored.
  void AddToRecentFileList(const char* path) override;

 protected:
  // Entry n of the recent-file list without a project window: as the
  // document opens it.
  BOOL OnOpenRecentEntry(UINT id);
  DECLARE_MESSAGE_MAP()

 private:
  std::string programIni_;
  bool engineStarted_ = false;
  bool skinStarted_ = false;
  int failureCode_ = 0;
};

}  // namespace rx
