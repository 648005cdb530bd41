#pragma once
// The lock beside an open virtual project: the project file held open with an
// exclusive advisory lock, and a 200-byte ".vi~" record naming the computer
// and program that hold it, for other programs and other computers to see.

#include <string>
#include <string_view>

namespace rx::projectfile {

constexpr size_t kLockRecordSize = 200;

struct ProjektLock {
  int fd = -1;                 // the held project file; -1 when none
  std::string lockFile;        // the ".vi~" file this lock wrote; empty when none
  bool lockedByOther = false;  // another program holds the project: open it read-only
  bool Held() const { return fd >= 0; }
};

// The lock file's name: the project path with its extension replaced by ".vi~".
std::string ProjektLockFileName(std::string_view projectPath);

// The 200-byte record: "QVAI", 200, computer name (at most 63 characters),
// program title (at most 127).
std::string MakeProjektLockRecord(std::string_view computer, std::string_view title);

// Takes the lock. When another holder has the project, the result says so and
// neither a handle nor a lock file is taken, so the other's lock file stays.
ProjektLock WriteProjektLockFile(const std::string& projectPath, std::string_view programTitle);

// Releases the lock: deletes the lock file this lock wrote and closes the handle.
void DeleteProjektLockFile(ProjektLock& lock);

// The text shown when a project is opened read-only because of another holder.
std::string LockedProjectMessage(const std::string& projectPath);

}  // namespace rx::projectfile

namespace rx::projectfile {

struct ProjectFileDocument;

// Saves a locked virtual project: the lock is released around the write and
// taken again on the written file when it was held before.
bool SaveLockedProjectFile(const std::string& path, const ProjectFileDocument& doc, ProjektLock& lock,
                           std::string_view programTitle, std::string* error = nullptr);

}  // namespace rx::projectfile
