#pragma once
// Starting other programs without a shell: the program and its arguments
// go to the new process as they are, so that no text of a path or a setting
// is ever read as shell syntax. Results follow the platform's WinExec codes:
// above 31 the program started; 2 file not found, 3 path not found, 5
// access denied, 8 out of memory, 11 not an executable, 0 anything else.
#include <string>
#include <vector>

namespace rx::platform {

inline constexpr unsigned kStartFileNotFound = 2;
inline constexpr unsigned kStartPathNotFound = 3;
inline constexpr unsigned kStartAccessDenied = 5;
inline constexpr unsigned kStartOutOfMemory = 8;
inline constexpr unsigned kStartBadFormat = 11;
inline constexpr unsigned kStartOk = 33;

// Starts argv[0] (a path, or a bare name looked up in PATH) with the rest as
// its arguments; the child is reaped in the background. Any thread.
[[nodiscard]] unsigned StartProgram(const std::vector<std::string>& argv);
// The same, the program starting in `folder` (this process's own folder
// stays as it is); kStartPathNotFound when the folder does not exist.
[[nodiscard]] unsigned StartProgramIn(const std::vector<std::string>& argv, const std::string& folder);

// The same with `input` written to the program's standard input, which is
// then closed: the way to hand a program a secret that must not show on its
// command line (other users can read that). Any thread.
[[nodiscard]] unsigned StartProgramWithInput(const std::vector<std::string>& argv, const std::string& input);

// Splits a command text the way the platform's programs split their
// command lines: blanks separate, double quotes group (a quote inside is
// written \"), backslashes are kept otherwise. Nothing else is special.
std::vector<std::string> SplitCommandLine(const std::string& text);

}  // namespace rx::platform

// The platform's call for existing command texts: split, never given to a
// shell. `show` (SW_ value) is not used by the desktop.
[[nodiscard]] unsigned WinExec(const char* commandLine, unsigned show);
