/*
 * Writes the menu commands and their keys to text or CSV files, and refreshes the key part of
 * labels in live menus. For a file, WriteShortcutList filters a copy of the main menu and
 * ShortcutListText flattens it with Walk into rows, which TextList or MenuCsv formats; TableCsv
 * instead goes through the shortcut table and looks up each label in the menu. For live menus,
 * Relabel descends through the popups and UpdateMenuItemShortcut replaces the text after the tab.
 * Both halves take the keys from the shortcut table at the time of the call, so they have to run
 * again after the keys change.
 */
#include "shell/menus/shortcut_lists.h"

#include <string_view>
#include <vector>

#include "engine/services/strings.h"
#include "platform/base/files.h"
#include "platform/base/textcodec.h"
#include "platform/ui/menu/menu.h"
#include "platform/ui/win/shell.h"
#include "shell/menus/main_menu.h"
#include "shell/menus/menu_commands.h"
#include "shell/menus/shortcut_table.h"

namespace rx {

namespace {

// MenuCsv relies on this limit: its column padding is kListLevels minus the level, which must not
// become negative.
constexpr int kListLevels = 4;      // levels below the menu bar the lists walk
// The popup handed to Relabel counts as the first level, so two levels of submenus below it are
// reached.
constexpr int kRelabelLevels = 3;   // levels below the bar menus are relabelled
// Each leading tab counts as one character plus 8 more. "Save" at level 2 has 6 characters with
// its tabs and is filled up to 64, as 64 + 16 = 80; a label already past the limit gets no filler.
constexpr int kListWidth = 80;
const std::string kContinued(90, ' ');  // the start of a further shortcut's line

// The label as a list shows it: up to the first tab, the first "&" removed.
std::string ListLabel(const std::string& text) {
  std::string label = text.substr(0, text.find('\t'));
  const size_t amp = label.find('&');
  if (amp != std::string::npos) label.erase(amp, 1);
  return label;
}

struct ListedItem {
  int level;
  std::string label;
  unsigned command;  // 0 for an item that opens a submenu
};

// The items of the menu depth first, in menu order, as far as the lists go;
// commands the user cannot reach are left out.
void Walk(const ui::dlg::MenuResource& items, int level, std::vector<ListedItem>* out) {
  for (const ui::dlg::MenuResourceItem& item : items) {
    if (item.popup) {
      out->push_back({level, ListLabel(item.text), 0});
      // A popup at the last level is still listed by name, but its entries are not.
      if (level < kListLevels) Walk(item.entries, level + 1, out);
      continue;
    }
    // Tests whether a command can be edited, not whether it is visible; hidden commands are
    // missing from the written lists because WriteShortcutList has filtered the menu beforehand.
    if (item.id == 0 || (item.flags & MF_SEPARATOR) || item.text.empty() || !IsCommandEditable(item.id)) continue;
    out->push_back({level, ListLabel(item.text), item.id});
  }
}

// Returns the first match in menu order at any depth. The pointer refers into items and must not
// outlive it.
const ui::dlg::MenuResourceItem* FindItem(const ui::dlg::MenuResource& items, unsigned command) {
  for (const ui::dlg::MenuResourceItem& item : items) {
    if (!item.popup && item.id == command) return &item;
    if (item.popup) {
      if (const auto* found = FindItem(item.entries, command)) return found;
    }
  }
  return nullptr;
}

std::string TextList(char filler, const std::vector<ListedItem>& items) {
  std::string text =
      "*********************************************************\r\n*\t\tMenu Shortcuts\r\n"
      "*********************************************************\r\n\r\n";
  for (const ListedItem& item : items) {
    std::string line(static_cast<size_t>(item.level), '\t');
    line += item.label;
    const std::vector<std::string> keys = item.command != 0 ? ShortcutTexts(item.command) : std::vector<std::string>{};
    if (keys.empty()) {
      text += line + "\r\n";
      continue;
    }
    while (static_cast<int>(line.size()) + 8 * item.level < kListWidth) line += filler;
    text += line + "\t" + keys[0] + "\r\n";
    for (size_t i = 1; i < keys.size(); ++i) text += kContinued + keys[i] + "\r\n";
  }
  return text;
}

// The key goes into the sixth column, matching the five semicolons of the heading. A level 1 item
// has one semicolon before its label, then one more and three of padding, five in all; a level 3
// item has three, one and one.
std::string MenuCsv(const std::vector<ListedItem>& items) {
  std::string text = ResString(4080, "Menu item") + ";;;;;" + ResString(4082, "Shortcut") + "\r\n\r\n";
  for (const ListedItem& item : items) {
    text += std::string(static_cast<size_t>(item.level), ';') + item.label;
    const std::vector<std::string> keys = item.command != 0 ? ShortcutTexts(item.command) : std::vector<std::string>{};
    if (keys.empty()) {
      text += "\r\n";
      continue;
    }
    const std::string indent(static_cast<size_t>(kListLevels - item.level), ';');
    text += ";" + indent + keys[0] + "\r\n";
    for (size_t i = 1; i < keys.size(); ++i) text += ";;" + indent + keys[i] + "\r\n";
  }
  return text;
}

// One row for each table entry, so a command with two shortcuts gets two rows and one missing from
// the menu gets an empty first field. Ctrl+Shift with a key gives
// "label;Ctrl+;;Shft+;key;description", the empty field standing for Alt.
std::string TableCsv(const ui::dlg::MenuResource& menu) {
  std::string text = ResString(4080, "Menu item") + ";" + ResString(4084, "Modifier Ctrl") + ";" +
                     ResString(4085, "Modifier Alt") + ";" + ResString(4086, "Modifier Shift") + ";" +
                     ResString(4087, "Key") + ";" + ResString(4083, "Description") + "\r\n\r\n";
  for (const ACCEL& e : ShortcutTable()) {
    const ui::dlg::MenuResourceItem* item = FindItem(menu, e.cmd);
    text += item != nullptr ? ListLabel(item->text) : std::string();
    text += ";";
    text += (e.fVirt & FCONTROL) ? "Ctrl+;" : ";";
    text += (e.fVirt & FALT) ? "Alt+;" : ";";
    text += (e.fVirt & FSHIFT) ? "Shft+;" : ";";
    // With FVIRTKEY the key is a virtual-key code and needs a name; without it, it is the
    // character itself.
    text += (e.fVirt & FVIRTKEY) ? KeyName(e.key) : std::string(1, static_cast<char>(e.key));
    text += ";" + ResString(static_cast<int>(e.cmd), "") + "\r\n";
  }
  return text;
}

// Positions stay valid during the loop because items are changed in place, never added or removed.
// An invalid menu gives a count of -1 and the loop does not run.
void Relabel(HMENU menu, int levels) {
  const int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    if (HMENU sub = GetSubMenu(menu, i)) {
      if (levels > 1) Relabel(sub, levels - 1);
      continue;
    }
    UpdateMenuItemShortcut(menu, i);
  }
}

}  // namespace

// Cutting at the old tab first lets this run repeatedly without piling up keys: "Save\tCtrl+S"
// becomes "Save\tF2" after a change, or plain "Save" when no shortcut is left.
std::string AppendShortcutTexts(const std::string& label, unsigned command) {
  std::string text = label.substr(0, label.find('\t'));
  const std::string keys = GetShortcutText(command);
  if (!keys.empty()) text += "\t" + keys;
  return text;
}

void UpdateMenuItemShortcut(HMENU menu, int position) {
  if (menu == nullptr || GetSubMenu(menu, position) != nullptr) return;
  char buffer[512] = {};
  // Separators and items without text end here, as there is no label to extend.
  if (GetMenuString(menu, static_cast<UINT>(position), buffer, sizeof buffer, MF_BYPOSITION) <= 0) return;
  const UINT id = GetMenuItemID(menu, position);
  if (id == 0 || id == static_cast<UINT>(-1)) return;
  const std::string label = AppendShortcutTexts(buffer, id);
  if (label == buffer) return;
  // ModifyMenu replaces the item's flags along with its text, so the check mark and the greyed or
  // disabled state are read first and passed back in.
  const UINT state = GetMenuState(menu, static_cast<UINT>(position), MF_BYPOSITION);
  (void)ModifyMenu(menu, static_cast<UINT>(position), MF_BYPOSITION | MF_STRING | (state & (MF_CHECKED | MF_GRAYED | MF_DISABLED)),
                   id, label.c_str());
}

void UpdateMenuShortcuts(HMENU menuBar) {
  if (menuBar == nullptr) return;
  const int count = GetMenuItemCount(menuBar);
  for (int i = 0; i < count; ++i) {
    // An item placed directly on the bar has no popup and keeps its label.
    if (HMENU popup = GetSubMenu(menuBar, i)) Relabel(popup, kRelabelLevels);
  }
}

void UpdatePopupShortcuts(HMENU popup) {
  if (popup != nullptr) Relabel(popup, kRelabelLevels);
}

// Each known kind starts with a heading, so an empty result means an unknown kind, and
// WriteShortcutList then writes no file.
std::string ShortcutListText(int kind, const ui::dlg::MenuResource& menu) {
  std::vector<ListedItem> items;
  Walk(menu, 0, &items);
  switch (kind) {
    case kCmdShortcutListBlanks:
      return TextList(' ', items);
    case kCmdShortcutListDots:
      return TextList('.', items);
    case kCmdShortcutListLines:
      return TextList('_', items);
    case kCmdShortcutMenuCsv:
      return MenuCsv(items);
    case kCmdShortcutTableCsv:
      return TableCsv(menu);
    default:
      return {};
  }
}

std::string WriteShortcutList(int kind, const std::string& folder) {
  const ui::dlg::MenuResource* menu = ui::dlg::FindMenuResource(ui::dlg::ResourceNumberName(kMainMenuResource));
  if (menu == nullptr) return {};
  // A copy, because filtering would otherwise strip the shared resource.
  ui::dlg::MenuResource shown = *menu;
  RemoveUnusedMenuCommands(shown);
  const std::string text = ShortcutListText(kind, shown);
  if (text.empty()) return {};
  const char* name = kind == kCmdShortcutMenuCsv    ? "ShortcutList.csv"
                     : kind == kCmdShortcutTableCsv ? "OnlyShortcutList_CSV.txt"
                                                    : "ShortcutList.txt";
  // An empty folder gives a bare file name, relative to the current directory. The three text
  // kinds share one name, so writing one replaces another in the same folder.
  const std::string path = folder + (folder.empty() || folder.back() == '/' ? "" : "/") + name;
  // The lists are 8-bit text files, as other programs read them.
  if (platform::WriteFileAtomically(path, platform::Utf8ToCp1252(text)) != platform::FileResult::kOk) return {};
  (void)ui::win::ShellOpen("open", path.c_str());
  // The path is returned once the file is written, even if nothing could be started to show it; an
  // empty string means no file was written.
  return path;
}

}  // namespace rx
