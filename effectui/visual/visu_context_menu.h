#pragma once
// The context menu of every analyser window ("POPUP_OSZI"): the kinds, the
// value range and display options, the speed and the peak hold. Its
// commands go to the main window, whose analyser commands change the
// window activated last. User-interface thread.
#include <string>

#include "platform/ui/win/winapi.h"

class CWnd;

namespace rx {

class VisuWindow;

inline constexpr const char* kVisuMenuName = "POPUP_OSZI";
// Adds the menu to the program's resources unless a language module gave one.
void RegisterVisuContextMenu();
// The text of the command's item in the menu; empty when it has none.
[[nodiscard]] std::string VisuMenuText(UINT command);
// Shows the menu at `client` (the window's dialog's client coordinates),
// the window made the most recent first; the chosen command goes to the
// main window. The command chosen, 0 for none.
UINT ShowVisuContextMenu(VisuWindow* window, POINT client);

}  // namespace rx
