#pragma once
// The program's reads and writes of sample, project and settings files pass
// through here, so that a test can make the disk look full, or a file fail or
// end early, without a real broken disk.
#include <sys/types.h>

#include <cstddef>
#include <string>

namespace rx::platform {

// ::write and ::pwrite, unless a fault is armed (see below).
ssize_t WriteFd(int fd, const void* data, size_t size);
ssize_t PwriteFd(int fd, const void* data, size_t size, off_t offset);
// ::fsync, unless a sync fault is armed.
int SyncFd(int fd);
// ::read and ::pread, unless a read fault is armed.
ssize_t ReadFd(int fd, void* data, size_t size);
ssize_t PreadFd(int fd, void* data, size_t size, off_t offset);

// ---- for tests ---------------------------------------------------------------
// After `passing` more writes went through, the next one fails with ENOSPC
// (shortWrite false) or writes only half its bytes (shortWrite true); from
// then on every write fails with ENOSPC, as on a disk that has filled up,
// until the fault is cleared. Any thread's writes count.
void ArmWriteFault(int passing, bool shortWrite = false);
void ClearWriteFault();
// The same for one write only: the next ones go through again, as after a
// passing fault of the device.
void ArmWriteFaultOnce(int passing);
// The writes that failed or came up short since the fault was armed.
int WriteFaultsHit();
// After `passing` more writes went through, the process is killed with
// SIGKILL at the next one: before it (half false) or, where the write spans
// a page boundary of the file, after its bytes up to the first boundary
// reached the file (half true), as kill -9 may cut a write.
// For a child process of a test; nothing clears it.
void ArmKillAtWrite(int passing, bool half = false);

class ScopedWriteFault {
 public:
  explicit ScopedWriteFault(int passing, bool shortWrite = false) { ArmWriteFault(passing, shortWrite); }
  ~ScopedWriteFault() { ClearWriteFault(); }
  ScopedWriteFault(const ScopedWriteFault&) = delete;
  ScopedWriteFault& operator=(const ScopedWriteFault&) = delete;
};

// The file system of `folder` looks full: the free space of a path at or
// below it reads 0 and every write to a file below it fails with ENOSPC,
// while other folders take writes as before. Several folders may be full
// at once; ClearFullFolders empties them all.
void ArmFullFolder(const std::string& folder);
void ClearFullFolders();
// Whether `path` lies at or below a folder made full.
bool IsInFullFolder(const std::string& path);

class ScopedFullFolder {
 public:
  explicit ScopedFullFolder(const std::string& folder) { ArmFullFolder(folder); }
  ~ScopedFullFolder() { ClearFullFolders(); }
  ScopedFullFolder(const ScopedFullFolder&) = delete;
  ScopedFullFolder& operator=(const ScopedFullFolder&) = delete;
};

// The next fsync fails with EIO, as on a disk whose delayed writes found it
// full or gone; once only.
void ArmSyncFault();
void ClearSyncFault();

// After `passing` more reads went through, the next read fails with EIO
// (shortRead false), or returns only half its bytes and every later read finds
// the end of the file (shortRead true), as a file cut off under the reader
// would. Lasts until cleared; any thread's reads count.
void ArmReadFault(int passing, bool shortRead = false);
void ClearReadFault();
// The same for `failing` reads in a row only (each fails with EIO); the next
// ones go through again, as after a passing fault of the device.
void ArmPassingReadFault(int passing, int failing = 1);
// The reads that failed or came up short since the fault was armed.
int ReadFaultsHit();

class ScopedReadFault {
 public:
  explicit ScopedReadFault(int passing, bool shortRead = false) { ArmReadFault(passing, shortRead); }
  ~ScopedReadFault() { ClearReadFault(); }
  ScopedReadFault(const ScopedReadFault&) = delete;
  ScopedReadFault& operator=(const ScopedReadFault&) = delete;
};

class ScopedPassingReadFault {
 public:
  explicit ScopedPassingReadFault(int passing, int failing = 1) { ArmPassingReadFault(passing, failing); }
  ~ScopedPassingReadFault() { ClearReadFault(); }
  ScopedPassingReadFault(const ScopedPassingReadFault&) = delete;
  ScopedPassingReadFault& operator=(const ScopedPassingReadFault&) = delete;
};

}  // namespace rx::platform
