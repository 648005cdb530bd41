#pragma once
#include <string>

namespace rx::platform {
// The name profile calls take for the running program's own ini in the
// settings folder. They resolve it to the program's file (ProgramIniName():
// "restorix.ini" for restorix, "melodrom.ini" for melodrom), so that code
// shared by the programs reads and writes the ini of whichever runs.
inline constexpr const char* kProgramIni = "restorix.ini";
// The short name of the running program ("restorix" unless the start named
// another): it names the settings and data folders and the program ini.
// Set once at start, before any settings are read.
void SetProgramStem(const std::string& stem);
[[nodiscard]] std::string ProgramStem();
// "<stem>.ini".
[[nodiscard]] std::string ProgramIniName();
// The per-user settings folder: $RESTORIX_HOME when set, else
// $XDG_CONFIG_HOME/<stem>, else ~/.config/<stem>. Another program of the
// suite than restorix keeps its settings in $RESTORIX_HOME/<stem>, so that
// one variable isolates a whole run of the suite (tests) while each program
// keeps its own ini, layouts and logs. This is where the
// settings that live "beside the program" on other systems are kept (program
// ini files, crash log). A $RESTORIX_HOME where the program ini cannot be
// written (a read-only folder or medium) gives way to the per-user folder,
// so that the settings of the run are not lost. Never ends with '/'.
std::string SettingsFolder();
// Creates the settings folder (and its parents) when missing; false when it
// cannot be created.
bool EnsureSettingsFolder();
// The per-user data folder for larger files (projects, temporary sample
// files): <the settings folder under $RESTORIX_HOME>/data when RESTORIX_HOME
// is set, else $XDG_DATA_HOME/<stem>, else ~/.local/share/<stem>.
std::string DataFolder();
// Creates the data folder (and its parents) when missing.
bool EnsureDataFolder();
// The folder of the running program file (read-only resources that ship with
// it); empty when it cannot be found.
std::string ProgramFolder();
}  // namespace rx::platform
