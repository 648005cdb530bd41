#pragma once
// The format of a WAVE file's "fmt " chunk, the one test that decides
// whether its data can be read (applied by the import, the large-wave
// import, the in-place opening of sample files and the damage check of
// projects alike), and the chunk walk all of them use to find "fmt " and
// "data", so that a file is either taken or refused the same way on every
// path.
#include <cstdint>
#include <string>

#include "engine/storage/mmiofile.h"

namespace rx {

constexpr uint32_t MakeFourCC(const char (&s)[5]) {
  return static_cast<uint32_t>(static_cast<uint8_t>(s[0])) |
         static_cast<uint32_t>(static_cast<uint8_t>(s[1])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(s[2])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(s[3])) << 24;
}

inline constexpr uint16_t kWaveTagPcm = 1;
inline constexpr uint16_t kWaveTagFloat = 3;
inline constexpr uint16_t kWaveTagMpeg = 80;
inline constexpr uint16_t kWaveTagExtensible = 0xFFFE;
inline constexpr int kMaxWaveChannels = 99;
inline constexpr uint32_t kMaxWaveRate = 1000000;

// The format header of a "fmt " chunk (16 bytes, or 40 in the extensible
// form).
struct WaveFormatInfo {
  uint16_t formatTag = 0;
  uint16_t channels = 0;
  uint32_t sampleRate = 0;
  uint32_t bytesPerSecond = 0;
  uint16_t blockAlign = 0;
  uint16_t bitsPerSample = 0;   // the container width in the extensible form
  bool extensible = false;
  bool subFormatPcm = false;    // extensible with the PCM subformat GUID
  bool subFormatFloat = false;  // extensible with the IEEE float subformat GUID
  uint16_t validBits = 0;       // extensible: bits that carry the signal (0: all)
  uint8_t subFormat[16] = {};

  // The coding of the data: the tag, or for the extensible form the tag
  // that its subformat GUID carries (0 for a GUID of another family).
  uint16_t Coding() const;
  bool IsPcm() const { return Coding() == kWaveTagPcm; }
  bool IsFloat() const { return Coding() == kWaveTagFloat; }
};

// Decodes the first `size` bytes of a "fmt " chunk body; false below 16.
// The extensible part is read only when the chunk is at least 40 bytes.
bool ParseWaveFormat(const uint8_t* body, int64_t size, WaveFormatInfo* out);

// Empty when data in this format can be read: PCM or IEEE float, 1 to 99
// channels, 1 to 1,000,000 Hz, 1 to 32 bits, a block align of channels x
// bytes per value and valid bits no wider than their container. Otherwise
// the message to show, which names the format or the impossible value.
std::string WaveFormatProblem(const WaveFormatInfo& format);
// The same test for writers: empty when sound, else what is wrong ("a
// sample rate of 0 Hz"), for a message of their own.
std::string WaveFormatFault(const WaveFormatInfo& format);
// The name of a coding for messages ("mu-law", "IMA ADPCM", ...).
std::string WaveCodingName(const WaveFormatInfo& format);

// The chunk walk of every WAVE reader: from the form's first chunk to the
// end of the file. The RIFF size is not the bound (writers that stopped
// early leave it too small), and "fmt " may stand before or behind "data".
// An RF64 data chunk takes its size from the "ds64" chunk. TRUE when `id`
// is found: *bodyPos is its body and *outSize (optional) its size.
bool LocateWaveChunk(MmioHandle handle, uint32_t id, int64_t* outSize, bool stopAtData,
                     int64_t* bodyPos);
// The "fmt " chunk of the file, read and decoded; false when there is none
// or it is shorter than 16 bytes. *bodyPos (optional) gets its position.
bool ReadWaveFormatChunk(MmioHandle handle, WaveFormatInfo* out, int64_t* bodyPos,
                         int64_t* chunkSize);

}  // namespace rx
