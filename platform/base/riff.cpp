/*
 * Gives a file descriptor one 64 KiB window shared by reads and writes, and builds chunk walking
 * and chunk writing on top. Seek moves only pos_; the next Read or Write finds out whether the
 * window still fits. Changed bytes wait in a dirty range, which FlushBuffer must write before the
 * window moves. A chunk is written by CreateChunk, the data, then Ascend, inner chunks before
 * outer ones, because Ascend takes the size from the current position.
 */
#include "platform/base/riff.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include "platform/base/files.h"
#include "platform/base/writefault.h"

namespace rx::platform {
namespace {
constexpr int64_t kBufferSize = 64 * 1024;

void PutLe32(unsigned char* p, uint32_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
  p[2] = static_cast<unsigned char>(v >> 16);
  p[3] = static_cast<unsigned char>(v >> 24);
}

uint32_t GetLe32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace

std::string FourCCToString(uint32_t fourcc) {
  std::string s(4, ' ');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((fourcc >> (8 * i)) & 0xFF);
  return s;
}

const char* RiffErrorText(RiffError error) {
  switch (error) {
    case RiffError::kOk: return "no error";
    case RiffError::kCannotOpen: return "cannot open the file";
    case RiffError::kNotOpen: return "file not open";
    case RiffError::kChunkNotFound: return "chunk not found";
    case RiffError::kCannotRead: return "cannot read";
    case RiffError::kCannotWrite: return "cannot write";
    case RiffError::kCannotSeek: return "cannot seek";
    case RiffError::kBadArgument: return "bad argument";
  }
  return "unknown error";
}

RiffFile::~RiffFile() { Close(); }

RiffError RiffFile::Fail(RiffError e, int err) {
  errorText_ = err ? std::strerror(err) : RiffErrorText(e);
  return e;
}

// The file's members are set only after the descriptor has passed its checks, so a failed open
// leaves the object closed. A file already open is flushed and closed first, and that result is
// not passed on.
RiffError RiffFile::Open(const std::string& path, RiffOpenMode mode) {
  Close();
  errorText_.clear();
  int flags = O_CLOEXEC;
  switch (mode) {
    case kRiffRead: flags |= O_RDONLY; break;
    case kRiffWrite: flags |= O_WRONLY; break;
    case kRiffReadWrite: flags |= O_RDWR; break;
    case kRiffCreate: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
    default: return Fail(RiffError::kBadArgument);
  }
  const int fd = ::open(path.c_str(), flags, 0666);
  if (fd < 0) return Fail(RiffError::kCannotOpen, errno);
  struct stat st;
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    const int err = S_ISDIR(st.st_mode) ? EISDIR : errno;
    ::close(fd);
    return Fail(RiffError::kCannotOpen, err);
  }
  fd_ = fd;
  path_ = path;
  canRead_ = mode != kRiffWrite;
  canWrite_ = mode != kRiffRead;
  fileSize_ = static_cast<int64_t>(st.st_size);
  pos_ = 0;
  buf_.assign(static_cast<size_t>(kBufferSize), 0);
  bufStart_ = 0;
  bufLen_ = 0;
  dirtyLo_ = dirtyHi_ = -1;
  return RiffError::kOk;
}

RiffError RiffFile::Close() {
  if (fd_ < 0) return RiffError::kNotOpen;
  RiffError result = FlushBuffer();
  // The first error wins: a failed close does not replace the text of a failed flush. fd_ is
  // cleared either way, so the descriptor is not closed twice.
  if (::close(fd_) != 0 && result == RiffError::kOk) result = Fail(RiffError::kCannotWrite, errno);
  fd_ = -1;
  buf_.clear();
  buf_.shrink_to_fit();
  bufLen_ = 0;
  dirtyLo_ = dirtyHi_ = -1;
  return result;
}

// Writes only the dirty part and keeps the window as a clean copy of the file. After an error the
// dirty range stays, so a later Flush tries the same bytes again.
RiffError RiffFile::FlushBuffer() {
  if (dirtyLo_ < 0) return RiffError::kOk;
  int64_t at = bufStart_ + dirtyLo_;
  if (!PwriteAll(fd_, buf_.data() + dirtyLo_, static_cast<size_t>(dirtyHi_ - dirtyLo_), &at)) {
    return Fail(RiffError::kCannotWrite, errno);
  }
  fileSize_ = std::max(fileSize_, bufStart_ + dirtyHi_);
  dirtyLo_ = dirtyHi_ = -1;
  return RiffError::kOk;
}

// Repeats short reads, so a result from 0 up to below count means the end of the file. It bypasses
// the window, so dirty bytes must be flushed before the call.
int64_t RiffFile::ReadAt(int64_t offset, void* out, int64_t count) {
  auto* p = static_cast<unsigned char*>(out);
  int64_t done = 0;
  while (done < count) {
    const ssize_t n = PreadFd(fd_, p + done, static_cast<size_t>(count - done), static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail(RiffError::kCannotRead, errno);
      return -1;
    }
    if (n == 0) break;
    done += n;
  }
  return done;
}

int64_t RiffFile::Read(void* buffer, int64_t count) {
  if (fd_ < 0 || !canRead_ || count < 0 || (!buffer && count > 0)) return -1;
  auto* out = static_cast<unsigned char*>(buffer);
  int64_t total = 0;
  while (total < count) {
    if (pos_ >= bufStart_ && pos_ < bufStart_ + bufLen_) {
      const int64_t n = std::min(count - total, bufStart_ + bufLen_ - pos_);
      std::memcpy(out + total, buf_.data() + (pos_ - bufStart_), static_cast<size_t>(n));
      total += n;
      pos_ += n;
      continue;
    }
    // The refill below overwrites buf_, and a direct read may cover dirty bytes further on, so
    // pending changes have to reach the file first.
    if (FlushBuffer() != RiffError::kOk) return -1;
    const int64_t want = count - total;
    // Large reads go straight to the caller's memory. ReadAt stops short only at the end of the
    // file, so no second round is needed.
    if (want >= kBufferSize) {
      const int64_t n = ReadAt(pos_, out + total, want);
      if (n < 0) return -1;
      total += n;
      pos_ += n;
      break;
    }
    const int64_t n = ReadAt(pos_, buf_.data(), kBufferSize);
    if (n < 0) return -1;
    bufStart_ = pos_;
    bufLen_ = n;
    if (n == 0) break;
  }
  return total;
}

int64_t RiffFile::Write(const void* buffer, int64_t count) {
  if (fd_ < 0 || !canWrite_ || count < 0 || (!buffer && count > 0)) return -1;
  // Seek accepts positions up to the int64_t limit, so pos_ + count could overflow.
  if (pos_ > std::numeric_limits<int64_t>::max() - count) return -1;
  const auto* in = static_cast<const unsigned char*>(buffer);
  if (count >= kBufferSize) {
    if (FlushBuffer() != RiffError::kOk) return -1;
    if (int64_t at = pos_; !PwriteAll(fd_, in, static_cast<size_t>(count), &at)) {
      Fail(RiffError::kCannotWrite, errno);
      return -1;
    }
    // The window may now hold stale bytes of the range just written.
    if (pos_ < bufStart_ + bufLen_ && pos_ + count > bufStart_) bufLen_ = 0;
    pos_ += count;
    fileSize_ = std::max(fileSize_, pos_);
    return count;
  }
  int64_t total = 0;
  while (total < count) {
    // The window must stay free of gaps: starting past its end would count bytes as valid that
    // were never loaded. With 65530 bytes in a window at 0, a write of 10 puts 6 there, flushes,
    // and opens a window at 65536 for the other 4.
    if (pos_ < bufStart_ || pos_ > bufStart_ + bufLen_ || pos_ >= bufStart_ + kBufferSize) {
      if (FlushBuffer() != RiffError::kOk) return -1;
      bufStart_ = pos_;
      bufLen_ = 0;
    }
    const int64_t off = pos_ - bufStart_;
    const int64_t n = std::min(count - total, kBufferSize - off);
    std::memcpy(buf_.data() + off, in + total, static_cast<size_t>(n));
    // One range covers all changes. Clean bytes between two writes are written back too, which
    // changes nothing because they equal the file's.
    dirtyLo_ = dirtyLo_ < 0 ? off : std::min(dirtyLo_, off);
    dirtyHi_ = std::max(dirtyHi_, off + n);
    bufLen_ = std::max(bufLen_, off + n);
    total += n;
    pos_ += n;
  }
  return total;
}

int64_t RiffFile::Size() {
  if (fd_ < 0) return -1;
  // With 100 bytes on disk and dirty bytes up to 30 in a window at 90, the size is 120.
  return dirtyLo_ < 0 ? fileSize_ : std::max(fileSize_, bufStart_ + dirtyHi_);
}

int64_t RiffFile::Seek(int64_t offset, RiffSeekOrigin origin) {
  if (fd_ < 0) return -1;
  int64_t base = 0;
  switch (origin) {
    case kSeekBegin: base = 0; break;
    case kSeekCurrent: base = pos_; break;
    case kSeekEnd: base = Size(); break;
    default: return -1;
  }
  if ((offset > 0 && base > std::numeric_limits<int64_t>::max() - offset)) return -1;
  const int64_t target = base + offset;
  if (target < 0) return -1;
  pos_ = target;
  return pos_;
}

RiffError RiffFile::Flush() {
  if (fd_ < 0) return RiffError::kNotOpen;
  return FlushBuffer();
}

RiffError RiffFile::Sync() {
  if (fd_ < 0) return RiffError::kNotOpen;
  if (RiffError e = FlushBuffer(); e != RiffError::kOk) return e;
  if (canWrite_ && ::fsync(fd_) != 0) return Fail(RiffError::kCannotWrite, errno);
  return RiffError::kOk;
}

RiffError RiffFile::SetLength(int64_t length) {
  if (fd_ < 0) return RiffError::kNotOpen;
  if (length < 0 || !canWrite_) return Fail(RiffError::kBadArgument);
  if (RiffError e = FlushBuffer(); e != RiffError::kOk) return e;
  if (::ftruncate(fd_, static_cast<off_t>(length)) != 0) return Fail(RiffError::kCannotWrite, errno);
  fileSize_ = length;
  // Drops window bytes past the new end, which Read would otherwise still return: a window at 60
  // with 80 bytes keeps 40 after a cut to 100.
  bufLen_ = std::clamp<int64_t>(length - bufStart_, 0, bufLen_);
  return RiffError::kOk;
}

// Walks sibling chunks from pos_, reading each header and then skipping the data and its pad byte.
// For a header at 12 with size 5, the data starts at 20 and the next header is at 26. With no find
// flag the first chunk is taken. chunk is both the pattern and the result, and is changed only on
// a match.
RiffError RiffFile::Descend(RiffChunk& chunk, const RiffChunk* parent, uint32_t flags) {
  if (fd_ < 0) return RiffError::kNotOpen;
  if (!canRead_) return Fail(RiffError::kBadArgument);
  const int64_t start = pos_;
  const int64_t limit = parent ? parent->dataOffset + static_cast<int64_t>(parent->size)
                               : std::numeric_limits<int64_t>::max();
  const auto notFound = [&](RiffError e) {
    pos_ = start;
    return Fail(e);
  };
  for (;;) {
    // Written as a subtraction because pos_ + 8 could overflow when there is no parent and limit
    // is the largest int64_t.
    if (pos_ > limit - 8) return notFound(RiffError::kChunkNotFound);
    unsigned char head[8];
    const int64_t n = Read(head, 8);
    if (n < 0) return notFound(RiffError::kCannotRead);
    if (n < 8) return notFound(RiffError::kChunkNotFound);
    const uint32_t id = GetLe32(head);
    const uint32_t size = GetLe32(head + 4);
    const int64_t dataOffset = pos_;
    uint32_t type = 0;
    // The type counts towards the container's size, so dataOffset stays in front of it while pos_
    // moves on to the first child.
    if (id == kFourCCRiff || id == kFourCCList) {
      unsigned char t[4];
      const int64_t m = Read(t, 4);
      if (m < 0) return notFound(RiffError::kCannotRead);
      if (m < 4) return notFound(RiffError::kChunkNotFound);
      type = GetLe32(t);
    }
    // A chunk that claims to run past its parent means a damaged file: the
    // chunk's data and whatever follows it cannot be trusted.
    if (parent && dataOffset + static_cast<int64_t>(size) > limit) return notFound(RiffError::kCannotRead);
    bool match = true;
    if (flags & kFindChunk) match = id == chunk.id;
    if (flags & kFindRiff) match = id == kFourCCRiff && type == chunk.fccType;
    if (flags & kFindList) match = id == kFourCCList && type == chunk.fccType;
    if (match) {
      chunk.id = id;
      chunk.size = size;
      chunk.fccType = type;
      chunk.dataOffset = dataOffset;
      chunk.flags = 0;
      return RiffError::kOk;
    }
    pos_ = dataOffset + static_cast<int64_t>(size) + (size & 1);
  }
}

// A created chunk with data at 20, left at 25, gets size 5 at offset 16, a pad byte at 25 and
// position 26. pos_ must therefore be at the end of the data; after seeking back to patch
// something, seek forward again first.
RiffError RiffFile::Ascend(RiffChunk& chunk) {
  if (fd_ < 0) return RiffError::kNotOpen;
  // A header takes 8 bytes, so a smaller offset means that chunk was not filled by Descend or
  // CreateChunk.
  if (chunk.dataOffset < 8) return Fail(RiffError::kBadArgument);
  if (chunk.flags & kChunkDirty) {
    const int64_t written = pos_ - chunk.dataOffset;
    if (written < 0) return Fail(RiffError::kBadArgument);
    // A size that does not fit the 32-bit field would corrupt the file.
    if (written > static_cast<int64_t>(std::numeric_limits<uint32_t>::max())) return Fail(RiffError::kCannotWrite, EFBIG);
    const uint32_t size = static_cast<uint32_t>(written);
    if (size != chunk.size) {
      unsigned char field[4];
      PutLe32(field, size);
      pos_ = chunk.dataOffset - 4;
      if (Write(field, 4) != 4) return Fail(RiffError::kCannotWrite);
      chunk.size = size;
    }
    if (size & 1) {
      const unsigned char pad = 0;
      pos_ = chunk.dataOffset + size;
      if (Write(&pad, 1) != 1) return Fail(RiffError::kCannotWrite);
    }
    chunk.flags &= ~kChunkDirty;
  }
  pos_ = chunk.dataOffset + static_cast<int64_t>(chunk.size) + (chunk.size & 1);
  return RiffError::kOk;
}

RiffError RiffFile::CreateChunk(RiffChunk& chunk, uint32_t flags) {
  if (fd_ < 0) return RiffError::kNotOpen;
  if (!canWrite_) return Fail(RiffError::kBadArgument);
  const bool container = (flags & (kCreateRiff | kCreateList)) != 0;
  const uint32_t id = (flags & kCreateRiff) ? kFourCCRiff : (flags & kCreateList) ? kFourCCList : chunk.id;
  unsigned char head[12];
  PutLe32(head, id);
  PutLe32(head + 4, chunk.size);
  PutLe32(head + 8, chunk.fccType);
  const int64_t len = container ? 12 : 8;
  const int64_t at = pos_;
  if (Write(head, len) != len) {
    pos_ = at;
    return Fail(RiffError::kCannotWrite);
  }
  chunk.id = id;
  if (!container) chunk.fccType = 0;
  // The same for a container, so its type is part of the size that Ascend works out.
  chunk.dataOffset = at + 8;
  chunk.flags = kChunkDirty;
  return RiffError::kOk;
}

}  // namespace rx::platform
