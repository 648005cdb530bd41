#pragma once
// The menu of the project windows: while a project window is active the
// main frame shows the menu its document holds; with none active, or for
// a document that holds none, the frame's own menu. User-interface thread.
#include "platform/ui/wintypes.h"

namespace rx {

// Gives the document of every open project window `menu` as its menu, puts
// it on the main frame, refreshes the window list and the shortcut texts,
// and destroys the menu it replaces (the frame owns the one in force).
void SetProjectWindowMenus(HMENU menu);
// The menu the project windows hold now (null before the first call).
[[nodiscard]] HMENU ProjectWindowMenu();

}  // namespace rx
