#pragma once
// What the FFT and enhancer dialogs share around their runs: resampled
// copies recognised by their file name, and the clean-up of the wave
// projects a dialog opened while it ran.
//
// Threads: the user-interface thread.
#include <string>

namespace rx {
struct ProjektInfo;
}  // namespace rx

// When the file name of `path` is a resampled copy's ("<source>#<1 to 3
// characters>kHz", the last "#" and "kHz" counting), rewrites it to the
// source's path (same folder and extension) and answers true.
bool StripRateSuffix(std::string* path);

// A dialog run starts: the wave projects open now are kept, and nothing is
// noted as opened by the dialog yet.
void MarkOpenProjectsKept();
// The dialog opened `project` (a resampled copy or its source) for its
// work; only such projects are ever closed by CloseUnmarkedProjects.
void NoteDialogOpenedProject(rx::ProjektInfo* project);
// Keeps `project` (when it is an open wave project) and the source of a
// resampled copy, then closes what the dialog opened and did not keep;
// answers how many it closed. Projects the user opened meanwhile stay.
int CloseUnmarkedProjects(rx::ProjektInfo* project);
