#pragma once
// The program's writes of sample, project and settings files pass through
// here, so that a test can make the disk look full without filling one.
#include <sys/types.h>

#include <cstddef>

namespace rx::platform {

// ::write and ::pwrite, unless a fault is armed (see below).
ssize_t WriteFd(int fd, const void* data, size_t size);
ssize_t PwriteFd(int fd, const void* data, size_t size, off_t offset);

// ---- for tests ---------------------------------------------------------------
// After `passing` more writes went through, the next one fails with ENOSPC
// (shortWrite false) or writes only half its bytes (shortWrite true); from
// then on every write fails with ENOSPC, as on a disk that has filled up,
// until the fault is cleared. Any thread's writes count.
void ArmWriteFault(int passing, bool shortWrite = false);
void ClearWriteFault();
// The writes that failed or came up short since the fault was armed.
int WriteFaultsHit();

class ScopedWriteFault {
 public:
  explicit ScopedWriteFault(int passing, bool shortWrite = false) { ArmWriteFault(passing, shortWrite); }
  ~ScopedWriteFault() { ClearWriteFault(); }
  ScopedWriteFault(const ScopedWriteFault&) = delete;
  ScopedWriteFault& operator=(const ScopedWriteFault&) = delete;
};

}  // namespace rx::platform
