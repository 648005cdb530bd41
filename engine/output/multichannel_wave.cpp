#include "engine/output/multichannel_wave.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

#include "platform/audio/wave.h"
#include "platform/audio/wave_file.h"
#include "platform/base/files.h"

namespace rx {

namespace {

std::vector<uint8_t> Header(const WaveFileFormat& f, uint32_t dataBytes) {
  audio::WaveFormat format = audio::MakeWaveFormat(f.channels, static_cast<uint32_t>(f.rate), f.bits, f.isFloat);
  if (f.extensible) format = audio::MakeExtensibleFormat(format, f.channelMask);
  return audio::WaveFileHeader(format, dataBytes);
}

}  // namespace

WaveFileWriter::~WaveFileWriter() { Close(); }

bool WaveFileWriter::Create(const std::string& path, const WaveFileFormat& format) {
  Close();
  path_ = path;
  format_ = format;
  dataBytes_ = 0;
  end_ = 0;
  failed_ = false;
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd_ < 0) return false;
  const std::vector<uint8_t> header = Header(format_, 0);
  failed_ = !platform::PwriteAll(fd_, header.data(), header.size(), &end_);
  return !failed_;
}

bool WaveFileWriter::Append(const void* bytes, std::size_t size) {
  if (fd_ < 0) return false;
  // Once a write failed the file has a gap: nothing more goes after it.
  if (!failed_ && size > 0 && !platform::PwriteAll(fd_, bytes, size, &end_)) failed_ = true;
  dataBytes_ += size;
  return !failed_;
}

bool WaveFileWriter::Close() {
  if (fd_ < 0) return !failed_;
  // A RIFF size field holds 32 bits; a longer file keeps the largest value.
  const auto data = static_cast<uint32_t>(std::min<uint64_t>(dataBytes_, 0xFFFFFFFEu - 80));
  // An odd data chunk takes its pad byte, as the RIFF size counts it.
  const uint8_t pad = 0;
  if (!failed_ && (data & 1) != 0 && !platform::PwriteAll(fd_, &pad, 1, &end_)) failed_ = true;
  const std::vector<uint8_t> header = Header(format_, data);
  int64_t at = 0;
  if (!failed_ && !platform::PwriteAll(fd_, header.data(), header.size(), &at)) failed_ = true;
  if (::close(fd_) != 0) failed_ = true;
  fd_ = -1;
  return !failed_;
}

}  // namespace rx
