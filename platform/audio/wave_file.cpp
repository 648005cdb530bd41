/*
 * Turns a WaveFormat into RIFF/WAVE header bytes and reads such headers back from memory or from
 * an open file. The file reader walks the chunks with seeks, gathers the format chunk and the head
 * of the data chunk into a small buffer, and hands that to the memory parser, so the format checks
 * exist in one place. Numbers are put together byte by byte, low byte first, which makes the
 * result independent of the host's byte order. No state is kept between calls.
 */
#include "platform/audio/wave_file.h"

#include <sys/types.h>

#include <cstring>

namespace rx::audio {
namespace {

// Low byte first: 0x1234 is stored as 34 12. Higher bits of x are dropped.
void Put16(std::vector<uint8_t>& v, uint32_t x) {
  v.push_back(static_cast<uint8_t>(x));
  v.push_back(static_cast<uint8_t>(x >> 8));
}
void Put32(std::vector<uint8_t>& v, uint32_t x) {
  Put16(v, x & 0xFFFF);
  Put16(v, x >> 16);
}
void PutId(std::vector<uint8_t>& v, const char* id) { v.insert(v.end(), id, id + 4); }

// The unsigned 32-bit result matters to Get32, which shifts the upper half left by 16 without
// running into a sign bit.
uint32_t Get16(const uint8_t* p) { return p[0] | (p[1] << 8); }
uint32_t Get32(const uint8_t* p) { return Get16(p) | (Get16(p + 2) << 16); }

// The GUID of an extensible format: the plain tag, then the fixed tail.
constexpr uint8_t kGuidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                   0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

}  // namespace

bool NeedsFactChunk(const WaveFormat& f) {
  return f.tag == kWaveTagFloat || (f.tag == kWaveTagExtensible && f.subFormat == kWaveTagFloat);
}

std::vector<uint8_t> WaveFileHeader(const WaveFormat& f, uint32_t dataBytes) {
  // The 40 bytes are the 16 common ones, a 2-byte size word and 22 bytes of extension.
  const uint32_t fmtBytes = f.tag == kWaveTagExtensible ? 40 : f.tag == kWaveTagFloat ? 18 : 16;
  const uint32_t factBytes = NeedsFactChunk(f) ? 12 : 0;
  std::vector<uint8_t> v;
  v.reserve(12 + 8 + fmtBytes + factBytes + 8);
  PutId(v, "RIFF");
  // The RIFF size counts everything after itself, including the pad byte that follows odd data.
  // PCM with 1000 data bytes gives 4 + 8 + 16 + 0 + 8 + 1000 = 1036; with 1001 it gives 1038. The
  // pad byte itself is not part of this header.
  Put32(v, 4 + 8 + fmtBytes + factBytes + 8 + dataBytes + (dataBytes & 1));
  PutId(v, "WAVE");
  PutId(v, "fmt ");
  Put32(v, fmtBytes);
  Put16(v, f.tag);
  Put16(v, f.channels);
  Put32(v, f.sampleRate);
  Put32(v, f.avgBytesPerSec);
  Put16(v, f.blockAlign);
  Put16(v, f.bitsPerSample);
  // The size of what follows in this chunk: 0 for float, 22 for extensible.
  if (fmtBytes >= 18) Put16(v, fmtBytes - 18);
  if (fmtBytes == 40) {
    Put16(v, f.validBits);
    Put32(v, f.channelMask);
    // These two bytes and the 14 of the tail make up the 16-byte GUID.
    Put16(v, f.subFormat);
    v.insert(v.end(), kGuidTail, kGuidTail + sizeof kGuidTail);
  }
  if (factBytes != 0) {
    // Data that is not plain PCM names its frame count.
    PutId(v, "fact");
    Put32(v, 4);
    // 8000 bytes of stereo float (blockAlign 8) are 1000 frames. A zero blockAlign yields 0
    // instead of a division by zero.
    Put32(v, f.blockAlign != 0 ? dataBytes / f.blockAlign : 0);
  }
  PutId(v, "data");
  Put32(v, dataBytes);
  return v;
}

// Use the layout only after true: the format may already be filled in when the walk ends without a
// data chunk.
bool ParseWaveFileHeader(const uint8_t* bytes, std::size_t size, WaveFileLayout* layout) {
  if (bytes == nullptr || layout == nullptr || size < 12) return false;
  if (std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0) return false;
  bool haveFormat = false;
  uint64_t at = 12;
  while (at + 8 <= size) {
    const uint8_t* chunk = bytes + at;
    const uint64_t length = Get32(chunk + 4);
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      // The format chunk must lie wholly within the bytes, whereas for the data chunk its 8-byte
      // head is enough.
      if (length < 16 || at + 8 + length > size) return false;
      const uint8_t* p = chunk + 8;
      WaveFormat f;
      f.tag = static_cast<uint16_t>(Get16(p));
      f.channels = static_cast<uint16_t>(Get16(p + 2));
      f.sampleRate = Get32(p + 4);
      f.avgBytesPerSec = Get32(p + 8);
      f.blockAlign = static_cast<uint16_t>(Get16(p + 12));
      f.bitsPerSample = static_cast<uint16_t>(Get16(p + 14));
      if (f.tag == kWaveTagExtensible) {
        if (length < 40 || std::memcmp(p + 26, kGuidTail, sizeof kGuidTail) != 0) return false;
        f.validBits = static_cast<uint16_t>(Get16(p + 18));
        f.channelMask = Get32(p + 20);
        f.subFormat = static_cast<uint16_t>(Get16(p + 24));
      }
      if (!WaveFormatProblem(f).empty()) return false;
      layout->format = f;
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      // The format has to come before the data; a file in the other order is refused.
      if (!haveFormat) return false;
      layout->dataOffset = at + 8;
      layout->dataBytes = length;
      return true;
    }
    // Chunks start at even offsets: one at 12 with length 5 is followed by the next at 12 + 8 + 5
    // + 1 = 26. The 64-bit position cannot wrap on a huge length.
    at += 8 + length + (length & 1);
  }
  return false;
}

bool ReadWaveFileLayout(std::FILE* file, WaveFileLayout* layout) {
  if (file == nullptr || layout == nullptr) return false;
  uint8_t form[12];
  if (::fseeko(file, 0, SEEK_SET) != 0 || std::fread(form, 1, 12, file) != 12) return false;
  // The chunks that matter are gathered into a compact header that the
  // parser above reads; the others are skipped without reading them.
  std::vector<uint8_t> compact(form, form + 12);
  uint64_t at = 12;
  for (;;) {
    uint8_t chunk[8];
    // This is also how the loop ends without a data chunk: past the end of the file the read comes
    // up short.
    if (::fseeko(file, static_cast<off_t>(at), SEEK_SET) != 0 || std::fread(chunk, 1, 8, file) != 8) return false;
    const uint64_t length = Get32(chunk + 4);
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      // Far longer than any format: no sound header (and no huge buffer).
      if (length > (1u << 20)) return false;
      const std::size_t from = compact.size();
      compact.insert(compact.end(), chunk, chunk + 8);
      // The resize makes room for the pad byte as a zero; only the length itself is read from the
      // file.
      compact.resize(from + 8 + length + (length & 1));
      if (std::fread(compact.data() + from + 8, 1, length, file) != length) return false;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      compact.insert(compact.end(), chunk, chunk + 8);
      if (!ParseWaveFileHeader(compact.data(), compact.size(), layout)) return false;
      // The parser's offset refers to the compact buffer. With a 16-byte format chunk and then a
      // 100-byte foreign chunk it says 44, while the samples really start at 12 + 24 + 108 + 8 =
      // 152.
      layout->dataOffset = at + 8;
      return true;
    }
    at += 8 + length + (length & 1);
  }
}

}  // namespace rx::audio
