/*
 * Answers the probes with fixed results that leave the path unread, and writes a 44-byte WAVE
 * header with no samples behind it.
 */
#include "io/services/import_probes.h"

#include <cstdio>
#include <cstring>

namespace rx {

bool ProbeAudioReader(const std::string& /*path*/) { return false; }
bool ProbeQuickTime(const std::string& /*path*/) { return false; }
bool HasMp3SurroundData(const std::string& /*path*/) { return false; }
MediaStreamProbe ProbeMediaAudioStream(const std::string& /*path*/) {
  return MediaStreamProbe::kUnavailable;
}

bool CreateEmptyWaveFile(const std::string& path, int bits, int channels, int rate) {
  if (bits <= 0 || bits > 32 || channels <= 0 || channels > 0xFFFF || rate <= 0) return false;
  // Rounded up to whole bytes: 12 bits take 2 bytes, 24 bits take 3.
  const int width = (bits + 7) / 8;
  const uint32_t align = static_cast<uint32_t>(width * channels);
  uint8_t h[44] = {};
  auto put16 = [&](int at, uint32_t v) {
    h[at] = static_cast<uint8_t>(v);
    h[at + 1] = static_cast<uint8_t>(v >> 8);
  };
  auto put32 = [&](int at, uint32_t v) {
    put16(at, v & 0xFFFF);
    put16(at + 2, v >> 16);
  };
  std::memcpy(h, "RIFF", 4);
  // The RIFF size leaves out its own 8 bytes, so an empty file gives 44 - 8 = 36. The data size at
  // offset 40 stays zero from the initialiser.
  put32(4, 36);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  put32(16, 16);
  put16(20, bits == 32 ? 3 : 1);
  put16(22, static_cast<uint32_t>(channels));
  put32(24, static_cast<uint32_t>(rate));
  put32(28, align * static_cast<uint32_t>(rate));
  put16(32, align);
  put16(34, static_cast<uint32_t>(bits));
  std::memcpy(h + 36, "data", 4);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(h, 1, sizeof h, f) == sizeof h;
  // The close comes first in the expression, so the file is closed after a short write too, and a
  // failure to flush buffered bytes also gives false.
  return std::fclose(f) == 0 && ok;
}

}  // namespace rx
