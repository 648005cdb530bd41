#pragma once
// Checks of a project that engine code runs before it reuses one, and that
// the user-interface layer answers: whether the project may be changed
// (the document's check, which tells the user why not and may make a
// read-only project writable), whether a path may be used, and the
// resolution of a wave project's source file. User-interface thread.
#include <string>

namespace rx {

struct ProjektInfo;

// ---- may the project be changed ----------------------------------------------------------
// The shell installs the document's CheckProjektWritable at start.
using ProjektWritableCheck = int (*)(ProjektInfo* project, int showMessage, int refuseVirtual);
void SetProjektWritableCheck(ProjektWritableCheck check);
// The installed check's answer; without one (window-less runs) a project
// passes unless it carries a read-only mark (0x10 or 0x20). Null: 0.
[[nodiscard]] int AskProjektWritable(ProjektInfo* project, int showMessage, int refuseVirtual);

// ---- paths ------------------------------------------------------------------------------
// Whether a path may be used: mode 0 for a stored path about to be shown
// as a folder choice's default (an absolute path whose folder exists), 1
// for a path about to be written to (an absolute path without ".." parts
// whose nearest existing folder may be written). An empty path fails.
[[nodiscard]] bool IsPathAllowed(const std::string& path, int mode);
// Empties a stored path that failed the check.
void ClearPath(std::string& path);

// ---- the source of a wave project --------------------------------------------------------
// Bits per sample of the project's first track as its file stores them
// (24 for a 24-bit file read into float), the memory width otherwise;
// `isFloat` (may be null) says whether the values are floating point. 0
// for no project or no track.
[[nodiscard]] int GetProjectBitsPerSample(const ProjektInfo* project, bool* isFloat);
// The same as the user is told it: 24 for a file the 24-bit reader reads
// into float samples, the integers of a work copy that holds 32-bit
// integer PCM as float. For captions, tooltips and information texts.
[[nodiscard]] int GetStoredBitsPerSample(const ProjektInfo* project, bool* isFloat);

}  // namespace rx
