#pragma once
// Edit decision lists of open arrangements: the export of an arrangement and
// the import that builds a new arrangement from a list and opens its source
// files (audio files only; a list never opens another list).
#include <string>

#include "engine/core/records.h"
#include "engine/periphery/edl.h"

namespace rx::periphery {

// The list of an arrangement; false with the reason's message in `error`
// when an object cannot be expressed (RAM or multi-channel sources).
bool BuildEdlDocument(const ProjektInfo* arrangement, EdlDocument* doc, std::string* error);
// 1 when the list was written whole, 0 otherwise (message shown).
int WriteEdl(const ProjektInfo* arrangement, const std::string& path);
// Asks for the target with the save dialog; 1 written, 0 otherwise.
int ExportEdlCommand(ProjektInfo* project);

// Builds a new arrangement from the list at `path`; null when the list is
// not usable (the reason is shown) or no arrangement could be made.
ProjektInfo* ReadEdl(const std::string& path);
// Without a path the open dialog asks; 1 imported, 0 cancelled or failed.
int ImportEdlCommand(const char* path);

}  // namespace rx::periphery
