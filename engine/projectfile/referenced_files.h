#pragma once
// Finding the wave files a virtual project refers to after the project (or
// its files) moved, and the program-wide list of those that stay missing.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/projectfile/project_records.h"

namespace rx::projectfile {

struct MissingFileEntry {
  std::string storedPath;
  int32_t fileNumber = -1;
  // The "file" entry as the project file held it, when the entry came from
  // one: a save writes it back unchanged, so that a reference the program
  // could not follow this time is still whole when the file is back.
  bool hasRecord = false;
  FileEntryChunk record;
};

class MissingFileList {
 public:
  // At the start of each virtual-project load: only the entries of the file
  // being read may match its objects.
  void ResetNumbers() {
    for (auto& e : entries_) e.fileNumber = -1;
  }
  // Adds (or renumbers) the entry of a path; `record` (optional) is the
  // stored entry it was read from, kept for the next save.
  void Add(const std::string& path, int32_t number, const FileEntryChunk* record = nullptr);
  const MissingFileEntry* FindByNumber(int32_t number) const;
  const std::vector<MissingFileEntry>& Entries() const { return entries_; }
  void Clear() { entries_.clear(); }

 private:
  std::vector<MissingFileEntry> entries_;
};

enum class LocateAnswer { kSkip, kSkipAll, kChosen };

struct LocateContext {
  std::string projectFolder;      // where the virtual project lies now
  std::string storedProjectPath;  // the path recorded in its header when it was saved
  std::string defaultFolder[2];   // the program's folders for hard-disk (0) and RAM (1) wave projects
  // An already open wave project of that folder and name (optional).
  std::function<bool(const std::string& folder, const std::string& name)> isOpen;
  // Asks the user; kChosen fills the path. Unset: every entry is skipped.
  std::function<LocateAnswer(const std::string& shownName, std::string* chosen)> ask;
  bool skipAll = false;      // load option 0x100
  bool movedFolder = false;  // load option 0x4000
  int questions = 0;
};

struct LocateResult {
  bool found = false;
  std::string path;      // the file found
  bool changed = false;  // found somewhere the project must remember on its next save
};

// A stored (possibly Windows) path in this system's form: '\' becomes '/'.
std::string NormaliseStoredPath(std::string path);

// Rewrites a path under the folder the project was saved from to the
// project's present folder; true when rewritten.
bool RelocateMovedPath(const std::string& storedProjectPath, const std::string& projectFolder, std::string* path);

// The search for one "file" entry; an entry left unresolved is added to the
// missing list with its file number. Stored paths that are not absolute
// POSIX paths (Windows drive paths among them) are only ever joined under
// the project's folders, never taken relative to the working directory.
LocateResult LocateReferencedFile(LocateContext& context, const FileEntryChunk& entry, int32_t fileNumber,
                                  MissingFileList* missing);

}  // namespace rx::projectfile
