#pragma once
// "Save project as" of a hard-disk wave project: its sample file and its
// header under a new name. User-interface thread (it writes the project's
// dirty pages and copies whole files).
#include "engine/core/records.h"

namespace rx {

// Writes the project under `newPath` (its ".HDP" header; the sample file of
// each track goes beside it under the new name with its own extension).
// Everything is written into temporary files first and checked against the
// free disk space before; only when all of it is on the disk do the files
// take their names and the project its new folder, name and files. The same
// path as the project's own header: only the header is saved. Null (with a
// message) on failure, the project and its old files unchanged; else the
// project. The four options are kept for the callers' sake (all 1).
ProjektInfo* SaveHDProjektAs(ProjektInfo* project, const char* newPath, int, int, int, int);

}  // namespace rx
