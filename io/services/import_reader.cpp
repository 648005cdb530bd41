/*
 * Opens 24-bit PCM WAVE files with one or two channels and serves their samples as interleaved
 * floats, for reading and for writing in place. OpenImportReader walks the chunks, and on a match
 * hands the open descriptor and the offsets it found to a Wave24Reader, which converts between
 * 3-byte file samples and floats. Transfers name their file position, so no seek position is
 * shared; the frame count and the conversion buffer are shared, and a mutex guards them. A write
 * past the end also updates the two size fields of the header.
 */
#include "io/services/import_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/base/writefault.h"

namespace rx {
namespace {

uint32_t GetLe32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint16_t GetLe16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
void PutLe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Whole transfers: a pipe or a signal may hand over less than asked. Both
// go through the platform's fault seam, so tests can make them fail.
template <typename Byte, typename Transfer>
bool TransferFull(Byte* p, int64_t count, int64_t at, Transfer transfer) {
  // A count of zero succeeds without a transfer. A result of 0, such as the end of the file, is a
  // failure here, so callers get the whole range or false; part of the buffer may be filled by
  // then.
  while (count > 0) {
    const ssize_t n = transfer(p, static_cast<size_t>(count), static_cast<off_t>(at));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    count -= n;
    at += n;
  }
  return true;
}

bool ReadFull(int fd, void* buffer, int64_t count, int64_t at) {
  return TransferFull(static_cast<uint8_t*>(buffer), count, at, [fd](uint8_t* p, size_t n, off_t o) {
    return platform::PreadFd(fd, p, n, o);
  });
}

bool WriteFull(int fd, const void* buffer, int64_t count, int64_t at) {
  return TransferFull(static_cast<const uint8_t*>(buffer), count, at, [fd](const uint8_t* p, size_t n, off_t o) {
    return platform::PwriteFd(fd, p, n, o);
  });
}

// Owns the descriptor and closes it when destroyed. The count starts at one reference, which
// belongs to whoever receives the reader; the last Release deletes it, so it must live on the
// heap.
class Wave24Reader final : public SampleDataReader {
 public:
  Wave24Reader(int fd, int channels, int64_t dataOffset, int64_t dataSizeOffset, int64_t frames)
      : fd_(fd), channels_(channels), dataOffset_(dataOffset), dataSizeOffset_(dataSizeOffset),
        frames_(frames) {}
  ~Wave24Reader() override { ::close(fd_); }

  int64_t ReadFrames(int64_t position, void* buffer, int64_t frames) override {
    if (position < 0 || frames <= 0) return 0;
    std::lock_guard<std::mutex> lock(mutex_);
    auto* out = static_cast<float*>(buffer);
    // Frames never written read as silence.
    const int64_t have = std::clamp<int64_t>(frames_ - position, 0, frames);
    // The silent tail is cleared before the file is read. With 100 frames in the file, a read of
    // 20 at position 90 gives have = 10 and clears the last 10; a position beyond the end clears
    // all 20. The return value is still 20, so it does not reveal the end of the data.
    std::memset(out + have * channels_, 0, static_cast<size_t>((frames - have) * channels_) * sizeof(float));
    const int64_t values = have * channels_;
    bytes_.resize(static_cast<size_t>(values * 3));
    if (values > 0 && !ReadFull(fd_, bytes_.data(), values * 3, dataOffset_ + position * channels_ * 3)) return 0;
    for (int64_t i = 0; i < values; ++i) {
      const uint8_t* b = &bytes_[static_cast<size_t>(i * 3)];
      // The three bytes go into the top of the word so that the shift back by 8 carries the sign
      // down: FF FF FF becomes FFFFFF00 and then -1, and 00 00 80 becomes -8388608, which scales
      // to -1.0.
      const int32_t v = static_cast<int32_t>(static_cast<uint32_t>(b[0]) << 8 | static_cast<uint32_t>(b[1]) << 16 |
                                             static_cast<uint32_t>(b[2]) << 24) >> 8;
      out[i] = static_cast<float>(v) * (1.0f / 8388608.0f);
    }
    return frames;
  }

  int64_t WriteFrames(int64_t position, const void* buffer, int64_t frames) override {
    if (position < 0 || frames <= 0) return 0;
    std::lock_guard<std::mutex> lock(mutex_);
    const auto* in = static_cast<const float*>(buffer);
    const int64_t values = frames * channels_;
    bytes_.resize(static_cast<size_t>(values * 3));
    for (int64_t i = 0; i < values; ++i) {
      // Values that came from 24 bits go back exactly; others are rounded
      // and limited to the 24-bit range.
      const double x = std::nearbyint(static_cast<double>(in[i]) * 8388608.0);
      // Full scale is not symmetric: 1.0 scales to 8388608 and is limited to 8388607, while -1.0
      // fits exactly. An input of 0.5 gives 4194304, stored as 00 00 40.
      const int32_t v = static_cast<int32_t>(std::clamp(x, -8388608.0, 8388607.0));
      uint8_t* b = &bytes_[static_cast<size_t>(i * 3)];
      b[0] = static_cast<uint8_t>(v);
      b[1] = static_cast<uint8_t>(v >> 8);
      b[2] = static_cast<uint8_t>(v >> 16);
    }
    if (!WriteFull(fd_, bytes_.data(), values * 3, dataOffset_ + position * channels_ * 3)) return 0;
    // The count grows only after the samples are on file, so a failed write never announces frames
    // that are missing. Overwriting existing frames leaves the header alone.
    if (position + frames > frames_ && !SetFrames(position + frames)) return 0;
    return frames;
  }

  bool IsReadOnly() const override { return false; }
  // Cuts or extends the file first and then records the new count; frames gained this way are zero
  // bytes and read as silence. The result is 0 on success and -1 on failure, unlike the frame
  // counts of the read and write calls.
  int Resize(int64_t frames) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (frames < 0 || ::ftruncate(fd_, static_cast<off_t>(dataOffset_ + frames * channels_ * 3)) != 0) return -1;
    return SetFrames(frames) ? 0 : -1;
  }
  void AdjustDataOffset(int64_t* dataOffset) override { *dataOffset = dataOffset_; }
  int Kind() const override { return 0; }
  // The size of a frame in the caller's buffer, not in the file: stereo is 8 bytes here but 6 on
  // disk.
  int FrameBytes() const override { return channels_ * static_cast<int>(sizeof(float)); }

  void Retain() override { refs_.fetch_add(1); }
  void Release() override {
    if (refs_.fetch_sub(1) == 1) delete this;
  }

 private:
  // The header's sizes follow the data at once, so that the file is whole
  // whenever the program stops.
  bool SetFrames(int64_t frames) {
    const int64_t data = frames * channels_ * 3;
    // Both size fields are 32 bits wide, so header and data together must stay within that range.
    if (data > 0xFFFFFFFFLL - dataOffset_) return false;
    uint8_t v[4];
    PutLe32(v, static_cast<uint32_t>(data));
    if (!WriteFull(fd_, v, 4, dataSizeOffset_)) return false;
    // With data at offset 44, 100 stereo frames are 600 bytes and the RIFF size becomes 44 + 600 -
    // 8 = 636.
    PutLe32(v, static_cast<uint32_t>(dataOffset_ + data + (data & 1) - 8));
    if (!WriteFull(fd_, v, 4, 4)) return false;
    frames_ = frames;
    return true;
  }

  std::mutex mutex_;
  int fd_;
  int channels_;
  int64_t dataOffset_;
  int64_t dataSizeOffset_;
  int64_t frames_;
  std::vector<uint8_t> bytes_;
  std::atomic<int> refs_{1};
};

}  // namespace

// On success the caller owns the one reference to the reader. On failure the descriptor is closed
// and the info is left untouched, since it is filled only once the data chunk is accepted.
bool OpenImportReader(const std::string& path, SampleDataReader** reader, ImportReaderInfo* info) {
  if (reader == nullptr || info == nullptr) return false;
  *reader = nullptr;
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st{};
  uint8_t form[12];
  if (::fstat(fd, &st) != 0 || !ReadFull(fd, form, 12, 0) || std::memcmp(form, "RIFF", 4) != 0 ||
      std::memcmp(form + 8, "WAVE", 4) != 0) {
    ::close(fd);
    return false;
  }
  int channels = 0, bits = 0, rate = 0, tag = 0;
  int64_t at = 12;
  // The bound on the number of chunks ends the walk through a file made of countless tiny ones.
  for (int n = 0; n < 1000 && at + 8 <= st.st_size; ++n) {
    uint8_t head[8];
    if (!ReadFull(fd, head, 8, at)) break;
    const int64_t size = GetLe32(head + 4);
    if (std::memcmp(head, "fmt ", 4) == 0 && size >= 16) {
      uint8_t fmt[16];
      if (!ReadFull(fd, fmt, 16, at + 8)) break;
      tag = GetLe16(fmt);
      channels = GetLe16(fmt + 2);
      rate = static_cast<int>(GetLe32(fmt + 4));
      bits = GetLe16(fmt + 14);
    } else if (std::memcmp(head, "data", 4) == 0) {
      // The format must come before the data: otherwise the tag is still 0 and the file is
      // refused. A rate too large for an int turns negative and is refused as well.
      if (tag != 1 || bits != 24 || channels < 1 || channels > 2 || rate <= 0) break;
      // A size field that claims more than the file holds is cut to what is there; the division
      // below then drops an incomplete last frame.
      const int64_t body = std::min<int64_t>(size, st.st_size - (at + 8));
      info->channels = channels;
      info->rate = rate;
      // Samples are handed out as 32-bit floats, whatever the file's own width, which is reported
      // separately.
      info->bits = 32;
      info->fileBits = 24;
      info->frames = body / (3 * channels);
      *reader = new Wave24Reader(fd, channels, at + 8, at + 4, info->frames);
      return true;
    }
    // Chunks start on even offsets, so a chunk of 5 bytes moves on by 8 + 5 + 1 = 14.
    at += 8 + size + (size & 1);
  }
  ::close(fd);
  return false;
}

}  // namespace rx
