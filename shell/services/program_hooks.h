#pragma once
// Start-up and shut-down of the engine around the window program: settings
// read before the first window, the hooks the engine calls back through,
// and the settings written when the program ends.
#include <string>

namespace rx {

// Reads the program ini, creates the system base and installs the hooks.
// False when the system base cannot be made.
bool StartEngine(const std::string& programIni);
// Before the FFTs are planned (StartEngine calls it): the planner's results
// are kept in the data folder, so that only the first start plans them.
void KeepFFTWisdomInDataFolder();
// Writes what the session changed into the program ini and frees the base.
// False when the changes could not be written (the file on disk is then the
// one of the start, whole); the base is freed either way.
[[nodiscard]] bool StopEngine(const std::string& programIni);

}  // namespace rx
