// Any bytes as an arrangement file whose audio files the project deletion
// lists: the stored size and every "file" chunk. Each path it lists must be
// absolute and free of "." and ".." parts, and no path is listed twice.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/projectfile/arrangement_audio_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace rx::projectfile;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  (void)ReadArrangementStoredSize(bytes);
  // Every other path "exists", so both the stored and the beside paths are taken.
  const auto sizeOf = [](const std::string& path) -> int64_t { return path.size() % 2 == 0 ? 1000 : 0; };
  std::vector<ArrangementAudioFile> files;
  (void)ListArrangementAudioFiles(bytes, "/project/folder/song.vip", sizeOf, &files);
  std::set<std::string> seen;
  for (const ArrangementAudioFile& f : files) {
    if (TrustedStoredPath(f.path) != f.path || !seen.insert(f.path).second) std::abort();
  }
  return 0;
}
