#pragma once
// The main menu (menu 3) and the main frame's resource (179) as resource
// data of the program's own module. User-interface thread, at start.
namespace rx {

inline constexpr unsigned kMainMenuResource = 3;
// Commands of the main menu that have no framework id.
inline constexpr unsigned kCmdRecord = 32903;
inline constexpr unsigned kCmdStepImport = 33938;
inline constexpr unsigned kCmdStepCleaning = 33939;
inline constexpr unsigned kCmdStepExport = 33940;
inline constexpr unsigned kCmdTasks = 42023;
inline constexpr unsigned kCmdRestoreOriginalSettings = 42341;

// Registers menu 3 and, under the frame's resource id 179, the same menu.
void AddMainMenuResources();

}  // namespace rx
