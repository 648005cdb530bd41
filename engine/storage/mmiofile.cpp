/*
 * Wraps file descriptors in handles that carry their own position, and copies, moves, deletes and
 * resizes files by name. MyOpen makes a handle and MyClose frees it; in between, the sequential
 * calls advance the handle's position, while the calls ending in At take a position and leave the
 * handle's alone. A handle may start read-only and be reopened by ReadyToWrite, which the
 * functions that change a file through its handle call first. Process-wide state is the count of
 * open handles, the lock for reopening and a flag that holds back repeated write error messages.
 */
#include "engine/storage/mmiofile.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/failure.h"
#include "engine/storage/filenames.h"
#include "engine/storage/progress.h"
#include "engine/storage/recycle_bin.h"
#include "platform/base/files.h"
#include "platform/base/writefault.h"
#include "engine/storage/storage_diskspace.h"

namespace rx {

// The position is a plain integer, so the calls that move it must not run at the same time on one
// handle. Only writeOnDemand is atomic, because it is read without a lock.
struct MmioFile {
  int fd = -1;
  int64_t position = 0;
  // What the opener asked for: true for a write-on-demand handle even while its descriptor can
  // still only read.
  bool writable = false;
  // Whether this handle was added to g_openFiles, so that MyClose takes off only what MyOpen
  // added.
  bool counted = false;
  // Opened read-only; reopened for writing at the first write.
  std::atomic<bool> writeOnDemand{false};
  // The path as given to MyOpen; the later reopening for writing goes by it.
  std::string name;
};

namespace {

std::atomic<int> g_openFiles{0};
// One lock for all handles, taken only while a handle still waits to be reopened.
std::mutex g_reopenMutex;

// The handle's descriptor may write: a write-on-demand handle is reopened
// for writing now.
bool ReadyToWrite(MmioFile* f) {
  if (!f->writable) return false;
  // Pairs with the release store below: a thread that sees false here also sees the finished
  // reopening.
  if (!f->writeOnDemand.load(std::memory_order_acquire)) return true;
  std::lock_guard<std::mutex> lock(g_reopenMutex);
  // Another thread may have reopened the file while this one waited. Relaxed is enough, since the
  // mutex already orders the two.
  if (!f->writeOnDemand.load(std::memory_order_relaxed)) return true;
  // On failure the flag stays set, so the next write tries again.
  if (!platform::ReopenForWriting(f->fd, f->name)) return false;
  f->writeOnDemand.store(false, std::memory_order_release);
  return true;
}
// Nonzero while MyWrite's error message is on screen. It keeps further failures from showing a
// second one, and ReadRaw treats short reads as failures meanwhile.
std::atomic<int> g_writeErrorShown{0};

std::string Format(const char* fmt, const std::string& a) {
  // The 512 spare bytes are for the fixed text. fmt must hold exactly one %s; a longer text would
  // be cut, not overrun the buffer.
  std::vector<char> buf(a.size() + 512);
  std::snprintf(buf.data(), buf.size(), fmt, a.c_str());
  return buf.data();
}

// Errors that may pass by themselves, so that MyOpen tries again. A missing file or a refused
// permission is not among them and fails at once.
bool Transient(int err) {
  return err == EAGAIN || err == EBUSY || err == ETXTBSY || err == EINTR || err == EMFILE ||
         err == ENFILE;
}

// A count below the one asked for means the end of the file or an error after some bytes: 60 of
// 100 bytes and then an error gives 60. Only an error before the first byte gives -1.
int64_t FullPread(int fd, void* buffer, int64_t count, int64_t position) {
  int64_t done = 0;
  auto* p = static_cast<char*>(buffer);
  while (done < count) {
    const ssize_t n = platform::PreadFd(fd, p + done, static_cast<size_t>(count - done),
                              static_cast<off_t>(position + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return done > 0 ? done : -1;
    }
    if (n == 0) break;
    done += n;
  }
  return done;
}

int64_t FullPwrite(int fd, const void* buffer, int64_t count, int64_t position) {
  int64_t done = 0;
  const auto* p = static_cast<const char*>(buffer);
  while (done < count) {
    const ssize_t n = platform::PwriteFd(fd, p + done, static_cast<size_t>(count - done),
                               static_cast<off_t>(position + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return done > 0 ? done : -1;
    }
    // A write that takes nothing would otherwise repeat forever.
    if (n == 0) break;
    done += n;
  }
  return done;
}

}  // namespace

MmioHandle MyOpen(const std::string& name, uint32_t flags, bool report) {
  int oflags = O_CLOEXEC;
  const uint32_t access = flags & 0x3;
  bool writable = false;
  if (access == kMmioWrite) {
    oflags |= O_WRONLY;
    writable = true;
  } else if (access == kMmioReadWrite) {
    oflags |= O_RDWR;
    writable = true;
  } else {
    oflags |= O_RDONLY;
  }
  if (flags & kMmioCreate) {
    oflags |= O_CREAT | O_TRUNC;
    // Creating truncates the file, which needs a descriptor that can write; O_TRUNC with read-only
    // access is unspecified in POSIX. A read-only request is therefore widened to read and write.
    if (!writable) {
      oflags = (oflags & ~O_ACCMODE) | O_RDWR;
      writable = true;
    }
  }
  // Waiting makes sense only for an existing file opened for both; a create has already changed
  // the file.
  const bool onDemand = (flags & kMmioWriteOnDemand) && access == kMmioReadWrite && !(flags & kMmioCreate);
  int fd = -1;
  int err = 0;
  struct stat st{};
  if (onDemand) {
    // Refused now, as an open for writing would be, rather than at the
    // first write.
    if (::stat(name.c_str(), &st) == 0 && !platform::MayWriteFile(name)) err = EACCES;
    // The writable flag stays true although the descriptor is read-only. ReadyToWrite depends on
    // this pair to know that a reopening is due. A missing file passes the check above and fails
    // in open with its own error.
    oflags = (oflags & ~O_ACCMODE) | O_RDONLY;
  }
  if (err != 0) {
    fd = -1;
  } else if (writable && ::stat(name.c_str(), &st) == 0 && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
    // The user made it read-only: that stays so, whoever runs the program.
    err = EACCES;
  } else {
    fd = ::open(name.c_str(), oflags, 0666);
    // Saved at once, because the calls that follow may overwrite errno before the message is
    // built.
    err = fd < 0 ? errno : 0;
  }
  if (fd < 0 && Transient(err) && FileExists(name)) {
    // Another program may hold it for a moment: give it half a second.
    for (int i = 0; i < 10 && fd < 0; ++i) {
      // Keeps the display alive during the wait of up to ten rounds of 50 ms.
      PumpProgressMessages();
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      fd = ::open(name.c_str(), oflags, 0666);
      err = fd < 0 ? errno : 0;
    }
  }
  if (fd < 0) {
    if (report) {
      std::string text;
      // A failed create gives the general text whatever the reason; only an existing file that
      // cannot be opened shows the error number.
      if (flags & kMmioCreate) {
        text = "Error occurred while writing data!";
      } else if (FileExists(name)) {
        text = Format("The file:\n%s\ncan not be opened ! Check if another programme is "
                      "currently using this file.",
                      name);
        text += "\nError " + std::to_string(err);
      } else {
        text = Format("The file:\n%s\ndoes not exist.", name);
      }
      ShowMessageOk(text.c_str(), 21223);
    }
    return nullptr;
  }
  auto* f = new MmioFile;
  f->fd = fd;
  f->writable = writable;
  f->writeOnDemand = onDemand;
  f->name = name;
  // Handles opened with kMmioExist do not show up in OpenFileCount.
  f->counted = (flags & kMmioExist) == 0;
  if (f->counted) g_openFiles.fetch_add(1);
  return f;
}

void MyClose(MmioHandle handle) {
  if (handle == nullptr) return;
  ::close(handle->fd);
  if (handle->counted) g_openFiles.fetch_sub(1);
  delete handle;
}

// Mode 1 counts from the start, 2 from the current position, 3 from the end. From position 100,
// mode 2 with -120 gives -20, so the result is -1 and the position stays at 100. A null handle or
// an unknown mode returns 0, the same as a seek to the start. A target beyond the end is accepted;
// the file grows only when something is written there.
int64_t MySeek(MmioHandle handle, int64_t offset, int mode) {
  if (handle == nullptr) return 0;
  int64_t target;
  switch (mode) {
    case 1: target = offset; break;
    case 2: target = handle->position + offset; break;
    case 3: target = MmioLength(handle) + offset; break;
    default: return 0;
  }
  if (target < 0) return -1;
  handle->position = target;
  return target;
}

// Returns the bytes that were there, so a short count is the normal sign of the file's end; MyRead
// turns the same case into -1.
int64_t ReadRaw(MmioHandle handle, void* buffer, int64_t count) {
  if (handle == nullptr || count < 0) return -1;
  const int64_t n = FullPread(handle->fd, buffer, count, handle->position);
  if (n < 0) return -1;
  handle->position += n;
  // The position has already moved by n when this failure is returned.
  if (n < count && g_writeErrorShown.load() != 0) return -1;
  return n;
}

// All or nothing for the caller: with 60 bytes left, asking for 100 gives -1. The position still
// advances by the 60, so seek back before reading them another way.
int64_t MyRead(MmioHandle handle, void* buffer, int64_t count) {
  if (handle == nullptr || count < 0) return -1;
  int64_t n = FullPread(handle->fd, buffer, count, handle->position);
  // An error counts as nothing read, so the second attempt below asks for the whole count again.
  if (n < 0) n = 0;
  if (n < count) {
    // Once more for the rest, as a buffered reader would after a flush.
    const int64_t more = FullPread(handle->fd, static_cast<char*>(buffer) + n, count - n,
                                   handle->position + n);
    if (more > 0) n += more;
  }
  handle->position += n;
  return n == count ? count : -1;
}

int64_t MyWrite(MmioHandle handle, const void* buffer, int64_t count, const std::string& name,
                bool report) {
  if (handle == nullptr || count < 0) return -1;
  // A failed reopening is handled like a write of zero bytes. The result is then 0, not -1, so
  // callers must compare it with count to notice a failure.
  int64_t n = ReadyToWrite(handle) ? FullPwrite(handle->fd, buffer, count, handle->position) : -1;
  if (n < 0) n = 0;
  // Moves only past the bytes that landed, so a caller can go on from there with the rest.
  handle->position += n;
  if (n == count) return n;
  // The exchange lets one caller through and turns away others that fail while the message is
  // open.
  if (report && g_writeErrorShown.exchange(1) == 0) {
    std::vector<char> buf(name.size() + 512);
    std::snprintf(buf.data(), buf.size(),
                  "Writing error in file \n%s\n(To save: %lld Bytes Saved: %lld Bytes)\nCheck if "
                  "another programme is currently using this file.",
                  name.c_str(), static_cast<long long>(count), static_cast<long long>(n));
    ShowMessageText(buf.data(), mb::kOk | mb::kIconError);
    // Cleared only after the message is closed, so the next failure is reported again.
    g_writeErrorShown = 0;
  }
  // The bytes that landed before the disk refused the rest: a caller that
  // keeps audio (a take) must know them, or it drops what is already on disk.
  return n;
}

int64_t MmioReadAt(MmioHandle handle, void* buffer, int64_t count, int64_t position) {
  if (handle == nullptr || count < 0 || position < 0) return -1;
  return FullPread(handle->fd, buffer, count, position);
}

bool MmioSync(MmioHandle handle) { return handle != nullptr && platform::SyncFd(handle->fd) == 0; }

// Shows no message, and like FullPwrite may return a short count when the disk takes only part.
int64_t MmioWriteAt(MmioHandle handle, const void* buffer, int64_t count, int64_t position) {
  if (handle == nullptr || count < 0 || position < 0 || !ReadyToWrite(handle)) return -1;
  return FullPwrite(handle->fd, buffer, count, position);
}

// Gets real disk blocks with posix_fallocate, where ftruncate may leave a hole whose later writes
// can still find the disk full. Growing from 1000 to 5000 asks for 4000 bytes from offset 1000.
// The handle's position does not change.
bool MmioReserveLength(MmioHandle handle, int64_t length) {
  if (handle == nullptr || length < 0) return false;
  const int64_t old = MmioLength(handle);
  if (old < 0) return false;
  // Tested before ReadyToWrite, so a file that is long enough is not reopened for writing. This
  // function never shortens a file on success.
  if (length <= old) return true;
  if (!ReadyToWrite(handle)) return false;
  // A folder a test made full refuses the room as a full disk would.
  const int refused = platform::IsInFullFolder(handle->name)
                          ? ENOSPC
                          : ::posix_fallocate(handle->fd, static_cast<off_t>(old), static_cast<off_t>(length - old));
  if (refused == 0) return true;
  // A refused reservation may have grown the file part of the way.
  if (MmioLength(handle) != old) (void)::ftruncate(handle->fd, static_cast<off_t>(old));
  // The reason goes where a failed write leaves its own (posix_fallocate
  // returns it instead), so that the caller can tell the user why.
  errno = refused;
  return false;
}

// Can lengthen as well as shorten. The position is not adjusted and may lie beyond the new end.
bool MmioTruncate(MmioHandle handle, int64_t length) {
  return handle != nullptr && length >= 0 && ReadyToWrite(handle) &&
         ::ftruncate(handle->fd, static_cast<off_t>(length)) == 0;
}

// Brings the reopening forward, so that a refusal shows up here and not in the middle of later
// work.
bool MmioOpenForWritingNow(MmioHandle handle) { return handle != nullptr && ReadyToWrite(handle); }

bool MmioUntouched(MmioHandle handle) {
  // True from a write-on-demand open until the reopening succeeds; other handles give false from
  // the start.
  return handle != nullptr && handle->writeOnDemand.load(std::memory_order_acquire);
}

// Asks the system each time instead of keeping a length, so changes made through other descriptors
// are seen too.
int64_t MmioLength(MmioHandle handle) {
  if (handle == nullptr) return -1;
  struct stat st{};
  if (::fstat(handle->fd, &st) != 0) return -1;
  return static_cast<int64_t>(st.st_size);
}

const std::string& MmioName(MmioHandle handle) {
  // Static, because a reference is returned. The reference to a handle's own name ends with
  // MyClose.
  static const std::string empty;
  return handle != nullptr ? handle->name : empty;
}

bool MmioWritable(MmioHandle handle) { return handle != nullptr && handle->writable; }

int OpenFileCount() { return g_openFiles.load(); }

int64_t GetFileSize64(const std::string& name) { return platform::FileSize(name); }

// ---- file management ------------------------------------------------------------

namespace {

// Copies old to new in 2 MiB pieces with the progress display; true when all
// bytes arrived. A cancelable copy stops when the user clears ProcessRunFlag.
bool CopyFileContents(const std::string& oldName, const std::string& newName, bool progress,
                      bool cancelable = false) {
  const int in = ::open(oldName.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  // An existing target is emptied right here, so the two names must mean different files.
  const int out = ::open(newName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (out < 0) {
    ::close(in);
    return false;
  }
  struct stat st{};
  ::fstat(in, &st);
  // Fixed for the whole copy: bytes added to the source later are not copied, and a source that
  // shrinks meanwhile makes a read fall short and the copy fail.
  const int64_t total = st.st_size;
  // Progress counts in KiB, so 5 MiB runs to 5120.
  if (progress) StartProgress(0, total / 1024, 21371, 0, 0, 0);
  std::vector<char> buf(2 * 1024 * 1024);
  bool ok = true;
  int64_t pos = 0;
  while (pos < total) {
    const int64_t want = std::min<int64_t>(static_cast<int64_t>(buf.size()), total - pos);
    const int64_t got = FullPread(in, buf.data(), want, pos);
    if (got != want || FullPwrite(out, buf.data(), want, pos) != want) {
      ok = false;
      break;
    }
    pos += want;
    if (progress) SetProgress(pos / 1024, true);
    // Also tested after the last piece, so a cancel at that moment still discards the copy.
    if (cancelable && ProcessRunFlag.load() == 0) {
      ok = false;
      break;
    }
  }
  if (progress) EndProgress();
  if (ok && ::ftruncate(out, static_cast<off_t>(total)) != 0) ok = false;
  // Some file systems report a failed write only at close, so its result counts before anyone
  // deletes the source.
  if (::close(out) != 0) ok = false;
  ::close(in);
  // No partial copy is left behind.
  if (!ok) ::unlink(newName.c_str());
  return ok;
}

}  // namespace

int CopyFileWithProgress(const std::string& from, const std::string& to) {
  struct stat st{};
  if (::stat(from.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) return 0;
  // A 0 left over from an earlier cancel would stop this copy after its first piece.
  ProcessRunFlag.store(1);
  if (!CopyFileContents(from, to, true, true)) return 0;
  // The copy keeps the source's time, so that it is known again as a copy.
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  ::utimensat(AT_FDCWD, to.c_str(), times, 0);
  return 1;
}

bool IsSameFileByTime(const std::string& a, const std::string& b) {
  struct stat sa{}, sb{};
  if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
  // Compares size and whole seconds, not contents. Fractions are ignored, since not every file
  // system keeps them; CopyFileWithProgress sets the time that makes its copies match.
  return S_ISREG(sa.st_mode) && S_ISREG(sb.st_mode) && sa.st_size == sb.st_size &&
         sa.st_mtim.tv_sec == sb.st_mtim.tv_sec;
}

int MoveOrCopyFile(const std::string& oldName, const std::string& newName) {
  // On POSIX this replaces an existing newName without asking. If it fails, for instance across
  // file systems, the copy below takes over.
  if (::rename(oldName.c_str(), newName.c_str()) == 0) return 1;
  // The source is removed only after a complete copy; on failure it stays where it was.
  if (!CopyFileContents(oldName, newName, false)) return 0;
  ::unlink(oldName.c_str());
  return 1;
}

RenameResult RenameFileAsk(const std::string& oldName, const std::string& newName, bool ask,
                           bool silent) {
  if (oldName == newName || !FileExists(oldName)) return RenameResult::kNothingToDo;
  if (FileExists(newName)) {
    // With ask false or silent true the existing target is replaced without a question.
    if (!silent && ask) {
      std::vector<char> buf(oldName.size() * 2 + newName.size() * 2 + 256);
      std::snprintf(buf.data(), buf.size(),
                    "Error changing name\n%s in %s !\nReason: file %s \nalready exists !",
                    oldName.c_str(), newName.c_str(), newName.c_str());
      if (!TwoReqText(buf.data(), 333, 21368, nullptr, 0)) return RenameResult::kCancelled;
    }
    SetFileAttributesMasked(newName, 0);
    ::unlink(newName.c_str());
  }
  if (::rename(oldName.c_str(), newName.c_str()) == 0) return RenameResult::kRenamed;

  // Another file system: copy, when there is room.
  const int64_t needed = GetLargeWaveSize(oldName);
  const std::string folder = GetPathFolder(newName);
  // An empty folder means the current one, which the query needs as ".". A negative result means
  // the free space is unknown: the user is then asked below, and a silent call goes on.
  const int64_t freeBytes = GetDiskFreeBytes(folder.empty() ? std::string(".") : folder);
  if (freeBytes >= 0 && freeBytes < needed) {
    if (!silent) {
      std::vector<char> buf(folder.size() + 256);
      std::snprintf(buf.data(), buf.size(),
                    "Warning !\nDrive '%s' has \n%s free, but the new project \nrequires %s !",
                    folder.c_str(), FormatGroupedNumber64(freeBytes).c_str(),
                    FormatGroupedNumber64(needed).c_str());
      TwoReqText(buf.data(), 120, 21368, nullptr, 0);
    }
    return RenameResult::kCancelled;
  }
  if (freeBytes < 0 && !silent) {
    std::vector<char> buf(folder.size() + 256);
    std::snprintf(buf.data(), buf.size(),
                  "Warning !\nThe free disk space on drive '%s' cannot be determined, your "
                  "project needs\n%s space on disk !",
                  folder.c_str(), FormatGroupedNumber64(needed).c_str());
    if (!TwoReqText(buf.data(), 21247, 21368, nullptr, 0)) return RenameResult::kCancelled;
  }
  // The copy shows progress unless silent, but the user cannot cancel it. kCopied tells the caller
  // that the data was moved by copying, not by a plain rename.
  if (CopyFileContents(oldName, newName, !silent)) {
    ::unlink(oldName.c_str());
    return RenameResult::kCopied;
  }
  if (!silent) {
    std::vector<char> buf(oldName.size() + newName.size() + 256);
    std::snprintf(buf.data(), buf.size(),
                  "File\n%s\n cannot be renamed to\n%s\n Check if another programme is "
                  "currently using this file.",
                  oldName.c_str(), newName.c_str());
    ShowMessageText(buf.data(), mb::kOk | mb::kIconError);
  }
  return RenameResult::kFailed;
}

int MyDeleteFile(const std::string& name, bool report, bool recycle) {
  // A missing file gives 0 without a message, even with report set.
  if (!FileExists(name)) return 0;
  bool ok;
  if (recycle) {
    ok = MoveFileToRecycleBin(name);
  } else {
    ok = ::unlink(name.c_str()) == 0;
  }
  if (!ok && report) {
    const std::string text = Format(
        "The file \n%s\n cannot be deleted! Check if another programme is currently using it.",
        name);
    ShowMessageText(text.c_str(), mb::kOk | mb::kIconError);
  }
  return ok ? 1 : 0;
}

// Returns the length the file really has afterwards, so callers compare it with the one they asked
// for. *handle may be null; the file is then opened by name for this call only.
int64_t SetFileLength(MmioHandle* handle, int64_t length, int /*reserved*/,
                      const std::string& name, bool report) {
  if (handle == nullptr || length < 0) return -1;
  int fd = -1;
  bool own = false;
  // A file that has the length already is left alone (a truncation to its
  // own length would still stamp it as changed).
  if (*handle != nullptr && MmioUntouched(*handle) && MmioLength(*handle) == length) {
    (*handle)->position = length;
    return length;
  }
  if (*handle != nullptr && ReadyToWrite(*handle)) {
    fd = (*handle)->fd;
  } else {
    // Without O_CREAT, so a missing file fails here. own records that this descriptor must be
    // closed again below.
    fd = ::open(name.c_str(), O_RDWR | O_CLOEXEC);
    own = true;
  }
  if (fd < 0) {
    if (report) {
      const std::string text = Format(
          "The file:\n%s\ncan not be opened ! Check if another programme is currently using "
          "this file.",
          name);
      ShowMessageOk(text.c_str(), 21223);
    }
    return *handle != nullptr ? MmioLength(*handle) : -1;
  }
  struct stat st{};
  ::fstat(fd, &st);
  int64_t current = st.st_size;
  constexpr int64_t kStepThreshold = 0x1000000;  // 16 MiB
  constexpr int64_t kStep = 0x800000;            // 8 MiB
  // Growing from 0 to 20 MiB exceeds the 16 MiB threshold and goes 8, 16, 20. Smaller growth and
  // any shortening, where the difference is negative, take one call.
  if (length - current > kStepThreshold) {
    // Large growth in steps, so that a user who changed their mind can stop.
    while (current < length) {
      const int64_t next = std::min(length, current + kStep);
      if (::ftruncate(fd, static_cast<off_t>(next)) != 0) break;
      current = next;
      PumpProgressMessages();
      // Escape counts only while AbortAllowed is set and something is left to do. The file keeps
      // the length reached so far, and ProcessRunFlag at 0 tells the caller of the stop.
      if (AbortAllowed.load() != 0 && current < length && CheckEscapeKey()) {
        ProcessRunFlag = 0;
        break;
      }
    }
  } else if (::ftruncate(fd, static_cast<off_t>(length)) == 0) {
    current = length;
  }
  ::fstat(fd, &st);
  // Measured again, so the result holds whichever way the resizing ended.
  const int64_t actual = st.st_size;
  if (own) ::close(fd);
  if (actual != length && report) {
    std::vector<char> buf(name.size() + 512);
    std::snprintf(buf.data(), buf.size(),
                  "The Length of the files \n%s \ncan not be changed! \n(Predetermined Length: "
                  "%lld Bytes Current Length: %lld Bytes)\nControl if these files are being used "
                  "by another programme.",
                  name.c_str(), static_cast<long long>(length), static_cast<long long>(actual));
    ShowMessageText(buf.data(), mb::kOk | mb::kIconError);
  }
  // The position goes to the end of the file, after a failed or stopped change as well.
  if (*handle != nullptr) (*handle)->position = actual;
  return actual;
}

// Adds the numbered parts beside a ".wav" file: with a.wav of 2000 bytes, a.W01 of 1000 and no
// a.W02 the result is 3000. Other extensions give the size of the file alone, a missing main file
// -1.
int64_t GetLargeWaveSize(const std::string& name) {
  int64_t total = GetFileSize64(name);
  if (total < 0) return -1;
  if (::strcasecmp(GetPathExtension(name).c_str(), ".wav") != 0) return total;
  for (int n = 1; n <= 99; ++n) {
    std::string part = name;
    char ext[16];
    std::snprintf(ext, sizeof ext, ".W%02d", n);
    ChangeFileExtension(part, ext, true);
    const int64_t size = GetFileSize64(part);
    // The first missing or empty part ends the series, so a part after a gap is not counted.
    if (size <= 0) break;
    total += size;
  }
  return total;
}

}  // namespace rx
