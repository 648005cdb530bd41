#pragma once
// Import of large and RF64 wave files and of wave files with up to 99
// channels: every channel becomes a wave project of its own (a stereo file
// one interleaved project), written with 64-bit positions. Also the keeping
// of the chunks that follow a wave file's data chunk.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/records.h"
#include "engine/storage/mmiofile.h"

namespace rx {

struct LargeWaveImportOptions {
  // The target file (folder and name; the name gets the channel number and
  // ".wav"). Empty: the file dialog asks, starting in the source's folder.
  std::string target;
  // Without an arrangement: show each project (or wrap it in an arrangement)
  // as the open command does. False leaves that to the caller.
  bool present = true;
};

struct LargeWaveImportResult {
  int status = 0;                       // 1 imported, 0 failed, -1 cancelled
  std::string error;                    // why it failed (also shown)
  std::vector<ProjektInfo*> projects;   // one per output, in channel order
};

// User-interface thread. With an arrangement the projects are placed on
// consecutive tracks from the first track of its range, at its ri_Left, and
// grouped; only the first import into an arrangement asks for the target.
// Without one each project is shown as a wave project (wave project mode)
// or wrapped in an arrangement of its own. An output name that exists is
// asked about (Overwrite / Cancel). Esc may cancel the copy: the projects
// made so far are then finished but neither placed nor shown.
LargeWaveImportResult ImportLargeWaveFile(ProjektInfo* arrangement, const std::string& path,
                                          const LargeWaveImportOptions& options);

inline constexpr int64_t kCustomChunkLimit = 1048576;
// Reads the bytes behind the data chunk up to the end of the RIFF form into
// the sample's extension (fewer than 1 MiB only). TRUE when the file could
// be walked. Without a handle the sample's own file is read.
int ImportCustomWaveChunks(SampleInfo* sample, MmioHandle handle);
void CopyCustomWaveChunks(ProjektInfo* from, ProjektInfo* to);

}  // namespace rx
