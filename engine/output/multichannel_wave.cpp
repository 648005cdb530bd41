#include "engine/output/multichannel_wave.h"

#include <algorithm>

#include "platform/audio/wave.h"
#include "platform/audio/wave_file.h"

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
  failed_ = false;
  file_ = std::fopen(path.c_str(), "w+b");
  if (file_ == nullptr) return false;
  const std::vector<uint8_t> header = Header(format_, 0);
  failed_ = std::fwrite(header.data(), 1, header.size(), file_) != header.size();
  return !failed_;
}

bool WaveFileWriter::Append(const void* bytes, std::size_t size) {
  if (file_ == nullptr) return false;
  if (size > 0 && std::fwrite(bytes, 1, size, file_) != size) failed_ = true;
  dataBytes_ += size;
  return !failed_;
}

bool WaveFileWriter::Close() {
  if (file_ == nullptr) return !failed_;
  // A RIFF size field holds 32 bits; a longer file keeps the largest value.
  const auto data = static_cast<uint32_t>(std::min<uint64_t>(dataBytes_, 0xFFFFFFFEu - 80));
  // An odd data chunk takes its pad byte, as the RIFF size counts it.
  if ((data & 1) != 0 && std::fputc(0, file_) == EOF) failed_ = true;
  const std::vector<uint8_t> header = Header(format_, data);
  if (std::fseek(file_, 0, SEEK_SET) != 0 || std::fwrite(header.data(), 1, header.size(), file_) != header.size()) {
    failed_ = true;
  }
  if (std::fclose(file_) != 0) failed_ = true;
  file_ = nullptr;
  return !failed_;
}

}  // namespace rx
