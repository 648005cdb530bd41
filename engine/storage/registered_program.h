#pragma once
// Finding another program the user installed, by its name: an executable of
// that name on PATH, or a desktop entry "<name>.desktop" in the
// applications folders ($XDG_DATA_HOME, then $XDG_DATA_DIRS) whose Exec
// names a program that exists. UI thread or start-up (reads the disk).
#include <string>

namespace rx {

// The full path of the program, or empty when none is installed.
[[nodiscard]] std::string FindRegisteredProgram(const std::string& name);

}  // namespace rx
