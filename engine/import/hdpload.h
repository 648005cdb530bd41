#pragma once
// Opening wave project files (".HDP" and its sub-types, ".rap") as wave
// projects: the header record of the file gives the request of the new
// project, a hard-disk project finds its sample file beside the project
// file, a RAM project reads its samples from the file's "data" chunk
// (unmasked with the file's "imrk" key when it has one).
#include <cstdint>
#include <string>

#include "engine/core/records.h"
#include "engine/projectfile/project_records.h"

namespace rx {

// The header record of a wave project file; false when the file is no
// readable wave project file. `sizeOk` (optional) tells whether the header
// chunk had its full size (otherwise its sample file name is left empty).
bool ReadWaveProjectHeader(const std::string& path, projectfile::WaveProjectHeader* header,
                           bool* sizeOk = nullptr);

// The sample file of a hard-disk project: the project path with the stored
// sample file's extension (".WAV" when it has none), else the stored name
// as it stands; empty when neither exists.
std::string FindHdSampleFile(const std::string& projectPath,
                             const projectfile::WaveProjectHeader& header);

// Whether the one wave file a hard-disk project plays in place was saved
// again, by another program, in another format, channel count, rate or
// (unless `formatOnly`) length than the project file recorded. False for a
// file that does not read as a sound wave file, and for projects of
// separate channel files.
[[nodiscard]] bool IsHdWaveFileReplaced(const std::string& projectPath,
                                        const projectfile::WaveProjectHeader& header, bool formatOnly);

// Loads a wave project file. A project of that name and folder that is
// already open is the result. Null (with the cause reported) when the file
// cannot be read or its samples cannot be found.
ProjektInfo* LoadWaveProjectFile(const std::string& path, bool report);

// A sample file may have been split into part files since the project was
// written, or the WAV opened in place is the first of a split file: the
// part files on disk say how long the project is.
void RescanProjektPartFiles(ProjektInfo* p);

}  // namespace rx
