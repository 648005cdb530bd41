#pragma once
// A file opened for reading only, by descriptor, for the checks that look
// at a few header bytes of a file the user named: reads at any position
// without moving a shared position, and closes with the object. A path
// that is no regular file reads as empty (its size is -1), so a check
// never waits on a pipe or a device. Any thread; one object per thread.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>

namespace rx {

class ReadOnlyFile {
 public:
  explicit ReadOnlyFile(const std::string& path)
      : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)) {
    struct stat st {};
    if (fd_ >= 0 && ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode)) size_ = st.st_size;
  }
  ~ReadOnlyFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

  // Open as a regular file.
  bool IsOpen() const { return fd_ >= 0 && size_ >= 0; }
  // The file's size; -1 when it is not open as a regular file.
  int64_t Size() const { return size_; }
  // Up to `count` bytes at `offset`; the bytes read (fewer at the end).
  size_t ReadAt(int64_t offset, uint8_t* out, size_t count) const {
    if (!IsOpen() || offset < 0) return 0;
    size_t got = 0;
    while (got < count) {
      const ssize_t n = ::pread(fd_, out + got, count - got, static_cast<off_t>(offset + static_cast<int64_t>(got)));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    return got;
  }

 private:
  int fd_;
  int64_t size_ = -1;
};

}  // namespace rx
