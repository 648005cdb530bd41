#pragma once
// The tools window in the program: its hooks reach the main window, the
// transport, the arrangement's mouse mode and the analysers; it is made at
// start-up from the skin folder's "tools.ini", opens again when it was open
// at the last exit ("ToolsFlags" bit 0) at the place it had then
// ("ToolsWindowLeft" .. "ToolsWindowBottom"), and the Window menu's "Tools
// window" item opens and closes it (checked while open).
// User-interface thread.
#include "platform/ui/win/winapi.h"

class CCmdUI;

namespace rx {

inline constexpr unsigned kCmdToolsWindow = 40706;

// Hooks installed and the window object made; false when it cannot be made
// (the menu item then does nothing).
bool InstallToolsWindow();
// Opens it when it was open at the last exit.
void OpenToolsWindowAtStart();
// The main window closes: the placement and the open flag go into the
// settings the exit writes.
void StoreToolsWindowAtClose();
// The program ends: the window object goes before the skin engine.
void RemoveToolsWindow();

[[nodiscard]] bool IsToolsWindowCommand(unsigned id);
// FALSE for an id it does not own.
BOOL RunToolsWindowCommand(unsigned id);
BOOL UpdateToolsWindowCommand(unsigned id, CCmdUI* update);

}  // namespace rx
