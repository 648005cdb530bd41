/*
 * Builds WAVE files in memory, byte by byte and low byte first, and moves byte vectors to and from
 * disk. The writers stack up: 16-bit values make 32-bit ones, and these with a four-letter id make
 * a chunk. BuildWav puts the chunks together from a WavSpec and fills in the outer size last, when
 * the length is known.
 */
#pragma once
// Tiny generated WAVE and raw files for the import and export tests.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace rx::importtest {

// The slash is added even for an empty name, so TempPath("") gives the folder itself, as the
// import target needs it.
inline std::string TempPath(const std::string& name) {
  const char* t = std::getenv("TMPDIR");
  return std::string(t != nullptr ? t : "/tmp") + "/" + name;
}

// The casts drop whatever lies above 16 bits; 0xFFFE is written as FE FF.
inline void Put16(std::vector<uint8_t>& v, uint32_t x) {
  v.push_back(static_cast<uint8_t>(x));
  v.push_back(static_cast<uint8_t>(x >> 8));
}
inline void Put32(std::vector<uint8_t>& v, uint32_t x) {
  Put16(v, x & 0xFFFF);
  Put16(v, x >> 16);
}
// Takes exactly four characters, so a short id needs its blank, as in "fmt ".
inline void PutId(std::vector<uint8_t>& v, const char* id) {
  for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(id[i]));
}
// The size field leaves out the pad byte: a 3-byte body records 3 but takes up 4 + 4 + 3 + 1 = 12
// bytes.
inline void PutChunk(std::vector<uint8_t>& v, const char* id, const std::vector<uint8_t>& body) {
  PutId(v, id);
  Put32(v, static_cast<uint32_t>(body.size()));
  v.insert(v.end(), body.begin(), body.end());
  if (body.size() & 1) v.push_back(0);
}

struct WavSpec {
  int tag = 1;
  int channels = 1;
  int rate = 44100;
  int bits = 16;
  int blockAlign = -1;   // -1: channels x bits / 8
  bool rf64 = false;
  bool extensiblePcm = false;
  std::vector<uint8_t> data;
  // Inserted as they stand, so they must be complete chunks with header and padding, as PutChunk
  // makes them.
  std::vector<uint8_t> before;  // chunks between "fmt " and "data"
  std::vector<uint8_t> after;   // chunks behind "data"
};

inline std::vector<uint8_t> BuildWav(const WavSpec& s) {
  std::vector<uint8_t> fmt;
  // Integer division: 2 channels x 24 bits / 8 = 6, but 18 bits in mono give 2.
  const int align = s.blockAlign >= 0 ? s.blockAlign : s.channels * s.bits / 8;
  Put16(fmt, s.extensiblePcm ? 0xFFFE : static_cast<uint32_t>(s.tag));
  Put16(fmt, static_cast<uint32_t>(s.channels));
  Put32(fmt, static_cast<uint32_t>(s.rate));
  Put32(fmt, static_cast<uint32_t>(s.rate * align));
  Put16(fmt, static_cast<uint32_t>(align));
  Put16(fmt, static_cast<uint32_t>(s.bits));
  if (s.extensiblePcm) {
    // Length of the extension that follows: 2 bytes of valid bits + 4 of channel mask + 16 of GUID
    // = 22.
    Put16(fmt, 22);
    Put16(fmt, static_cast<uint32_t>(s.bits));
    Put32(fmt, 0);
    const uint8_t guid[16] = {1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
    fmt.insert(fmt.end(), guid, guid + 16);
  }
  std::vector<uint8_t> v;
  PutId(v, s.rf64 ? "RF64" : "RIFF");
  Put32(v, 0);
  PutId(v, "WAVE");
  if (s.rf64) {
    // 64-bit fields, written as low and high half. The data size belongs here because the 32-bit
    // size fields of an RF64 file hold 0xFFFFFFFF.
    std::vector<uint8_t> ds;
    Put32(ds, 0); Put32(ds, 0);
    Put32(ds, static_cast<uint32_t>(s.data.size())); Put32(ds, 0);
    Put32(ds, 0); Put32(ds, 0);
    Put32(ds, 0);
    PutChunk(v, "ds64", ds);
  }
  PutChunk(v, "fmt ", fmt);
  v.insert(v.end(), s.before.begin(), s.before.end());
  PutId(v, "data");
  Put32(v, s.rf64 ? 0xFFFFFFFFu : static_cast<uint32_t>(s.data.size()));
  v.insert(v.end(), s.data.begin(), s.data.end());
  if (s.data.size() & 1) v.push_back(0);
  v.insert(v.end(), s.after.begin(), s.after.end());
  // The id and the size field itself, 8 bytes, do not count.
  const uint32_t riff = s.rf64 ? 0xFFFFFFFFu : static_cast<uint32_t>(v.size() - 8);
  std::memcpy(&v[4], &riff, 4);
  return v;
}

// Truncates, so a shorter file leaves no tail of an earlier one with the same name.
inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A 16-bit PCM wave of the interleaved `values` (no chunk but "fmt " and
// "data", so its samples start at byte 44).
inline void WriteWav16(const std::string& path, const std::vector<int16_t>& values, int channels = 1,
                       int rate = 44100) {
  WavSpec s;
  s.channels = channels;
  s.rate = rate;
  s.data.reserve(values.size() * 2);
  for (int16_t x : values) Put16(s.data, static_cast<uint16_t>(x));
  WriteBytes(path, BuildWav(s));
}

// A file that cannot be opened gives an empty vector, so check the size before indexing.
inline std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

}  // namespace rx::importtest
