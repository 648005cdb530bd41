#pragma once
// Burning projects with the outside CD burning program: project backups,
// data and MP3 CDs of a project, and the plain start of the program. A
// running burning program that answers the sync question gets the files as
// sync messages; otherwise the program is started with the exchange file.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/records.h"
#include "engine/periphery/burner.h"

namespace rx::periphery {

// Adds the files of a wave project in the order the burning program gets
// them: per track the data file, its split parts and its overview file,
// then the project header. Cached data is written first.
void AddWaveProjektFilesToBurnList(ProjektInfo* wave, BurnList* list);

// The export of a project for a CD (the CD functions install it): writes
// the project to `target` in `format` and returns the written files; false
// on failure or cancel. With takeLoadedFiles, decoded MP3 and Ogg Vorbis
// sources are burned as they are instead of being calculated anew.
using CdExporter = std::function<bool(ProjektInfo* project, const std::string& target, int format,
                                      bool takeLoadedFiles, std::vector<std::string>* written)>;
void SetCdExporter(CdExporter exporter);
// Exports the project for a CD through the installed export. False, with a
// message, when none is installed; false when it failed or was cancelled.
// UI thread.
bool ExportProjektForCd(ProjektInfo* project, const std::string& target, int format, bool takeLoadedFiles,
                        std::vector<std::string>* written);

enum class BurnResult {
  kStarted,       // the program was started
  kSentToRunning, // a running program took the files
  kNotAvailable,  // no burning program is configured ("not offered")
  kNotFound,      // the configured program could not be started
  kCancelled,     // the user or a failed export stopped it
};

// project and exportTarget: a data/MP3 CD of the project; project alone: a
// backup of the project; neither: the plain start.
BurnResult BurnWithCdProgram(ProjektInfo* project, const char* label, int format, const char* exportTarget);

}  // namespace rx::periphery
