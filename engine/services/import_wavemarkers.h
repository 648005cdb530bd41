#pragma once
// The marker chunks of WAVE files: "cue " points with their "labl" names in
// a "LIST" "adtl" chunk, read into and written from a project's markers.
#include <string>
#include <vector>
#include <cstdint>

#include "engine/core/records.h"

namespace rx {

// Adds the cue points of the file as markers; the number added (0 when the
// file has none or cannot be read).
int ReadWaveMarkerChunks(ProjektInfo* project, const std::string& path);
// The marker chunks of the project's markers as they go behind the data
// chunk (empty when it has none).
std::vector<uint8_t> BuildWaveMarkerChunks(const ProjektInfo* project);

}  // namespace rx
