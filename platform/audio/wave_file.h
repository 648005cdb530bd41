#pragma once
// The RIFF/WAVE header of the file devices: written field by field, and read
// back from the first bytes of a file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/audio/wave.h"

namespace rx::audio {

// The header before `dataBytes` of sample data: "RIFF", "WAVE", "fmt " (16
// bytes for PCM, 18 with its size word 0 for float, 40 for extensible), for
// float data a "fact" chunk with the frame count, and the "data" chunk head.
// Every WAVE file the program makes starts with it.
std::vector<uint8_t> WaveFileHeader(const WaveFormat& format, uint32_t dataBytes);
// Whether the header of `format` carries the "fact" chunk.
bool NeedsFactChunk(const WaveFormat& format);

struct WaveFileLayout {
  WaveFormat format;
  uint64_t dataOffset = 0;
  uint64_t dataBytes = 0;  // as the file says; readers stop at the file's end too
};
// Reads the format and the place of the data from the first `size` bytes of
// a file; false when they are not a sound WAV header within those bytes.
[[nodiscard]] bool ParseWaveFileHeader(const uint8_t* bytes, std::size_t size, WaveFileLayout* layout);
// The same from an open file, walking the chunks with seeks, so that chunks
// of any size may lie before the data. The file position afterwards is
// unspecified.
[[nodiscard]] bool ReadWaveFileLayout(std::FILE* file, WaveFileLayout* layout);

}  // namespace rx::audio
