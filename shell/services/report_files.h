#pragma once
// Report files named after a project (the TOC report, the marker list):
// "<project name>.rtf" or ".txt" in the project's folder, or in the
// settings folder when the project's folder cannot be written.
// User-interface thread.
#include <cstdio>
#include <string>

namespace rx {

struct ProjektInfo;

// The open file ("wb") and its path in `path`; null when no file could be
// made (path then names the last place tried).
std::FILE* CreateProjektTextFile(const ProjektInfo* project, std::string* path, bool rich);

// Writes `text` to that file whole. A file that cannot be made, written or
// closed is named to the user ("The file ... could not be written.") and
// gives false, so no caller goes on to show a report that is not there.
[[nodiscard]] bool WriteProjektTextFile(const ProjektInfo* project, const std::string& text, bool rich,
                                        std::string* path);

}  // namespace rx
