/*
 * Checks an AIFF file's header, then opens the file again for a reference-counted reader that owns
 * the descriptor. ReadFrames turns a frame position into a byte offset, fetches the data in steps
 * through a stack buffer and lets Convert bring each value to the presented width. OpenAiffReader
 * and the reader share the AsIntegers test, so the announced width matches the delivered one.
 * Reads carry their own offset and change no member.
 */
#include "engine/storage/aiff_reader.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "engine/core/records.h"
#include "engine/storage/aiffformat.h"
#include "platform/base/writefault.h"

namespace rx {
namespace {

// The file bytes one conversion step takes, on the reader's stack.
constexpr int64_t kStepBytes = 8192;

// The first byte taken ends up highest: the three bytes 12 34 56 (hex) give 0x123456 as big-endian
// and 0x563412 as little-endian.
uint64_t Load(const uint8_t* p, int bytes, bool bigEndian) {
  uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v = v << 8 | p[bigEndian ? i : bytes - 1 - i];
  return v;
}

class AiffReader final : public SampleDataReader {
 public:
  AiffReader(int fd, const AiffFormat& f) : fd_(fd), f_(f), frameBytes_(static_cast<int64_t>(f.bytesPerValue) * f.channels) {}
  ~AiffReader() override { ::close(fd_); }

  // Values up to 16 bits come as 16-bit integers, others as floats.
  static bool AsIntegers(const AiffFormat& f) {
    return f.coding != AiffFormat::Coding::kFloat32 && f.coding != AiffFormat::Coding::kFloat64 && f.bits <= 16;
  }

  int64_t ReadFrames(int64_t position, void* buffer, int64_t frames) override {
    if (position < 0 || frames <= 0) return 0;
    auto* out = static_cast<uint8_t*>(buffer);
    // The buffer must hold frames x channels x this many bytes, because the part past the end of
    // the file is written too.
    const int64_t outValue = AsIntegers(f_) ? 2 : 4;
    // With 100 frames in the file, 20 asked at position 90 give 10 real and 10 silent ones. A
    // position behind the end gives a negative difference, clamped to 0.
    const int64_t have = std::clamp<int64_t>(f_.frames - position, 0, frames);
    // Frames past the end read as silence.
    std::memset(out + have * f_.channels * outValue, 0, static_cast<size_t>((frames - have) * f_.channels * outValue));
    uint8_t step[kStepBytes];
    // Steps hold whole frames: stereo 24-bit data has 6-byte frames, so 1365 fit in 8192 bytes.
    const int64_t framesPerStep = std::max<int64_t>(1, kStepBytes / frameBytes_);
    for (int64_t done = 0; done < have;) {
      const int64_t n = std::min(framesPerStep, have - done);
      const int64_t want = n * frameBytes_;
      const int64_t got = ReadUpTo(step, want, f_.dataOffset + (position + done) * frameBytes_);
      const int64_t values = n * f_.channels;
      // A value only partly read counts as missing: 10 bytes of 3-byte values give 3 whole ones,
      // and the rest become silence.
      const int64_t whole = std::max<int64_t>(got, 0) / f_.bytesPerValue;
      uint8_t* into = out + done * f_.channels * outValue;
      for (int64_t i = 0; i < values; ++i) Convert(i < whole ? step + i * f_.bytesPerValue : nullptr, into + i * outValue);
      done += n;
    }
    return frames;
  }
  int64_t WriteFrames(int64_t, const void*, int64_t) override { return 0; }
  bool IsReadOnly() const override { return true; }
  int Kind() const override { return kAiffReaderKind; }
  int FrameBytes() const override { return f_.channels * (AsIntegers(f_) ? 2 : 4); }
  void Retain() override { refs_.fetch_add(1); }
  // The last release deletes the reader, and its destructor closes the file; the object must not
  // be touched afterwards.
  void Release() override {
    if (refs_.fetch_sub(1) == 1) delete this;
  }

 private:
  // A file cut shorter since it was opened ends early: what is gone reads
  // as silence. -1 when the read failed.
  int64_t ReadUpTo(uint8_t* p, int64_t count, int64_t at) const {
    int64_t done = 0;
    while (done < count) {
      const ssize_t n = platform::PreadFd(fd_, p + done, static_cast<size_t>(count - done), static_cast<off_t>(at + done));
      if (n < 0 && errno == EINTR) continue;
      // Bytes fetched before the failure are kept; the caller turns the remainder into silence.
      if (n < 0) return done;
      if (n == 0) break;
      done += n;
    }
    return done;
  }

  // One value from the file (null: silence) into the presented width.
  void Convert(const uint8_t* in, uint8_t* out) const {
    const bool big = f_.coding != AiffFormat::Coding::kLittleEndian;
    if (AsIntegers(f_)) {
      int16_t v = 0;
      if (in != nullptr) {
        // Values are left-justified in their container: an 8-bit value
        // is the high byte of its 16-bit one.
        const auto raw = static_cast<uint16_t>(Load(in, f_.bytesPerValue, big) << (8 * (2 - f_.bytesPerValue)));
        // A one-byte 0x80 has become 0x8000 by now, which the cast reads as -32768.
        v = static_cast<int16_t>(raw);
      }
      std::memcpy(out, &v, sizeof v);
      return;
    }
    float v = 0;
    if (in != nullptr) {
      if (f_.coding == AiffFormat::Coding::kFloat32) {
        // The bytes are assembled as an integer first and copied bit for bit, so the result does
        // not depend on the machine's byte order.
        const auto bits = static_cast<uint32_t>(Load(in, 4, true));
        std::memcpy(&v, &bits, sizeof v);
      } else if (f_.coding == AiffFormat::Coding::kFloat64) {
        const uint64_t bits = Load(in, 8, true);
        double d;
        std::memcpy(&d, &bits, sizeof d);
        v = static_cast<float>(d);
      } else {
        const auto raw = static_cast<uint32_t>(Load(in, f_.bytesPerValue, big) << (8 * (4 - f_.bytesPerValue)));
        // The shift has put the sign bit on top, so one factor suits all widths: the 24-bit
        // 0x400000 becomes 0x40000000 and then 0.5.
        v = static_cast<float>(static_cast<int32_t>(raw)) * (1.0f / 2147483648.0f);
      }
      // Damaged data must not reach the mix as NaN or infinity.
      if (!std::isfinite(v)) v = 0;
    }
    std::memcpy(out, &v, sizeof v);
  }

  const int fd_;
  const AiffFormat f_;
  const int64_t frameBytes_;
  // Starts at one, the reference handed to the caller of OpenAiffReader.
  std::atomic<int> refs_{1};
};

}  // namespace

bool OpenAiffReader(const std::string& path, SampleDataReader** reader, ImportReaderInfo* info) {
  if (reader == nullptr || info == nullptr) return false;
  *reader = nullptr;
  AiffFormat f;
  if (!ReadAiffFormat(path, &f).empty()) return false;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  // Filled only after the checks that can return false, so on such a return *info is unchanged.
  info->frames = f.frames;
  info->bits = AiffReader::AsIntegers(f) ? 16 : 32;
  info->fileBits = f.bits;
  info->channels = f.channels;
  info->rate = static_cast<int32_t>(std::lround(f.rate));
  info->kind = kAiffReaderKind;
  info->sourceFlags = kSiAiffSource;
  *reader = new AiffReader(fd, f);
  return true;
}

}  // namespace rx
