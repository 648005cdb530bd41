// Any bytes as an audio file that File > Open hands the codec reader: the
// file check's question, then the read in blocks. The format must be one a
// wave project holds (one or two channels of 16 bits at a positive rate),
// and every block whole frames of it, no longer than the buffer.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/runtime.h"
#include "io/codec/codec_reader.h"
#include "fuzz/support/fuzz_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace rx;
  RuntimeFlags.fetch_or(kRuntimeQuiet);
  static const std::string path = rx::fuzz::InputFolder() + "input.m4a";
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  const int readable = CanReadThroughDirectShow(path);
  if (readable < -1 || readable > 1) std::abort();
  DsAudioReader reader;
  if (reader.Open(path) != 0) return 0;
  DsAudioFormat f;
  reader.GetFormat(&f);
  if (f.channels < 1 || f.channels > 2 || f.bitsPerSample != 16 || f.samplesPerSecond <= 0 ||
      f.blockAlign != f.channels * 2 || f.duration < 0) {
    std::abort();
  }
  std::vector<uint8_t> block(1000);
  if (reader.CreateSample(static_cast<int>(block.size()), block.data(), f) != 0) std::abort();
  for (int i = 0; i < 256 && reader.ReadBlock() == 0; ++i) {
    const int n = reader.BlockBytes();
    if (n <= 0 || n > static_cast<int>(block.size()) || n % f.blockAlign != 0) std::abort();
  }
  return 0;
}
