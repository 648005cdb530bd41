/*
 * Keeps one process-wide folder list behind a mutex and carries it to and from numbered ini keys.
 * Adding and reading share AddLocked and differ only in the end they insert at. Writing works on a
 * copy, so the mutex is not held during file writes.
 */
#include "engine/services/storage_recentfolders.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "platform/base/profile.h"

namespace rx {

namespace {

std::mutex g_mutex;
std::vector<std::string> g_folders;

constexpr const char* kSection = "Paths";

std::string KeyFor(int n) {
  char key[48];
  std::snprintf(key, sizeof key, "FormatFileDialog_RecentDir%d", n);
  return key;
}

std::string WithoutTrailingSeparator(std::string s) {
  while (s.size() > 1 && (s.back() == '/' || s.back() == '\\')) s.pop_back();
  return s;
}

// The caller holds g_mutex, which cannot be locked twice. Trimming cuts the tail, so a new folder
// appended to a full list is itself dropped.
void AddLocked(const std::string& folder, bool atHead) {
  if (folder.empty()) return;
  const std::string key = WithoutTrailingSeparator(folder);
  std::erase_if(g_folders, [&](const std::string& f) { return WithoutTrailingSeparator(f) == key; });
  if (atHead) {
    g_folders.insert(g_folders.begin(), folder);
  } else {
    g_folders.push_back(folder);
  }
  if (g_folders.size() > static_cast<size_t>(kRecentFolderCount)) {
    g_folders.resize(kRecentFolderCount);
  }
}

}  // namespace

std::vector<std::string> GetRecentFolders() {
  std::lock_guard lock(g_mutex);
  return g_folders;
}

void AddRecentFolder(const std::string& folder) {
  std::lock_guard lock(g_mutex);
  AddLocked(folder, true);
}

void ClearRecentFolders() {
  std::lock_guard lock(g_mutex);
  g_folders.clear();
}

void ReadRecentFolders(const std::string& iniPath) {
  std::lock_guard lock(g_mutex);
  for (int n = 0; n < kRecentFolderCount; ++n) {
    const std::string value = platform::GetProfileString(iniPath, kSection, KeyFor(n), "");
    if (!value.empty()) AddLocked(value, false);
  }
}

bool WriteRecentFolders(const std::string& iniPath) {
  const std::vector<std::string> folders = GetRecentFolders();
  bool ok = true;
  for (size_t n = 0; n < folders.size(); ++n) {
    // The write stands before "&& ok" so that one failed key does not keep the later ones from
    // being tried.
    ok = platform::WriteProfileString(iniPath, kSection, KeyFor(static_cast<int>(n)), folders[n]) && ok;
  }
  return ok;
}

}  // namespace rx
