#pragma once
// Chunk walking of WAVE files with 64-bit positions, including the RF64
// form ("ds64" chunk) for files of 4 GiB and more, the header finishing of
// files written with a reserve, and the tests that route a file to the
// large WAV import.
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

inline constexpr int kDs64BodySize = 28;
inline constexpr int kMaxWaveChannels = 99;

// The format header of a "fmt " chunk (16 bytes, or 40 in the extensible
// form), with the subformat's first four bytes.
struct WaveFormatInfo {
  uint16_t formatTag = 0;
  uint16_t channels = 0;
  uint32_t sampleRate = 0;
  uint32_t bytesPerSecond = 0;
  uint16_t blockAlign = 0;
  uint16_t bitsPerSample = 0;
  bool extensible = false;
  bool subFormatPcm = false;  // extensible with the PCM subformat GUID
};

// The current position, -1 for a null handle.
int64_t GetFilePosition64(MmioHandle handle);
int64_t SetFilePosition64(MmioHandle handle, int64_t position);
bool WriteChunkHeader(MmioHandle handle, uint32_t id, uint32_t size);

// Walks the chunks of the form; TRUE when `id` is found: the handle stands
// at its body and *outSize (optional) holds its size (the ds64 data size for
// an RF64 data chunk).
bool FindWaveChunk(MmioHandle handle, uint32_t id, int64_t* outSize, bool stopAtData);

bool IsRf64File(const std::string& path);
bool IsMultichannelWaveFile(const std::string& path);

// Reads the format header from the "fmt " chunk before the data chunk.
bool ReadWaveFormatInfo(MmioHandle handle, WaveFormatInfo* out);

// For writers that may pass 4 GiB: "RIFF" 0 "WAVE" then a 28-byte "JUNK"
// chunk that FinishRf64Header turns into "ds64" when the file ends large.
bool StartWaveHeaderWithReserve(MmioHandle handle);
bool FinishRf64Header(MmioHandle handle, int64_t sampleCount, int64_t dataSize);

}  // namespace rx
