/*
 * Opens and closes the file around the chunk reader, and forwards chunk building to the wave chunk
 * code with its switch set to true.
 */
#include "engine/services/import_wavemarkers.h"

#include "engine/edit/wave_chunks.h"
#include "engine/storage/mmiofile.h"

namespace rx {

int ReadWaveMarkerChunks(ProjektInfo* project, const std::string& path) {
  if (project == nullptr) return 0;
  MmioHandle h = MyOpen(path, kMmioRead, false);
  if (h == nullptr) return 0;
  const int made = ReadWaveMetadataChunks(project, h);
  MyClose(h);
  // Negative results become 0, so callers get a plain count.
  return made > 0 ? made : 0;
}

std::vector<uint8_t> BuildWaveMarkerChunks(ProjektInfo* project, int64_t filePosition) {
  return BuildWaveMetadataChunks(project, true, filePosition);
}

}  // namespace rx
