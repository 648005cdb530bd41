#pragma once
// Wave projects in the binary format that preceded the RIFF project files:
// "WOLB", then "VELH" (hard-disk project; the samples are in the ".wav"
// beside it) or "VELR" (RAM project; the samples follow), the seven-word
// format record, then the range table, the marker table and the settings
// block of the old arrangements.
#include <cstdint>

#include "engine/projectfile/project_file.h"
#include "engine/storage/mmiofile.h"

namespace rx {

// The byte length of the header (two tags and the format record).
inline constexpr int64_t kOldWaveHeaderBytes = 36;

// Reads the tables from the handle's position to the end of the file into
// the ranges, markers (list 0) and project info of `doc`. False when a
// table is cut short or its counts are impossible.
bool ReadOldWaveTables(MmioHandle handle, projectfile::ProjectFileDocument* doc);

}  // namespace rx
