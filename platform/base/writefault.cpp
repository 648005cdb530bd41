#include "platform/base/writefault.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace rx::platform {
namespace {

std::atomic<bool> g_armed{false};
std::atomic<bool> g_short{false};
std::atomic<int> g_passing{0};
std::atomic<int> g_hit{0};

// How many of `size` bytes the armed fault lets through; -1 for none.
ssize_t Allowed(size_t size) {
  if (g_passing.fetch_sub(1) > 0) return static_cast<ssize_t>(size);
  g_passing.store(0);
  const bool first = g_hit.fetch_add(1) == 0;
  if (first && g_short.load() && size > 1) return static_cast<ssize_t>(size / 2);
  errno = ENOSPC;
  return -1;
}

}  // namespace

ssize_t WriteFd(int fd, const void* data, size_t size) {
  if (g_armed.load(std::memory_order_relaxed)) {
    const ssize_t n = Allowed(size);
    if (n < 0) return -1;
    size = static_cast<size_t>(n);
  }
  return ::write(fd, data, size);
}

ssize_t PwriteFd(int fd, const void* data, size_t size, off_t offset) {
  if (g_armed.load(std::memory_order_relaxed)) {
    const ssize_t n = Allowed(size);
    if (n < 0) return -1;
    size = static_cast<size_t>(n);
  }
  return ::pwrite(fd, data, size, offset);
}

void ArmWriteFault(int passing, bool shortWrite) {
  g_passing.store(passing);
  g_short.store(shortWrite);
  g_hit.store(0);
  g_armed.store(true);
}

void ClearWriteFault() {
  g_armed.store(false);
  g_passing.store(0);
}

int WriteFaultsHit() { return g_hit.load(); }

}  // namespace rx::platform
