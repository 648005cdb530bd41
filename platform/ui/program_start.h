#pragma once
// Common start of the suite's programs: the Qt application, the settings
// folder, and the command-line switches every program understands.

class CMDIFrameWnd;
class CWinApp;

namespace rx::ui {
struct ProgramInfo {
  const char* name;     // "restorix"
  const char* title;    // window title
  // Non-zero: the main window is an MDI frame loaded from this resource id
  // (menu, accelerators, title) with a status bar.
  unsigned frameResource = 0;
  // The program's own frame class (new, not yet created); null: a plain
  // CMDIFrameWnd.
  CMDIFrameWnd* (*createFrame)() = nullptr;
  // Registers the program's document templates with the application
  // (which owns them); null: none.
  void (*addTemplates)(CWinApp& app) = nullptr;
  // A second start hands the files of its command line to the running one
  // and ends with 0; the first start opens a file named on its command line.
  bool shellOpen = false;
  // The program's own application object (new; owned by the caller of
  // RunProgram until it returns); null: the common frame start below.
  CWinApp* (*createApp)(const ProgramInfo& info) = nullptr;
};
// Gives the frame the status bar of the suite's programs (one pane), owned
// by its window. False when it cannot be made.
bool CreateFrameStatusBar(CMDIFrameWnd* frame);
// Starts the Qt application, makes sure the settings folder exists, answers
// --version (prints "<name> <version>" and returns 0) and otherwise runs the
// program's main window until it is closed. Returns the exit code.
int RunProgram(const ProgramInfo& info, int argc, char** argv);
// The suite's version as --version prints it ("0.1.0").
const char* ProgramVersion();
// The MDI start of RunProgram once the Qt application exists: the frame,
// its status bar and the loop; the exit code (0 when the frame is closed).
int RunFrameProgram(const ProgramInfo& info, int argc, char** argv);
}  // namespace rx::ui
