#pragma once
// The main menu (menu 3), the menu of the project windows and of the menu
// bar: File, Edit, View, Process, Restoration, Record, CD, Options, Window
// and Help, reaching every command of the document, the view and the main
// frame; and the main frame's own menu (resource 179), the same as far as
// it works without a project window. Resource data of the program's own
// module. User-interface thread, at start.
namespace rx {

inline constexpr unsigned kMainMenuResource = 3;
// Commands of the main menu that have no framework id.
inline constexpr unsigned kCmdRecord = 32903;
inline constexpr unsigned kCmdStepImport = 33938;
inline constexpr unsigned kCmdStepCleaning = 33939;
inline constexpr unsigned kCmdStepExport = 33940;
inline constexpr unsigned kCmdTasks = 42023;
inline constexpr unsigned kCmdRestoreOriginalSettings = 42341;

// Registers menu 3 and, under the frame's resource id 179, its part that
// the main frame answers itself.
void AddMainMenuResources();

}  // namespace rx
