#include "io/export/encoded_export.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/mixing/output_conversion.h"
#include "engine/recording/record_conversions.h"
#include "platform/base/files.h"
#include "platform/base/writefault.h"

namespace rx {

namespace {

// The rates of real audio: the codecs would take a few hertz, too.
constexpr int kLowestRate = 8000;
constexpr int kHighestRate = 192000;

bool Writable(const ExportStreamFormat& f) {
  if (f.channels < 1 || f.rate < kLowestRate || f.rate > kHighestRate) return false;
  if (f.formatTag == 3) return f.bits == 32;
  return f.formatTag == 1 && (f.bits == 8 || f.bits == 16 || f.bits == 24 || f.bits == 32);
}

}  // namespace

// The encoder is the derived class's, gone by now: only the file is left.
EncodedFileExport::~EncodedFileExport() { CloseFile(); }

void EncodedFileExport::Close() {
  EndStream();
  CloseFile();
}

void EncodedFileExport::CloseFile() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!work_.empty()) (void)platform::DeleteFile(work_);
  work_.clear();
}

int EncodedFileExport::Open(const std::string& path, const ExportStreamFormat& format) {
  Close();
  if (path.empty() || !Writable(format)) return -1;
  format_ = format;
  failed_ = false;
  emitted_ = 0;
  if (!BeginStream(format)) {
    EndStream();
    return -1;
  }
  work_ = platform::CreateTemporarySibling(path);
  if (!work_.empty()) fd_ = ::open(work_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd_ < 0 || !WriteStart()) {
    Close();
    return -1;
  }
  path_ = path;
  return 0;
}

int EncodedFileExport::Write(const void* data, int bytes) {
  if (fd_ < 0 || failed_ || data == nullptr || bytes < 0) return 0;
  const int sampleBytes = format_.bits / 8;
  const int samples = bytes / sampleBytes;
  const int frames = samples / format_.channels;
  if (frames == 0) return 1;
  // The room grows to the largest block once; blocks keep their size.
  if (floats_.size() < static_cast<std::size_t>(samples)) floats_.resize(static_cast<std::size_t>(samples));
  float* out = floats_.data();
  const auto* in = static_cast<const uint8_t*>(data);
  if (format_.formatTag == 3) {
    std::memcpy(out, in, static_cast<std::size_t>(samples) * 4);
    // Full scale is where a decoded file ends anyway, and LAME stops the
    // whole program on a value that is not finite: the encoders get
    // [-1, 1], and silence for NaN.
    for (int i = 0; i < samples; ++i) {
      const float v = out[i];
      out[i] = v >= 1.0f ? 1.0f : v <= -1.0f ? -1.0f : v == v ? v : 0.0f;
    }
  } else {
    switch (format_.bits) {
      case 8: Int8ToFloat(out, in, samples, 1); break;  // 8-bit wave data is unsigned
      case 16: {
        // The block need not be aligned for 16-bit reads.
        for (int i = 0; i < samples; ++i) {
          int16_t v;
          std::memcpy(&v, in + 2 * i, 2);
          out[i] = static_cast<float>(v) * (1.0f / 32768.0f);
        }
        break;
      }
      case 24: Convert24BitToFloat(out, in, samples * 3); break;
      default: Convert32BitToFloat(out, in, samples * 4); break;
    }
  }
  if (!Encode(out, frames)) failed_ = true;
  return failed_ ? 0 : 1;
}

int EncodedFileExport::Finish() {
  if (fd_ < 0) return 0;
  bool ok = !failed_ && WriteEnd() && !failed_;
  EndStream();
  ok = platform::FinishWorkFile(fd_, work_, path_, ok);
  fd_ = -1;
  work_.clear();
  Close();
  return ok ? 1 : 0;
}

void EncodedFileExport::Discard(const std::string& path) {
  (void)path;
  Close();
}

bool EncodedFileExport::Emit(const void* data, std::size_t size) {
  if (!EmitAt(emitted_, data, size)) return false;
  emitted_ += static_cast<int64_t>(size);
  return true;
}

bool EncodedFileExport::EmitAt(int64_t offset, const void* data, std::size_t size) {
  if (failed_ || fd_ < 0) return false;
  if (!platform::PwriteAll(fd_, data, size, &offset)) failed_ = true;
  return !failed_;
}

}  // namespace rx
