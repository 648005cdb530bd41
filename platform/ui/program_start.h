#pragma once
// Common start of the suite's programs: the Qt application, the settings
// folder, and the command-line switches every program understands.

namespace rx::ui {
struct ProgramInfo {
  const char* name;     // "restorix"
  const char* title;    // window title
};
// Starts the Qt application, makes sure the settings folder exists, answers
// --version (prints "<name> <version>" and returns 0) and otherwise runs the
// program's main window until it is closed. Returns the exit code.
int RunProgram(const ProgramInfo& info, int argc, char** argv);
}  // namespace rx::ui
