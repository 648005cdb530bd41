#pragma once
// Menu preparation: restorix shares its menu resources with melodrom, so a
// menu is stripped of the commands this program does not offer, of those
// whose feature this installation lacks and of those the user hid, before
// it is shown; emptied submenus and doubled separators go with them. The
// hidden list lives in the bar-layout file ("_TB.ini") and in ".men" files.
// User-interface thread.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/dlg/resources.h"

namespace rx {

[[nodiscard]] bool IsCommandRemoved(uint32_t id);
// Not removed and not hidden by the user.
[[nodiscard]] bool IsCommandVisible(uint32_t id);
// Offered in the shortcut and menu editor: not removed, below 0x10000.
[[nodiscard]] bool IsCommandEditable(uint32_t id);

// The user's hidden commands.
[[nodiscard]] std::vector<uint32_t>& HiddenMenuCommands();
// Section "MenuConfig": "MenuConfigEntries" and "L0".."L<n-1>". Reading
// replaces the list; a count of 0 or less gives an empty list.
void ReadHiddenMenuCommands(const std::string& file);
bool WriteHiddenMenuCommands(const std::string& file);
// The hidden list a menu configuration file (".men") holds: its
// "MenuConfig" section with a count (0 or less: an empty list) and every
// counted entry a command id. False with the reason for the user when the
// text holds no such list or an entry of it is damaged.
[[nodiscard]] bool ParseMenuConfigFile(std::string_view bytes, std::vector<uint32_t>* ids, std::string* fault);
// Loads the menu configuration file the user picked into the hidden list;
// false with the reason (the list unchanged) when it cannot be read or is
// no whole menu configuration file.
bool LoadMenuConfigFile(const std::string& path, std::string* fault);

// Answers 2 when the menu holding these entries is to be dropped whole
// (it holds 33548, 33678 or 39722), else 1 after taking out the invisible
// items, the submenus that became empty and the separators at either end
// or doubled.
int FilterMenu(ui::dlg::MenuResource& menu);
// Takes out the separators at either end of the entries and those doubled.
void TidyMenuSeparators(ui::dlg::MenuResource& menu);
void RemoveUnusedMenuCommands(ui::dlg::MenuResource& menu);
// The project windows' menu made again from the program's menu resource 3
// (prepared as above, with the keys of the shortcut table) on the main
// window's menu bar, after the hidden list or the keys changed; with a
// project open, every project window gets a fresh copy of it
// (SetProjectWindowMenus). Nothing without a main window.
void ReloadProjectMenus();

// "Popup -> Submenu -> Item" of the first item with the command in the
// menu resource (menu 3 when null), labels cut at their tab and without
// their first "&"; the item's label alone with onlyItem. False (text
// unchanged) when the menu has no such command.
bool GetMenuPathOfCommand(std::string* text, uint32_t id, bool onlyItem, const ui::dlg::MenuResource* menu = nullptr);

}  // namespace rx
