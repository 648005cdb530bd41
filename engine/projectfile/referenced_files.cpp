/*
 * Finds the wave file behind a stored entry by testing one candidate place after another, then
 * asking the user, and lists what stays unresolved under its file number. Stored paths are brought
 * to forward slashes first, because the helpers split and join on '/' alone. The first candidate
 * that exists ends the search, so the order of the steps decides which of several files with one
 * name is taken. The skip-all answer, the moved-folder mark and the question count live in the
 * caller's context and carry over to later entries searched with it.
 */
#include "engine/projectfile/referenced_files.h"

#include <strings.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace rx::projectfile {

namespace fs = std::filesystem;

namespace {

bool IsFile(const std::string& path) {
  std::error_code ec;
  // The leading slash is required so that "C:/x.wav" or a bare name is not looked up in the
  // working directory; the error_code form yields false where the other would throw.
  return !path.empty() && path[0] == '/' && fs::is_regular_file(path, ec);
}

std::string Join(const std::string& folder, const std::string& name) {
  // An empty folder leaves the bare name, which IsFile then refuses.
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

std::string TrimSlash(std::string s) {
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

std::string FileName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Folder(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

bool SameText(const std::string& a, const std::string& b) {
  // Without the size test, "/Song" would match the start of "/Songs".
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// A name, never a path: stored names with separators or dot-dot are refused.
bool SafeName(const std::string& name) {
  return !name.empty() && name.find('/') == std::string::npos && name != "." && name != "..";
}

}  // namespace

void MissingFileList::Add(const std::string& path, int32_t number, const FileEntryChunk* record) {
  // Paths are compared exactly, so a path has one entry however often it is added; the latest
  // number wins, and a record kept earlier survives an Add without one.
  auto at = std::find_if(entries_.begin(), entries_.end(), [&](const MissingFileEntry& e) { return e.storedPath == path; });
  if (at == entries_.end()) {
    entries_.emplace_back();
    at = entries_.end() - 1;
    at->storedPath = path;
  }
  at->fileNumber = number;
  if (record != nullptr) {
    at->hasRecord = true;
    at->record = *record;
  }
}

const MissingFileEntry* MissingFileList::FindByNumber(int32_t number) const {
  // Entries whose numbers were reset hold -1, so a negative number must not match them.
  if (number < 0) return nullptr;
  for (const auto& e : entries_) {
    if (e.fileNumber == number) return &e;
  }
  return nullptr;
}

std::string NormaliseStoredPath(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

bool RelocateMovedPath(const std::string& storedProjectPath, const std::string& projectFolder, std::string* path) {
  if (storedProjectPath.empty() || !path) return false;
  const std::string stored = TrimSlash(Folder(NormaliseStoredPath(storedProjectPath)));
  const std::string present = TrimSlash(projectFolder);
  if (stored.empty() || SameText(stored, present)) return false;
  if (SameText(*path, stored)) {
    *path = present;
    return true;
  }
  // The slash test keeps the match on a whole folder name: with "C:/Songs/A" stored and "/home/A"
  // present, "C:/Songs/A/wav" becomes "/home/A/wav", while "C:/Songs/AB" is left alone.
  if (path->size() > stored.size() && (*path)[stored.size()] == '/' &&
      strncasecmp(path->data(), stored.data(), stored.size()) == 0) {
    *path = present + path->substr(stored.size());
    return true;
  }
  return false;
}

LocateResult LocateReferencedFile(LocateContext& cx, const FileEntryChunk& entry, int32_t fileNumber,
                                  MissingFileList* missing) {
  LocateResult res;
  std::string folder = TrimSlash(NormaliseStoredPath(entry.Text(FileEntryChunk::kFolder, 130)));
  std::string name = NormaliseStoredPath(entry.Text(FileEntryChunk::kName, 128));
  const std::string full = NormaliseStoredPath(entry.Text(FileEntryChunk::kFullPath, 260));
  // Any type other than 1 counts as 0, which keeps the index into defaultFolder in range.
  const int type = entry.I16(FileEntryChunk::kType) == 1 ? 1 : 0;
  const std::string project = TrimSlash(cx.projectFolder);
  auto hit = [&](const std::string& path, bool changed) {
    if (!IsFile(path)) return false;
    res.found = true;
    res.path = path;
    res.changed = changed;
    return true;
  };

  // 1. The folder moved together with the project.
  std::string moved = folder;
  // The rewritten folder replaces the stored one only when the file is really there; otherwise the
  // later steps go on with the stored folder.
  if (RelocateMovedPath(cx.storedProjectPath, project, &moved) && SafeName(name) && IsFile(Join(moved, name))) {
    cx.movedFolder = true;
    folder = moved;
  }
  if (SafeName(name)) {
    // 2. An open wave project of that name and folder.
    if (cx.isOpen && cx.isOpen(folder, name)) {
      // An open project is accepted without a look at the disk.
      res.found = true;
      res.path = Join(folder, name);
      return res;
    }
    // 3. Folder and name as stored.
    if (hit(Join(folder, name), false)) return res;
  }
  // 4. With a full path, the name takes its extension.
  if (!full.empty()) {
    const std::string fullName = FileName(full);
    const size_t dot = fullName.find_last_of('.');
    // A name "take.wav" with a full path ending in "take.hdp" becomes "take.hdp"; the later steps
    // search with this new name.
    if (dot != std::string::npos && SafeName(name)) {
      const size_t own = name.find_last_of('.');
      name = (own == std::string::npos ? name : name.substr(0, own)) + fullName.substr(dot);
    }
    if (SafeName(name) && hit(Join(project, name), false)) return res;
    if (hit(full, false)) return res;
    if (SafeName(fullName) && hit(Join(folder, fullName), false)) return res;
  }
  if (SafeName(name)) {
    // With a full path this candidate was already tried above.
    if (full.empty() && hit(Join(project, name), false)) return res;
    // 5, 6. The last one or two folder names of the stored folder under the project.
    const std::string last = FileName(folder);
    const std::string parentName = FileName(Folder(folder));
    // For a stored folder "C:/Songs/Album/Wav" this tries "Wav" under the project, then
    // "Album/Wav".
    if (SafeName(last) && hit(Join(Join(project, last), name), false)) return res;
    if (SafeName(last) && SafeName(parentName) && hit(Join(Join(Join(project, parentName), last), name), false)) {
      return res;
    }
    // 7. Every sub-folder of the project's folder.
    std::error_code ec;
    if (!project.empty()) {
      // Only direct children are visited, in no fixed order, so either of two sub-folders holding
      // the name may win. A folder that cannot be opened sets ec and ends the loop at once.
      for (fs::directory_iterator it(project, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_directory(ec)) continue;
        const std::string sub = it->path().string();
        if (hit(Join(sub, name), true)) return res;
        if (!full.empty() && SafeName(FileName(full)) && hit(Join(sub, FileName(full)), true)) return res;
      }
    }
    // 8. The parent of the project's folder; 9. the program's default folder.
    if (!project.empty() && hit(Join(Folder(project), name), false)) return res;
    if (hit(Join(TrimSlash(cx.defaultFolder[type]), name), false)) return res;
  }
  // 11. The user.
  while (!cx.skipAll && cx.ask) {
    ++cx.questions;
    std::string chosen;
    const LocateAnswer a = cx.ask(full.empty() ? name : full, &chosen);
    if (a == LocateAnswer::kSkipAll) cx.skipAll = true;
    if (a != LocateAnswer::kChosen) break;
    // A choice that is not an existing file with an absolute path asks again; both skip answers
    // have left the loop by now.
    if (hit(chosen, true)) return res;
  }
  // 12. Missing: kept with its number for the objects that refer to it.
  if (missing) missing->Add(full.empty() ? Join(folder, name) : full, fileNumber, &entry);
  return res;
}

}  // namespace rx::projectfile
