/*
 * Recognises sound and media containers by their header bytes and writes empty WAVE files. The
 * AIFF probe also fills the shared import file information, while the QuickTime and ASF probes
 * only return an answer. Those two read through one helper whose short count reveals a truncated
 * file, and their file handle closes on every return.
 */
#include "engine/import/import_probes.h"

#include <sys/types.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "engine/core/records.h"
#include "engine/import/filecheck.h"
#include "engine/storage/aiffformat.h"
#include "platform/audio/wave_file.h"

namespace rx {

bool ProbeAudioReader(const std::string& path) {
  AiffFormat f;
  // A non-empty result is the reason for refusal; returning here leaves the shared information as
  // it was.
  if (!ReadAiffFormat(path, &f).empty()) return false;
  ImportFileInfo& info = GetImportFileInfo();
  info.kind = kFtReader;
  // As the reader presents the values: 16-bit integers or 32-bit floats.
  const bool integers = f.coding != AiffFormat::Coding::kFloat32 && f.coding != AiffFormat::Coding::kFloat64 && f.bits <= 16;
  // A 24-bit integer file therefore reports 32 bits and 4 bytes per value, a 12-bit one 16 bits
  // and 2 bytes.
  info.bits = integers ? 16 : 32;
  info.bytesPerValue = integers ? 2 : 4;
  info.channels = f.channels;
  info.rate = static_cast<int32_t>(std::lround(f.rate));
  const int64_t bytes = f.frames * info.bytesPerValue * f.channels;
  // The length is kept in 32 bits, so it is capped: an hour of stereo float at 96000 Hz is
  // 2764800000 bytes and reports 2147483647.
  info.dataLength = bytes > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(bytes);
  info.sampleFlags = static_cast<int32_t>(kSiAiffSource | (f.channels == 1 ? kSiMono : kSiStereo));
  return true;
}
namespace {

// At most `count` bytes from `offset`; fewer at the end of the file.
size_t ReadAt(std::FILE* f, uint64_t offset, uint8_t* out, size_t count) {
  // Offsets come from sizes stored in the file, and one above INT64_MAX would turn negative in the
  // cast. A failed seek gives 0 bytes, so callers need only compare the count.
  if (offset > static_cast<uint64_t>(INT64_MAX) || fseeko(f, static_cast<off_t>(offset), SEEK_SET) != 0) return 0;
  return std::fread(out, 1, count, f);
}

uint64_t Le64(const uint8_t* p) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

// Owns the stream. A failed open leaves f null, which callers test; copying is deleted because two
// owners would close the same stream twice.
struct File {
  explicit File(const std::string& path) : f(std::fopen(path.c_str(), "rb")) {}
  ~File() {
    if (f != nullptr) std::fclose(f);
  }
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  std::FILE* f;
};

// GUIDs as the ASF container stores them (the first three fields little-endian).
constexpr uint8_t kAsfHeader[16] = {0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                    0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
constexpr uint8_t kAsfStreamProperties[16] = {0x91, 0x07, 0xDC, 0xB7, 0xB7, 0xA9, 0xCF, 0x11,
                                              0x8E, 0xE6, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65};
constexpr uint8_t kAsfAudioMedia[16] = {0x40, 0x9E, 0x69, 0xF8, 0x4D, 0x5B, 0xCF, 0x11,
                                        0xA8, 0xFD, 0x00, 0x80, 0x5F, 0x5C, 0x44, 0x2B};
// The header is a 16-byte GUID, an 8-byte size, a 4-byte object count and 2 more bytes; each
// object starts with just the GUID and size.
constexpr size_t kAsfHeaderSize = 30, kAsfObjectSize = 24;
// A header names its objects by count; a damaged count must not keep the
// walk going over a large file.
constexpr uint32_t kMaxAsfObjects = 1024;

}  // namespace

bool ProbeQuickTime(const std::string& path) {
  File file(path);
  if (file.f == nullptr) return false;
  uint8_t b[12];
  if (ReadAt(file.f, 0, b, sizeof b) != sizeof b) return false;
  // Atom sizes are big-endian and include their own 8 bytes of size and type, so 2 to 7 cannot be
  // real.
  const uint32_t size = (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3];
  // 0: the atom runs to the end; 1: a 64-bit size follows.
  if (size != 0 && size != 1 && size < 8) return false;
  const std::string type(reinterpret_cast<const char*>(b + 4), 4);
  // MP4 files start with the same atom, so the brand decides: "M4A " is turned down here.
  if (type == "ftyp") return std::memcmp(b + 8, "qt  ", 4) == 0;
  return type == "moov" || type == "mdat" || type == "wide" || type == "free" || type == "skip" || type == "pnot";
}

bool HasMp3SurroundData(const std::string& /*path*/) { return false; }

MediaStreamProbe ProbeMediaAudioStream(const std::string& path) {
  File file(path);
  if (file.f == nullptr) return MediaStreamProbe::kUnavailable;
  uint8_t h[kAsfHeaderSize];
  if (ReadAt(file.f, 0, h, sizeof h) != sizeof h || std::memcmp(h, kAsfHeader, 16) != 0)
    return MediaStreamProbe::kUnavailable;
  const uint64_t headerEnd = Le64(h + 16);
  const uint32_t objects = static_cast<uint32_t>(h[24]) | (static_cast<uint32_t>(h[25]) << 8) |
                           (static_cast<uint32_t>(h[26]) << 16) | (static_cast<uint32_t>(h[27]) << 24);
  uint64_t at = kAsfHeaderSize;
  for (uint32_t i = 0; i < objects && i < kMaxAsfObjects; ++i) {
    uint8_t o[kAsfObjectSize + 16];
    // The first test keeps the unsigned subtraction in the second from wrapping.
    if (at > headerEnd || headerEnd - at < kAsfObjectSize) break;
    const size_t got = ReadAt(file.f, at, o, sizeof o);
    if (got < kAsfObjectSize) break;
    const uint64_t size = Le64(o + 16);
    // A size of at least 24 makes the walk advance, and the upper bound keeps it inside the
    // header.
    if (size < kAsfObjectSize || size > headerEnd - at) break;
    if (std::memcmp(o, kAsfStreamProperties, 16) == 0 && size >= sizeof o && got == sizeof o &&
        std::memcmp(o + kAsfObjectSize, kAsfAudioMedia, 16) == 0)
      return MediaStreamProbe::kAudioStream;
    at += size;
  }
  return MediaStreamProbe::kNoAudioStream;
}

bool CreateEmptyWaveFile(const std::string& path, int bits, int channels, int rate) {
  if (bits <= 0 || bits > 32 || channels <= 0 || channels > 0xFFFF || rate <= 0) return false;
  // Rounded up to whole bytes: 12 bits take 2, 24 bits take 3, so 24-bit stereo has a block of 6.
  const int width = (bits + 7) / 8;
  audio::WaveFormat f;
  f.tag = bits == 32 ? audio::kWaveTagFloat : audio::kWaveTagPcm;
  f.channels = static_cast<uint16_t>(channels);
  f.sampleRate = static_cast<uint32_t>(rate);
  f.blockAlign = static_cast<uint16_t>(width * channels);
  f.avgBytesPerSec = static_cast<uint32_t>(f.blockAlign) * f.sampleRate;
  f.bitsPerSample = static_cast<uint16_t>(bits);
  // The header every WAVE file of the program starts with.
  const std::vector<uint8_t> h = audio::WaveFileHeader(f, 0);
  std::FILE* fp = std::fopen(path.c_str(), "wb");
  if (fp == nullptr) return false;
  const bool ok = std::fwrite(h.data(), 1, h.size(), fp) == h.size();
  // Closing flushes the buffered header, so a full disk may show only here. It stands first so
  // that the file is closed even after a failed write.
  return std::fclose(fp) == 0 && ok;
}

}  // namespace rx
