/*
 * Checks a patched copy, flushes it and renames it over the wave, in that order, so that the old
 * file is replaced only by data already handed to the disk. Each step that fails ends the run with
 * its own result before the rename.
 */
#include "effects/resample/wave_patch.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

#include "platform/base/files.h"
#include "platform/base/writefault.h"

namespace {

uint32_t Le32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

// Repeats pread because it may deliver less than asked; end of file or an error before n bytes is
// a failure. The descriptor's own position stays put.
bool ReadAt(int fd, int64_t offset, unsigned char* out, size_t n) {
  size_t done = 0;
  while (done < n) {
    const ssize_t r = ::pread(fd, out + done, n - done, static_cast<off_t>(offset + static_cast<int64_t>(done)));
    if (r <= 0) return false;
    done += static_cast<size_t>(r);
  }
  return true;
}

// A whole RIFF/WAVE file: the RIFF size within what the file holds, and
// the chunks walk to a data chunk that ends inside it.
bool IsWholeWave(int fd, int64_t size) {
  unsigned char head[12];
  if (size < 12 || !ReadAt(fd, 0, head, sizeof head)) return false;
  if (std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0) return false;
  // The RIFF size leaves out its own 8-byte header: a field of 36 means the file ends at 44. The
  // 64-bit sum cannot wrap for a large field.
  const int64_t end = 8 + static_cast<int64_t>(Le32(head + 4));
  if (end > size) return false;
  for (int64_t at = 12; at + 8 <= end;) {
    unsigned char chunk[8];
    if (!ReadAt(fd, at, chunk, sizeof chunk)) return false;
    const int64_t length = Le32(chunk + 4);
    if (at + 8 + length > end) return false;
    if (std::memcmp(chunk, "data", 4) == 0) return true;
    // Chunks are padded to even length: one of 5 bytes advances by 8 + 5 + 1 = 14.
    at += 8 + length + (length & 1);
  }
  return false;
}

bool SyncPath(const std::string& path, int flags) {
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = rx::platform::SyncFd(fd) == 0;
  // close stands first so that it runs even when the sync failed.
  return ::close(fd) == 0 && ok;
}

}  // namespace

std::string PatchedCopyPath(const std::string& wavePath) {
  const size_t slash = wavePath.find_last_of('/');
  const size_t dot = wavePath.find_last_of('.');
  // A dot before the last slash belongs to a folder: "/a.b/take" becomes "/a.b/take.WAV_".
  const std::string stem = dot != std::string::npos && (slash == std::string::npos || dot > slash)
                               ? wavePath.substr(0, dot)
                               : wavePath;
  return stem + ".WAV_";
}

PatchReplaceResult ReplaceWaveWithPatchedCopy(const std::string& wavePath) {
  const std::string copy = PatchedCopyPath(wavePath);
  const int fd = ::open(copy.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return PatchReplaceResult::kNoCopy;
  const int64_t size = ::lseek(fd, 0, SEEK_END);
  const bool whole = IsWholeWave(fd, size);
  // Through the program's sync, so a disk that refuses the delayed writes
  // is seen here as everywhere else.
  const bool synced = whole && rx::platform::SyncFd(fd) == 0;
  ::close(fd);
  if (!whole) return PatchReplaceResult::kBadCopy;
  if (!synced) return PatchReplaceResult::kSyncFailed;
  if (rx::platform::RenameFile(copy, wavePath, true) != rx::platform::FileResult::kOk)
    return PatchReplaceResult::kRenameFailed;
  // Keeping the slash makes "/x.wav" yield "/" rather than an empty path. The folder's flush
  // cannot change the result, as the rename has already happened.
  const size_t slash = wavePath.find_last_of('/');
  (void)SyncPath(slash == std::string::npos ? std::string(".") : wavePath.substr(0, slash + 1), O_RDONLY | O_DIRECTORY);
  return PatchReplaceResult::kOk;
}
