#pragma once
// The shortcuts shown and exported: menu labels carry the shortcuts of
// their commands after a tab, and the shortcut editor exports the lists of
// the main menu's commands with their keys. User-interface thread.
#include <string>

#include "platform/ui/dlg/resources.h"
#include "platform/ui/menu/menu_constants.h"

namespace rx {

// The label up to its first tab, then a tab and the command's shortcut
// texts (", " between them); the label alone when the command has none.
[[nodiscard]] std::string AppendShortcutTexts(const std::string& label, unsigned command);
// Relabels the item at `position` of `menu` (items without text, and the
// labels of items that open submenus, stay).
void UpdateMenuItemShortcut(HMENU menu, int position);
// Relabels every item inside the popups of a menu bar, down to three levels
// below the bar (the bar's own items keep their labels).
void UpdateMenuShortcuts(HMENU menuBar);
// The same for the items of one popup and its submenus (a popup opened from
// the skinned menu bar).
void UpdatePopupShortcuts(HMENU popup);

// Export commands of the shortcut editor.
inline constexpr int kCmdShortcutListBlanks = 42171;
inline constexpr int kCmdShortcutListDots = 42172;
inline constexpr int kCmdShortcutListLines = 42173;
inline constexpr int kCmdShortcutTableCsv = 42174;
inline constexpr int kCmdShortcutMenuCsv = 42175;
// The text of an export of the main menu's commands (the menu as the user
// sees it, hidden commands left out): 42171-42173 the text list filled
// with ' ', '.' or '_', 42175 the semicolon list of the menu, 42174 every
// entry of the table. Empty for another kind.
[[nodiscard]] std::string ShortcutListText(int kind, const ui::dlg::MenuResource& menu);
// Writes the export into `folder` ("ShortcutList.txt", "ShortcutList.csv",
// "OnlyShortcutList_CSV.txt") in one piece and hands it to the desktop's
// program for it. The path written, empty on failure.
std::string WriteShortcutList(int kind, const std::string& folder);

}  // namespace rx
