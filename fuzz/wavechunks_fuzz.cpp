// Any bytes as a WAVE file whose metadata chunks are merged into a wave
// project ("cue ", LIST "adtl" and "INFO", "smpl", "tuno", "chrp"), then
// compared with the chunks a write would make, written back into the same
// file behind its data and read once more, so that what a damaged file left
// in the project goes through the writers too (also chunk by chunk into an
// open file).
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/edit/wave_chunk_writer.h"
#include "engine/edit/wave_chunks.h"
#include "engine/project/projects.h"
#include "engine/services/import_wavemarkers.h"
#include "engine/services/periph_wavemarkers.h"
#include "engine/storage/mmiofile.h"
#include "fuzz/support/engine_session.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace rx;
  fuzz::EngineSession& session = fuzz::EngineSession::Get();
  const std::string path = fuzz::InputFolder() + "in.wav";
  if (!fuzz::WriteInputFile(path, fuzz::AsText(data, size))) return 0;
  NewProjectRequest request;
  request.kind = kProjektWave;
  request.length = 10000;
  request.flags = kSiRam;
  request.channels = 1;
  request.name = "chunks";
  request.folder = fuzz::InputFolder();
  ProjektInfo* project = CreateProjekt(&request);
  if (project != nullptr) {
    (void)ReadWaveMarkerChunks(project, path);
    (void)BuildWaveMetadataChunks(project, true, 0);
    if (MmioHandle out = MyOpen(fuzz::InputFolder() + "out.bin", kMmioCreate | kMmioReadWrite, false)) {
      (void)WriteWaveMarkerChunks(project, out, nullptr, true);
      MyClose(out);
    }
    // Whether the file holds those chunks already (a save asks it before
    // it writes them), then the write itself.
    (void)WaveFileHoldsMarkersOf(project, path);
    (void)WriteWaveMarkerChunksToFile(project, path, -1);
    (void)ReadWaveMarkerChunks(project, path);
  }
  session.Reset();
  return 0;
}
