#pragma once
// The plug-in insert menu of a track's, the master's or an object's slot:
// "No effect" first when it replaces the effect of a slot, the maker's VST
// effects directly, every other VST effect under "VST FX" (or under a
// sub-menu of it named by the entry's group). The chosen command goes to
// InsertPluginByCommand (owner_plugin_slots.h). User-interface thread.
#include <string>

#include "platform/ui/win/winapi.h"

namespace rx {

// Menu types: the low byte names the owner; the bits ask for replace mode.
inline constexpr int kInsertMenuTrack = 1;
inline constexpr int kInsertMenuMaster = 2;
inline constexpr int kInsertMenuObject = 5;
inline constexpr int kInsertMenuReplace = 0x4000;
inline constexpr int kInsertMenuReplaceToo = 0x20000;
// The most sub-menus that groups of the plug-in list get.
inline constexpr int kMostInsertMenuGroups = 100;

// The menu (the caller destroys it): in replace mode (a replace bit and
// `replacePosition` >= 0) "No effect" first; VST entries only for the
// three owner types. The entry whose text equals `current` is checked, and
// so are the sub-menus that hold it. A new column starts after every
// `rowsPerColumn` items (0: never). Null when the menu has no item.
[[nodiscard]] HMENU BuildPluginInsertMenu(int menuType, int replacePosition, const std::string& current,
                                          int rowsPerColumn);

// Shows the menu at (x, y) (screen; its right edge there) for `owner` and
// answers the command chosen, 0 for none.
unsigned ShowPluginInsertMenu(HWND owner, int x, int y, int menuType, int replacePosition,
                              const std::string& current);

}  // namespace rx
