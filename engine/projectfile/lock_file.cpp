/*
 * Marks a project as taken in two ways, by an flock on the project file and by a record file
 * beside it. WriteProjektLockFile hands back a ProjektLock that owns the descriptor and the name
 * of the record it wrote, and DeleteProjektLockFile needs that same object to undo both.
 * SaveLockedProjectFile strings the two together around a save.
 */
#include "engine/projectfile/lock_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "engine/projectfile/riff_bytes.h"

namespace rx::projectfile {

std::string ProjektLockFileName(std::string_view projectPath) {
  const size_t slash = projectPath.find_last_of('/');
  const size_t dot = projectPath.find_last_of('.');
  std::string base(projectPath);
  // A dot before the last slash belongs to a folder: "/a.b/song" keeps its whole text and becomes
  // "/a.b/song.vi~".
  if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash)) base.resize(dot);
  return base + ".vi~";
}

std::string MakeProjektLockRecord(std::string_view computer, std::string_view title) {
  // The zero fill ends both texts: the computer name reaches byte 70 at most and the title byte
  // 198, leaving 71 and 199 zero.
  std::string r(kLockRecordSize, '\0');
  std::memcpy(r.data(), "QVAI", 4);
  PutU32(reinterpret_cast<uint8_t*>(r.data() + 4), static_cast<uint32_t>(kLockRecordSize));
  std::memcpy(r.data() + 8, computer.data(), std::min<size_t>(computer.size(), 63));
  std::memcpy(r.data() + 72, title.data(), std::min<size_t>(title.size(), 127));
  return r;
}

ProjektLock WriteProjektLockFile(const std::string& projectPath, std::string_view programTitle) {
  ProjektLock lock;
  const std::string lockName = ProjektLockFileName(projectPath);
  struct stat st{};
  const bool lockExisted = ::stat(lockName.c_str(), &st) == 0;

  int fd = ::open(projectPath.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // errno is read before close can change it. Any failure other than a busy lock just goes on
    // without a descriptor, as if the open had failed.
    const bool busy = errno == EWOULDBLOCK;
    ::close(fd);
    fd = -1;
    if (busy) {
      // Another holder: its lock file (if any) is not ours to replace or delete.
      lock.lockedByOther = true;
      return lock;
    }
  }
  // Without the flock nothing shows that an existing lock file is stale, so it is left alone. With
  // it, the old record is overwritten.
  if (fd < 0 && lockExisted) return lock;
  lock.fd = fd;

  // A name that is cut short may come back without its ending zero, hence the spare byte and the
  // zero set below.
  char host[HOST_NAME_MAX + 1] = {};
  if (::gethostname(host, sizeof host) != 0) host[0] = 0;
  host[HOST_NAME_MAX] = 0;
  const std::string record = MakeProjektLockRecord(host, programTitle);
  const int lf = ::open(lockName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (lf >= 0) {
    const bool ok = ::write(lf, record.data(), record.size()) == static_cast<ssize_t>(record.size());
    ::close(lf);
    // The name is kept only for a complete record, so a release deletes nothing else; the
    // descriptor stays held even if the record fails.
    if (ok) lock.lockFile = lockName;
    else ::unlink(lockName.c_str());
  }
  return lock;
}

void DeleteProjektLockFile(ProjektLock& lock) {
  // The file goes while the flock is still held; closed first, another program could take the
  // project and have its own new record deleted here.
  if (!lock.lockFile.empty()) ::unlink(lock.lockFile.c_str());
  lock.lockFile.clear();
  if (lock.fd >= 0) ::close(lock.fd);
  lock.fd = -1;
  lock.lockedByOther = false;
}

std::string LockedProjectMessage(const std::string& projectPath) {
  return "The project \"" + projectPath +
         "\" is in use by another program. It is opened read-only; save it under another name to keep changes.";
}

}  // namespace rx::projectfile

#include "engine/projectfile/project_file.h"

namespace rx::projectfile {

bool SaveLockedProjectFile(const std::string& path, const ProjectFileDocument& doc, ProjektLock& lock,
                           std::string_view programTitle, std::string* error) {
  if (lock.lockedByOther) {
    if (error) *error = LockedProjectMessage(path);
    return false;
  }
  // Must be read before the release, which resets the descriptor.
  const bool held = lock.Held();
  DeleteProjektLockFile(lock);
  const bool ok = SaveProjectFile(path, doc, error);
  // The lock is taken again even after a failed save. Another program may have got in between,
  // which then shows in lock.lockedByOther and not in the result.
  if (held) lock = WriteProjektLockFile(path, programTitle);
  return ok;
}

}  // namespace rx::projectfile
