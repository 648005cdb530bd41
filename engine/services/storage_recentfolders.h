#pragma once
// The recent folders of the file dialogs: newest first, kept in the program
// ini under "Paths" as "FormatFileDialog_RecentDir0" to "...15".
#include <string>
#include <vector>

namespace rx {

inline constexpr int kRecentFolderCount = 16;

// The list, newest first (at most kRecentFolderCount entries).
std::vector<std::string> GetRecentFolders();
// Puts a folder at the head; an entry for the same folder moves there (a
// trailing separator does not make it another folder). Empty paths are
// ignored; the oldest entry goes when the list is full.
void AddRecentFolder(const std::string& folder);
void ClearRecentFolders();
// Appends the non-empty "FormatFileDialog_RecentDir%d" values of section
// "Paths" of the ini file, in key order, to the list.
void ReadRecentFolders(const std::string& iniPath);
// Writes one key per entry from 0 (keys above the list's length stay as they
// are). False when the file cannot be written.
bool WriteRecentFolders(const std::string& iniPath);

}  // namespace rx
