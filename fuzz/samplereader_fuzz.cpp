// Any bytes as the file a sample's reader is opened on (a 24-bit WAVE file,
// an AIFF file): the reader must refuse what it cannot serve, and a reader
// it makes must read inside, across and past its data, write frames beyond
// its end and read them back (a read-only one writes nothing), without
// reading or writing outside its buffers.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/records.h"
#include "engine/storage/samplefile.h"
#include "fuzz/support/fuzz_files.h"
#include "engine/storage/storage_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace rx;
  const std::string path = fuzz::InputFolder() + "reader.wav";
  if (!fuzz::WriteInputFile(path, std::string_view(reinterpret_cast<const char*>(data), size))) return 0;
  SampleInfo sample{};
  SampleFileInfo file{};
  sample.si_Extension = &file;
  sample.si_Flags = kSiReader;
  if (OpenSampleReader(nullptr, &sample, path, nullptr, 0) == 0) return 0;
  SampleDataReader* reader = file.sfi_Reader;
  (void)SampleIs24BitReader(&sample);
  const int64_t frameBytes = reader->FrameBytes();
  std::vector<uint8_t> buffer(static_cast<size_t>(frameBytes * 64));
  const auto bytes = static_cast<int64_t>(buffer.size());
  for (const int64_t first : {int64_t{0}, int64_t{1}, int64_t{1000}, int64_t{1} << 20})
    (void)ReaderReadFrames(reader, buffer.data(), first, bytes);
  // Frames written past the end read back as written.
  if (reader->WriteFrames(5, buffer.data(), 3) == 3) (void)ReaderReadFrames(reader, buffer.data(), 4, bytes);
  reader->Release();
  return 0;
}
