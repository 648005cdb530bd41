#include "platform/base/writefault.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <mutex>
#include <vector>

namespace rx::platform {
namespace {

struct Fault {
  std::atomic<bool> armed{false};
  std::atomic<bool> shortened{false};
  std::atomic<int> passing{0};
  std::atomic<int> hit{0};

  void Arm(int pass, bool shortOne) {
    passing.store(pass);
    shortened.store(shortOne);
    hit.store(0);
    armed.store(true);
  }
  void Clear() {
    armed.store(false);
    passing.store(0);
  }
  // How many of `size` bytes the fault lets through; -1 for none.
  ssize_t Allowed(size_t size, bool laterShortAreEnd) {
    if (passing.fetch_sub(1) > 0) return static_cast<ssize_t>(size);
    passing.store(0);
    const bool first = hit.fetch_add(1) == 0;
    if (shortened.load()) {
      if (first && size > 1) return static_cast<ssize_t>(size / 2);
      if (laterShortAreEnd) return 0;
    }
    return -1;
  }
};

Fault g_write;
Fault g_read;
std::atomic<bool> g_writeOnce{false};
// Reads that fail before a passing fault ends; 0 while the fault lasts.
std::atomic<int> g_readBurst{0};
std::atomic<bool> g_syncFault{false};
// Writes left before the process dies; negative while no kill is armed.
std::atomic<int> g_killAfter{-1};
std::atomic<bool> g_killHalf{false};

}  // namespace

namespace {

std::atomic<bool> g_anyFullFolder{false};
std::mutex g_fullMutex;
std::vector<std::string> g_fullFolders;

// The path with symbolic links and dots resolved, without a trailing
// separator; a path still to be made keeps its missing tail as given.
std::string Normal(const std::string& path) {
  std::error_code ec;
  std::string out = std::filesystem::weakly_canonical(std::filesystem::path(path), ec).string();
  if (ec) out = path;
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

bool Below(const std::string& path, const std::string& folder) {
  if (path.compare(0, folder.size(), folder) != 0) return false;
  return path.size() == folder.size() || folder == "/" || path[folder.size()] == '/';
}

// A write to a file of a full folder fails as on a full disk.
bool FdInFullFolder(int fd) {
  if (!g_anyFullFolder.load(std::memory_order_relaxed)) return false;
  char target[4096];
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
  if (n <= 0) return false;
  return IsInFullFolder(std::string(target, static_cast<size_t>(n)));
}

}  // namespace

void ArmFullFolder(const std::string& folder) {
  std::lock_guard<std::mutex> lock(g_fullMutex);
  g_fullFolders.push_back(Normal(folder));
  g_anyFullFolder.store(true);
}

void ClearFullFolders() {
  std::lock_guard<std::mutex> lock(g_fullMutex);
  g_fullFolders.clear();
  g_anyFullFolder.store(false);
}

bool IsInFullFolder(const std::string& path) {
  if (!g_anyFullFolder.load(std::memory_order_relaxed)) return false;
  const std::string p = Normal(path);
  std::lock_guard<std::mutex> lock(g_fullMutex);
  for (const std::string& f : g_fullFolders)
    if (Below(p, f)) return true;
  return false;
}

namespace {

// A write under an armed fault: fails with a full disk or comes up short.
template <typename Write>
ssize_t FaultyWrite(int fd, size_t size, off_t offset, Write write) {
  if (FdInFullFolder(fd)) {
    errno = ENOSPC;
    return -1;
  }
  if (g_killAfter.load(std::memory_order_relaxed) >= 0 && g_killAfter.fetch_sub(1) == 0) {
    // The kernel copies a write into the file a page at a time and looks
    // for a kill between pages, so a write is cut only at a page boundary.
    if (offset < 0) offset = ::lseek(fd, 0, SEEK_CUR);
    constexpr off_t kPage = 4096;
    const off_t cut = offset >= 0 ? (offset / kPage + 1) * kPage - offset : 0;
    if (g_killHalf.load() && cut > 0 && static_cast<size_t>(cut) < size) write(static_cast<size_t>(cut));
    ::kill(::getpid(), SIGKILL);
  }
  if (!g_write.armed.load(std::memory_order_relaxed)) return write(size);
  const ssize_t allowed = g_write.Allowed(size, false);
  if (g_writeOnce.load() && g_write.hit.load() > 0) g_write.armed.store(false);
  if (allowed < 0) {
    errno = ENOSPC;
    return -1;
  }
  return write(static_cast<size_t>(allowed));
}

}  // namespace

ssize_t WriteFd(int fd, const void* data, size_t size) {
  return FaultyWrite(fd, size, -1, [&](size_t n) { return ::write(fd, data, n); });
}

ssize_t PwriteFd(int fd, const void* data, size_t size, off_t offset) {
  return FaultyWrite(fd, size, offset, [&](size_t n) { return ::pwrite(fd, data, n, offset); });
}

int SyncFd(int fd) {
  if (g_syncFault.exchange(false)) {
    errno = EIO;
    return -1;
  }
  return ::fsync(fd);
}

void ArmSyncFault() { g_syncFault.store(true); }
void ClearSyncFault() { g_syncFault.store(false); }

namespace {

// A read under an armed fault: fails, comes up short (half of what the file
// gave), or finds the end of the file.
template <typename Read>
ssize_t FaultyRead(size_t size, Read read) {
  if (!g_read.armed.load(std::memory_order_relaxed)) return read(size);
  const ssize_t allowed = g_read.Allowed(size, true);
  const int burst = g_readBurst.load();
  if (burst > 0 && g_read.hit.load() >= burst) g_read.armed.store(false);
  if (allowed < 0) {
    errno = EIO;
    return -1;
  }
  if (allowed == 0) return 0;
  if (static_cast<size_t>(allowed) == size) return read(size);
  const ssize_t n = read(size);
  return n > 1 ? n / 2 : n;
}

}  // namespace

ssize_t ReadFd(int fd, void* data, size_t size) {
  return FaultyRead(size, [&](size_t n) { return ::read(fd, data, n); });
}

ssize_t PreadFd(int fd, void* data, size_t size, off_t offset) {
  return FaultyRead(size, [&](size_t n) { return ::pread(fd, data, n, offset); });
}

void ArmWriteFault(int passing, bool shortWrite) {
  g_writeOnce.store(false);
  g_write.Arm(passing, shortWrite);
}
void ArmWriteFaultOnce(int passing) {
  g_writeOnce.store(true);
  g_write.Arm(passing, false);
}
void ClearWriteFault() { g_write.Clear(); }
int WriteFaultsHit() { return g_write.hit.load(); }
void ArmKillAtWrite(int passing, bool half) {
  g_killHalf.store(half);
  g_killAfter.store(passing);
}

void ArmReadFault(int passing, bool shortRead) {
  g_readBurst.store(0);
  g_read.Arm(passing, shortRead);
}
void ArmPassingReadFault(int passing, int failing) {
  g_readBurst.store(failing > 0 ? failing : 1);
  g_read.Arm(passing, false);
}
void ClearReadFault() { g_read.Clear(); }
int ReadFaultsHit() { return g_read.hit.load(); }

}  // namespace rx::platform
