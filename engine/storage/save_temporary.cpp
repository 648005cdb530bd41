/*
 * A save is written to a uniquely named, locked file beside its target, and Commit renames it over
 * the target; the destructor unlinks whatever was not committed. A failure in the constructor
 * shows as a null handle, which Commit answers with false. IsSaveTemporaryName takes apart the
 * same name pattern that the constructor puts together, so mark, numbers and ending must change in
 * both places.
 */
#include "engine/storage/save_temporary.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstdio>

#include "engine/storage/filenames.h"
#include "platform/base/writefault.h"

namespace rx {
namespace {

constexpr const char* kMark = ".~rx";
constexpr const char* kEnd = ".tmp";

// Keeps the names of one process apart, even for two saves of the same target; the process id
// keeps processes apart.
std::atomic<int> g_serial{0};

// The rename lasts through a crash only once the folder's entry is on the disk. Errors are
// ignored, as the rename has already happened by then.
void SyncFolderOf(const std::string& path) {
  std::string folder, name;
  SplitPathFolderAndFile(path, &folder, &name);
  if (folder.empty()) folder = ".";
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)platform::SyncFd(fd);
  ::close(fd);
}

}  // namespace

SaveTemporary::SaveTemporary(const std::string& target) : target_(target) {
  name_ = target + kMark + std::to_string(::getpid()) + "-" + std::to_string(g_serial.fetch_add(1)) + kEnd;
  // Locked from its creation on, so that a clean-up never takes it for
  // the remains of a killed save.
  lock_ = ::open(name_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (lock_ < 0) return;
  if (::flock(lock_, LOCK_EX | LOCK_NB) != 0) {
    ::close(lock_);
    lock_ = -1;
    ::unlink(name_.c_str());
    return;
  }
  handle_ = MyOpen(name_, kMmioReadWrite, false);
}

SaveTemporary::~SaveTemporary() {
  if (handle_ != nullptr) MyClose(handle_);
  // Without a lock nothing is removed: O_EXCL also fails when another's file has the name. The
  // unlink comes before the close, so the file is never visible unlocked.
  if (lock_ >= 0) {
    if (!committed_) ::unlink(name_.c_str());
    ::close(lock_);
  }
}

bool SaveTemporary::Commit() {
  if (handle_ == nullptr || committed_) return false;
  // The data must be on the disk before the name moves, or a crash could leave the target's name
  // on incomplete contents.
  if (!MmioSync(handle_)) return false;
  struct stat st{};
  // The temporary was created with mode 0600, which stays when there is no target yet.
  if (::stat(target_.c_str(), &st) == 0) (void)::chmod(name_.c_str(), st.st_mode & 07777);
  if (::rename(name_.c_str(), target_.c_str()) != 0) return false;
  committed_ = true;
  SyncFolderOf(target_);
  return true;
}

bool IsSaveTemporaryName(const std::string& file, const std::string& targetName) {
  const std::string head = targetName + kMark;
  const size_t end = std::char_traits<char>::length(kEnd);
  if (file.size() <= head.size() + end || file.compare(0, head.size(), head) != 0 ||
      file.compare(file.size() - end, end, kEnd) != 0) {
    return false;
  }
  // "<pid>-<n>" between the two.
  const std::string middle = file.substr(head.size(), file.size() - end - head.size());
  const size_t dash = middle.find('-');
  // For the target "a.wav", "a.wav.~rx12-0.tmp" leaves "12-0" with its dash at 2. Only the first
  // dash is found, so a second one fails the digit test below.
  if (dash == std::string::npos || dash == 0 || dash + 1 == middle.size()) return false;
  for (size_t i = 0; i < middle.size(); ++i) {
    if (i != dash && !std::isdigit(static_cast<unsigned char>(middle[i]))) return false;
  }
  return true;
}

}  // namespace rx
