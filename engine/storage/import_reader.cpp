#include "engine/storage/import_reader.h"

#include "engine/storage/aiff_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <string>
#include <utility>

#include "engine/core/records.h"
#include "engine/storage/waveformat.h"
#include "platform/base/files.h"
#include "platform/base/writefault.h"

namespace rx {
namespace {

uint32_t GetLe32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
void PutLe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Whole transfers: a pipe or a signal may hand over less than asked. Both
// go through the platform's fault seam, so tests can make them fail.
template <typename Byte, typename Transfer>
bool TransferFull(Byte* p, int64_t count, int64_t at, Transfer transfer) {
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

// Up to count bytes, stopping early only where the file ends: the bytes
// read, or -1 when the read failed.
int64_t ReadUpToEnd(int fd, uint8_t* p, int64_t count, int64_t at) {
  int64_t done = 0;
  while (done < count) {
    const ssize_t n = platform::PreadFd(fd, p + done, static_cast<size_t>(count - done), static_cast<off_t>(at + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    done += n;
  }
  return done;
}

bool WriteFull(int fd, const void* buffer, int64_t count, int64_t at) {
  return TransferFull(static_cast<const uint8_t*>(buffer), count, at, [fd](const uint8_t* p, size_t n, off_t o) {
    return platform::PwriteFd(fd, p, n, o);
  });
}

// The largest values one write converts at a time, on the writer's stack.
constexpr int64_t kWriteChunkValues = 2048;

// Packed little-endian 24-bit value to float (scale 2^-23) and back.
float Packed24ToFloat(const uint8_t* b) {
  const int32_t v = static_cast<int32_t>(static_cast<uint32_t>(b[0]) << 8 | static_cast<uint32_t>(b[1]) << 16 |
                                         static_cast<uint32_t>(b[2]) << 24) >> 8;
  return static_cast<float>(v) * (1.0f / 8388608.0f);
}
void FloatToPacked24(float f, uint8_t* b) {
  // Values that came from 24 bits go back exactly; others are rounded and
  // limited to the 24-bit range. A NaN (which no clamp limits, and whose
  // conversion to an integer is undefined) is stored as silence.
  const double x = std::nearbyint(static_cast<double>(f) * 8388608.0);
  const int32_t v = std::isnan(x) ? 0 : static_cast<int32_t>(std::clamp(x, -8388608.0, 8388607.0));
  b[0] = static_cast<uint8_t>(v);
  b[1] = static_cast<uint8_t>(v >> 8);
  b[2] = static_cast<uint8_t>(v >> 16);
}

// Reads come from the mixing thread (and from a mixdown's at the same
// time), so a read takes no lock and allocates nothing: it needs only the
// caller's buffer and the published frame count. Writes and resizes come
// from the user's side; they are serialised among themselves and publish
// the new length only once the data is in the file.
//
// The file's bytes give no order between a read and a change: a read may
// copy a page while a shrink zeroes its tail and a write fills it again,
// so a packed value can come back part old, part zero. Every change is
// therefore announced in one word (a count, odd while a change runs, and
// the first frame it touches); a read compares the word before and after
// its copy and gives silence for the frames a change may have touched
// during it.
class Wave24Reader final : public SampleDataReader {
 public:
  Wave24Reader(int fd, std::string path, int channels, int64_t dataOffset, int64_t dataSizeOffset, int64_t frames,
               bool extended)
      : path_(std::move(path)), fd_(fd), channels_(channels), dataOffset_(dataOffset), dataSizeOffset_(dataSizeOffset), frames_(frames),
        extended_(extended) {}
  ~Wave24Reader() override { ::close(fd_); }

  int64_t ReadFrames(int64_t position, void* buffer, int64_t frames) override {
    if (position < 0 || frames <= 0) return 0;
    auto* out = static_cast<uint8_t*>(buffer);
    const uint64_t before = change_.load(std::memory_order_acquire);
    // Frames never written read as silence.
    const int64_t have = std::clamp<int64_t>(frames_.load(std::memory_order_acquire) - position, 0, frames);
    const int64_t values = have * channels_;
    std::memset(out + values * 4, 0, static_cast<size_t>((frames - have) * channels_) * sizeof(float));
    if (values == 0) return frames;
    // The packed values are read into the last three quarters of the span
    // their floats fill and widened front to back in place: float i ends at
    // byte 4i + 4, where packed value i + 1 begins, so no packed value is
    // overwritten before it is read.
    uint8_t* packed = out + values;
    const int64_t got = ReadUpToEnd(fd_, packed, values * 3, dataOffset_ + position * channels_ * 3);
    if (got < 0) {
      // The caller may play the buffer whatever the result: a failed read
      // leaves silence, never the packed bytes taken for floats.
      std::memset(out, 0, static_cast<size_t>(values) * sizeof(float));
      return 0;
    }
    // A file cut shorter since the length was read (a resize racing this
    // read) ends early: what is gone reads as silence, as past the end.
    const int64_t whole = got / 3;
    for (int64_t i = 0; i < whole; ++i) {
      const float f = Packed24ToFloat(packed + i * 3);
      std::memcpy(out + i * 4, &f, sizeof f);
    }
    std::memset(out + whole * 4, 0, static_cast<size_t>(values - whole) * sizeof(float));
    // A read-modify-write that changes nothing: its release keeps the
    // copy's loads before this second look at the change word.
    const int64_t touched = FirstFrameChangedSince(before, change_.fetch_add(0, std::memory_order_acq_rel));
    if (touched < position + have) {
      const int64_t keep = std::max<int64_t>(touched - position, 0) * channels_;
      std::memset(out + keep * 4, 0, static_cast<size_t>(values - keep) * sizeof(float));
    }
    return frames;
  }

  int64_t WriteFrames(int64_t position, const void* buffer, int64_t frames) override {
    if (position < 0 || frames <= 0) return 0;
    std::lock_guard<std::mutex> lock(writeMutex_);
    if (!OpenForWriting()) return 0;
    ChangeScope change(this, position);
    const auto* in = static_cast<const float*>(buffer);
    const int64_t values = frames * channels_;
    uint8_t bytes[kWriteChunkValues * 3];
    for (int64_t done = 0; done < values;) {
      const int64_t n = std::min(values - done, kWriteChunkValues);
      for (int64_t i = 0; i < n; ++i) FloatToPacked24(in[done + i], bytes + i * 3);
      if (!WriteFull(fd_, bytes, n * 3, dataOffset_ + (position * channels_ + done) * 3)) return 0;
      done += n;
    }
    if (position + frames > frames_.load(std::memory_order_relaxed) && !SetFrames(position + frames)) return 0;
    return frames;
  }

  bool IsReadOnly() const override { return false; }
  int Resize(int64_t frames) override {
    std::lock_guard<std::mutex> lock(writeMutex_);
    if (frames < 0 || !OpenForWriting()) return -1;
    // Readers stop at the new end before the file shrinks under them.
    const int64_t before = frames_.load(std::memory_order_relaxed);
    ChangeScope change(this, std::min(frames, before));
    if (frames < before) frames_.store(frames, std::memory_order_release);
    if (::ftruncate(fd_, static_cast<off_t>(dataOffset_ + frames * channels_ * 3)) != 0) {
      frames_.store(before, std::memory_order_release);
      return -1;
    }
    return SetFrames(frames) ? 0 : -1;
  }
  void AdjustDataOffset(int64_t* dataOffset) override { *dataOffset = dataOffset_; }
  int Kind() const override { return 0; }
  int FrameBytes() const override { return channels_ * static_cast<int>(sizeof(float)); }
  bool HasExtendedHeader() const override { return extended_; }

  void Retain() override { refs_.fetch_add(1); }
  void Release() override {
    if (refs_.fetch_sub(1) == 1) delete this;
  }

 private:
  // The change word: the count of changes begun and ended in the high 32
  // bits (odd while one runs), the first frame the latest one touches in
  // the low 32 (a file's data size fits 32 bits, so its frames do too).
  static uint64_t ChangeWord(uint32_t count, int64_t firstFrame) {
    return static_cast<uint64_t>(count) << 32 | static_cast<uint32_t>(std::clamp<int64_t>(firstFrame, 0, 0xFFFFFFFF));
  }
  // The first frame the changes running between the two looks at the change
  // word may have touched; the largest frame when none ran. Each change
  // leaves its first frame in a small ring, so that a read overlapping
  // several (a file growing block by block under a long read) still keeps
  // the frames before all of them; only a read that more changes overlap
  // than the ring holds counts every frame.
  int64_t FirstFrameChangedSince(uint64_t before, uint64_t after) const {
    const auto countBefore = static_cast<uint32_t>(before >> 32);
    const auto countAfter = static_cast<uint32_t>(after >> 32);
    if (countBefore == countAfter && (countBefore & 1) == 0) return std::numeric_limits<int64_t>::max();
    // Change n runs while the count is 2n - 1 and has ended at 2n.
    const uint32_t first = countBefore / 2 + 1;
    const uint32_t last = (countAfter + 1) / 2;
    if (last - first >= kChangeRing) return 0;
    int64_t touched = std::numeric_limits<int64_t>::max();
    for (uint32_t n = first; n != last + 1; ++n) {
      const uint64_t entry = changeRing_[n % kChangeRing].load(std::memory_order_acquire);
      // A later change took the slot: this one's frame is lost.
      if (static_cast<uint32_t>(entry >> 32) != n) return 0;
      touched = std::min<int64_t>(touched, static_cast<int64_t>(entry & 0xFFFFFFFF));
    }
    return touched;
  }

  // Announces a change from a frame on for as long as it lives. Made with
  // the write lock held.
  class ChangeScope {
   public:
    ChangeScope(Wave24Reader* reader, int64_t firstFrame) : reader_(reader) {
      const uint64_t word = reader_->change_.load(std::memory_order_relaxed);
      const auto count = static_cast<uint32_t>(word >> 32) + 1;
      const uint32_t number = (count + 1) / 2;
      // The ring entry is in place before the count that names it: the
      // exchange's release orders it, a reader's acquire of the count sees it.
      reader_->changeRing_[number % kChangeRing].store(ChangeWord(number, firstFrame), std::memory_order_relaxed);
      // No byte of the change may reach the file before the word says so:
      // the exchange's acquire keeps the writes after it.
      reader_->change_.exchange(ChangeWord(count, firstFrame), std::memory_order_acq_rel);
    }
    ~ChangeScope() {
      const uint64_t word = reader_->change_.load(std::memory_order_relaxed);
      reader_->change_.store(ChangeWord(static_cast<uint32_t>(word >> 32) + 1, static_cast<int64_t>(word & 0xFFFFFFFF)),
                             std::memory_order_release);
    }
    ChangeScope(const ChangeScope&) = delete;
    ChangeScope& operator=(const ChangeScope&) = delete;

   private:
    Wave24Reader* const reader_;
  };

  // The header's sizes follow the data at once, so that the file is whole
  // whenever the program stops. Called with the write lock held.
  bool SetFrames(int64_t frames) {
    const int64_t data = frames * channels_ * 3;
    if (data > 0xFFFFFFFFLL - dataOffset_) return false;
    uint8_t v[4];
    PutLe32(v, static_cast<uint32_t>(data));
    if (!WriteFull(fd_, v, 4, dataSizeOffset_)) return false;
    // An odd data chunk is followed by a pad byte, which the RIFF size
    // counts; other programs stop at a file that lacks it.
    if ((data & 1) != 0) {
      const uint8_t pad = 0;
      if (!WriteFull(fd_, &pad, 1, dataOffset_ + data)) return false;
    }
    PutLe32(v, static_cast<uint32_t>(dataOffset_ + data + (data & 1) - 8));
    if (!WriteFull(fd_, v, 4, 4)) return false;
    frames_.store(frames, std::memory_order_release);
    return true;
  }

  // The file is read until the first change: only then is it opened for
  // writing (the descriptor keeps its number). Called with the write lock.
  bool OpenForWriting() {
    if (writable_) return true;
    writable_ = platform::ReopenForWriting(fd_, path_);
    return writable_;
  }

  std::mutex writeMutex_;
  const std::string path_;
  bool writable_ = false;  // under writeMutex_
  const int fd_;
  const int channels_;
  const int64_t dataOffset_;
  const int64_t dataSizeOffset_;
  std::atomic<int64_t> frames_;
  std::atomic<uint64_t> change_{0};
  static constexpr uint32_t kChangeRing = 64;
  std::atomic<uint64_t> changeRing_[kChangeRing] = {};
  const bool extended_;
  std::atomic<int> refs_{1};
};

}  // namespace

bool OpenImportReader(const std::string& path, SampleDataReader** reader, ImportReaderInfo* info) {
  if (reader == nullptr || info == nullptr) return false;
  *reader = nullptr;
  if (OpenAiffReader(path, reader, info)) return true;
  // A file the program may change, opened for reading until it does.
  if (!platform::MayWriteFile(path)) return false;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st{};
  uint8_t form[12];
  if (::fstat(fd, &st) != 0 || !ReadFull(fd, form, 12, 0) || std::memcmp(form, "RIFF", 4) != 0 ||
      std::memcmp(form + 8, "WAVE", 4) != 0) {
    ::close(fd);
    return false;
  }
  WaveFormatInfo format;
  int64_t at = 12;
  for (int n = 0; n < 1000 && at + 8 <= st.st_size; ++n) {
    uint8_t head[8];
    if (!ReadFull(fd, head, 8, at)) break;
    const int64_t size = GetLe32(head + 4);
    if (std::memcmp(head, "fmt ", 4) == 0 && size >= 16) {
      uint8_t body[40];
      const int64_t take = std::min<int64_t>(size, sizeof body);
      if (!ReadFull(fd, body, take, at + 8) || !ParseWaveFormat(body, take, &format)) break;
    } else if (std::memcmp(head, "data", 4) == 0) {
      // The extensible form (as most tools write 24-bit files) counts when
      // its subformat is PCM. The values are read as packed 3-byte frames,
      // so a header whose block size says otherwise (24 bits in 4-byte
      // containers) is refused with the other damaged headers rather than
      // read as noise.
      const int channels = format.channels;
      if (!format.IsPcm() || format.bitsPerSample != 24 || channels < 1 || channels > 2 ||
          !WaveFormatFault(format).empty()) {
        break;
      }
      const int64_t body = std::min<int64_t>(size, st.st_size - (at + 8));
      info->channels = channels;
      info->rate = static_cast<int32_t>(format.sampleRate);
      info->bits = 32;
      info->fileBits = 24;
      info->frames = body / (3 * channels);
      info->kind = 0;
      info->sourceFlags = kSiExtendedHeader;
      *reader = new Wave24Reader(fd, path, channels, at + 8, at + 4, info->frames, format.extensible);
      return true;
    }
    at += 8 + size + (size & 1);
  }
  ::close(fd);
  return false;
}

}  // namespace rx
