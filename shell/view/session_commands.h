#pragma once
// "Save session..." and "Load session...": the user picks a layout file in
// the file dialog; the window list and the tool windows' ini sections are
// written into it or restored from it. User-interface thread; both read or
// write the disk and may show dialogs.

#include <string>

namespace rx {

inline constexpr unsigned kCommandSaveSession = 32986;
inline constexpr unsigned kCommandLoadSession = 32985;

// The folder of the layout files, the start's "STARTUP.VEL" among them:
// the settings' session folder, else the program's; ends with '/'.
[[nodiscard]] std::string SessionFolder();

// True when the file was written whole and entered the recent-file list;
// false for Cancel and for a failure (which was reported).
bool SaveSessionCommand();
// True when a file was chosen and its window list read; false for Cancel.
bool LoadSessionCommand();

}  // namespace rx
