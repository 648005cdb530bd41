#pragma once
// The metadata chunks of WAVE files as the importers and exporters take and
// give them: markers and ranges as "cue " points with their texts, the
// marked range as a sample loop, the INFO texts, "tuno" and "chrp"
// (engine/edit/wave_chunks.h). UI thread.
#include <string>
#include <vector>
#include <cstdint>

#include "engine/core/records.h"

namespace rx {

// Merges the metadata chunks of the WAVE file at `path` into the project;
// the number of cue points that became markers (0 when the file has none,
// is no RIFF "WAVE" form or cannot be opened).
int ReadWaveMarkerChunks(ProjektInfo* project, const std::string& path);
// All metadata chunks of the project as they go behind the data chunk at
// `filePosition` (empty without a project). The project's entries take the
// cue ids written.
std::vector<uint8_t> BuildWaveMarkerChunks(ProjektInfo* project, int64_t filePosition);

}  // namespace rx
