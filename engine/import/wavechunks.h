#pragma once
// Chunk walking of WAVE files with 64-bit positions, including the RF64
// form ("ds64" chunk) for files of 4 GiB and more, the header finishing of
// files written with a reserve, and the tests that route a file to the
// large WAV import.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/storage/mmiofile.h"
#include "engine/storage/waveformat.h"

namespace rx {

inline constexpr int kDs64BodySize = 28;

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

// The whole chunk `id` (header, body and pad byte) wherever it stands in a
// WAVE file; empty when there is none, when the file does not hold it whole
// or when its body is larger than `limit` bytes.
std::vector<uint8_t> ReadWaveChunkBytes(MmioHandle handle, uint32_t id, int64_t limit);

// Reads the format header from the "fmt " chunk (before or behind the data).
bool ReadWaveFormatInfo(MmioHandle handle, WaveFormatInfo* out);

// For writers that may pass 4 GiB: "RIFF" 0 "WAVE" then a 28-byte "JUNK"
// chunk that FinishRf64Header turns into "ds64" when the file ends large.
bool StartWaveHeaderWithReserve(MmioHandle handle);
bool FinishRf64Header(MmioHandle handle, int64_t sampleCount, int64_t dataSize);

}  // namespace rx
