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
// "Connect"). Answered "Convert to Stereo", the two mono projects are
// merged into a new stereo project instead (see JoinSpan) and both stay
// open; 1 when it was made.
int JoinProjekts(ProjektInfo* dropped, ProjektInfo* target, bool ask = true);

// The spans that "Convert to Stereo" merges: in each project from the start
// of its marked range (0 when empty), as long as the longer non-empty range,
// or the whole of the longer project when neither has a range.
struct JoinSpan {
  int64_t targetStart = 0, droppedStart = 0, length = 0;
};
JoinSpan ComputeJoinSpan(const ProjektInfo* target, const ProjektInfo* dropped);

// Mixes the second of two mono tracks into the first and drops the second
// (a wave project with one track remains). 1 done, 0 refused or failed.
int MergeToMono(ProjektInfo* project);
// Gives a one-track wave project a second track with a copy of the first.
// 1 done, 0 refused or failed (the project keeps its one track).
int MonoToStereo(ProjektInfo* project);
// The commands: refused for a project an arrangement uses; the destructive
// undo step is taken first. 1 done, 0 not.
int MergeToMonoCommand(ProjektInfo* project);
int MonoToStereoCommand(ProjektInfo* project);

}  // namespace rx::periphery
