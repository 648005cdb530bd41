#pragma once
// Common start of the suite's programs: the Qt application, the settings
// folder, and the command-line switches every program understands.

namespace rx::ui {
struct ProgramInfo {
  const char* name;     // "restorix"
  const char* title;    // window title
  // Non-zero: the main window is an MDI frame loaded from this resource id
  // (menu, accelerators, title) with a status bar.
  unsigned frameResource = 0;
};
// Starts the Qt application, makes sure the settings folder exists, answers
// --version (prints "<name> <version>" and returns 0) and otherwise runs the
// program's main window until it is closed. Returns the exit code.
int RunProgram(const ProgramInfo& info, int argc, char** argv);
// The MDI start of RunProgram once the Qt application exists: the frame,
// its status bar and the loop; the exit code (0 when the frame is closed).
int RunFrameProgram(const ProgramInfo& info, int argc, char** argv);
}  // namespace rx::ui
