#pragma once
// The keyboard shortcut table of the menu commands: the 96 built-in
// entries (the frame's accelerator resource 179), the table in force, its
// stored form (section "Accelerators" of the program ini or of a ".ssc"
// shortcut file) and the shortcut texts that menus and tooltips show.
// User-interface thread.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/menu/menu_constants.h"

class CFrameWnd;

namespace rx {

inline constexpr int kShortcutVersion = 9001;

[[nodiscard]] const std::vector<ACCEL>& DefaultShortcutTable();
// The table in force (the default one until a stored table was loaded).
[[nodiscard]] std::vector<ACCEL>& ShortcutTable();

// Appends "Ctrl+", "Alt+", "Shift+" as held, then the key's name (or the
// character of an entry without FVIRTKEY).
void AppendShortcutDescription(std::string* text, const ACCEL& entry);
[[nodiscard]] std::string KeyName(int virtualKey);
// Each shortcut text of the command, in table order (the fixed Space
// text first for the commands that Space plays).
[[nodiscard]] std::vector<std::string> ShortcutTexts(unsigned command);
// The texts of every entry of the command, joined by ", " (the fixed
// Space text first for the commands that Space plays).
[[nodiscard]] std::string GetShortcutText(unsigned command);
// The command of a key combination (FNOINVERT not compared), 0 for none.
[[nodiscard]] unsigned FindCommandForShortcut(const ACCEL& entry);

// Reads a stored table from the file (the program ini when empty); a count
// of 0 or less changes nothing. Stores older than version 8900 have their
// old command ids moved to the present ones. True when a table was taken.
bool LoadShortcutTable(const std::string& file = {});
// The table in force becomes the frame's accelerator table (the old one is
// destroyed), so that the frame turns key presses into commands with it.
void InstallShortcutTable(CFrameWnd* frame);
bool WriteShortcutTable(const std::vector<ACCEL>& entries, const std::string& file = {});

// The table a shortcut file (".ssc") holds: its "Accelerators" section with
// every counted entry three hexadecimal numbers that fit an entry, older ids
// moved to the present ones. False with the reason for the user when the
// text holds no such table or any entry of it is damaged (a file the user
// picked is taken whole or not at all).
[[nodiscard]] bool ParseShortcutFile(std::string_view bytes, std::vector<ACCEL>* entries, std::string* fault);
// Loads the shortcut file the user picked: the table is taken in force and
// stored in the program ini. False with the reason (the table unchanged)
// when the file cannot be read or is no whole shortcut file.
bool LoadShortcutFile(const std::string& path, std::string* fault);

}  // namespace rx
