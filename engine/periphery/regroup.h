#pragma once
// Renaming open projects with their files, splitting a two-track wave
// project into two one-track projects and joining two projects into one.
// The file work goes through rename.h, so a refused or failed rename leaves
// every file where it was.
#include <string>

#include "engine/core/records.h"

namespace rx::periphery {

// 1 renamed, 0 refused (a target exists and the user cancelled, or it could
// not be replaced) or failed. Wave projects rename their files; an
// arrangement renames its ".VIP" and ".mcp" files and the wave projects
// named after it ("Show_FX_001" under "Show.VIP" follows to "Night.VIP").
int RenameProjekt(ProjektInfo* project, const std::string& newPath);

// The command: asks for the new name with the save dialog; 1 unless it
// failed.
int RenameProjektCommand(ProjektInfo* project);

void ShowTrackCountLockedMessage();

// Splits a two-track wave project: the project keeps the first track and is
// renamed to its base name + "1"; a new project named base + "2" (the next
// free number) takes the second. The new project, or null when refused.
ProjektInfo* SplitStereoProjekt(ProjektInfo* wave);

// Joins the dropped project's tracks behind the target's ("Connect"): the
// shorter is lengthened first, the dropped project is closed. 1 joined, 0
// refused (with its message). `ask` false skips the question (as answered
// "Connect").
int JoinProjekts(ProjektInfo* dropped, ProjektInfo* target, bool ask = true);

}  // namespace rx::periphery
