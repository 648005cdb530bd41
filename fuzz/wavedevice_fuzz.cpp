// Any bytes as the start of a file the file input device is asked to
// record: a header it accepts must describe a sound format with its data
// inside the bytes read, and write back to a header that reads the same.
// The walk over an open file reads the same bytes to the same layout.
#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/audio/wave_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace rx::audio;
  WaveFileLayout walked;
  bool walkedOk = false;
  if (size > 0) {
    if (std::FILE* f = ::fmemopen(const_cast<uint8_t*>(data), size, "rb")) {
      walkedOk = ReadWaveFileLayout(f, &walked);
      std::fclose(f);
    }
  }
  WaveFileLayout layout;
  if (!ParseWaveFileHeader(data, size, &layout)) return 0;
  if (!walkedOk || walked.dataOffset != layout.dataOffset || walked.dataBytes != layout.dataBytes ||
      walked.format.tag != layout.format.tag || walked.format.channels != layout.format.channels) {
    std::abort();
  }
  if (!WaveFormatProblem(layout.format).empty()) std::abort();
  if (layout.dataOffset > size) std::abort();
  const std::vector<uint8_t> header = WaveFileHeader(layout.format, static_cast<uint32_t>(layout.dataBytes));
  WaveFileLayout again;
  if (!ParseWaveFileHeader(header.data(), header.size(), &again)) std::abort();
  if (again.dataBytes != layout.dataBytes || again.format.channels != layout.format.channels ||
      again.format.bitsPerSample != layout.format.bitsPerSample || again.format.tag != layout.format.tag) {
    std::abort();
  }
  return 0;
}
