#pragma once
#include <string>

namespace rx::platform {
// The program's own ini file in the settings folder (profile calls take the
// bare name and resolve it there).
inline constexpr const char* kProgramIni = "restorix.ini";
// The per-user settings folder: $RESTORIX_HOME when set, else
// $XDG_CONFIG_HOME/restorix, else ~/.config/restorix. This is where the
// settings that live "beside the program" on other systems are kept (program
// ini files, crash log). A $RESTORIX_HOME where the program ini cannot be
// written (a read-only folder or medium) gives way to the per-user folder,
// so that the settings of the run are not lost. Never ends with '/'.
std::string SettingsFolder();
// Creates the settings folder (and its parents) when missing; false when it
// cannot be created.
bool EnsureSettingsFolder();
// The per-user data folder for larger files (projects, temporary sample
// files): $RESTORIX_HOME/data when RESTORIX_HOME is set, else
// $XDG_DATA_HOME/restorix, else ~/.local/share/restorix.
std::string DataFolder();
// Creates the data folder (and its parents) when missing.
bool EnsureDataFolder();
// The folder of the running program file (read-only resources that ship with
// it); empty when it cannot be found.
std::string ProgramFolder();
}  // namespace rx::platform
