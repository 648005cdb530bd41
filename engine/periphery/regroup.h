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

// The renaming blocks. A new path without a folder keeps the project's
// folder. UI thread; they rename files on the disk.
//
// 1 when every file of the wave project (tracks, overviews, header, ".ASC")
// may take the new name; 0 names the first file in the way in out old / out
// new. With overwrite an existing target is deleted, and 0 means it could
// not be.
int CheckProjektRenameTargets(const ProjektInfo* project, const std::string& newPath, bool overwrite,
                              std::string* outOld, std::string* outNew);
// The same for one track's data and overview file as track `index`.
int CheckTrackRenameTarget(const ProjektInfo* project, SampleInfo* track, int index, const std::string& newPath,
                           bool overwrite, std::string* outOld, std::string* outNew);
// Renames every track, overview and header file of the wave project and
// takes the new folder and name. 0 when a rename failed: then every file is
// under its old name and the project keeps its name. No questions.
int RenameProjektFiles(ProjektInfo* wave, const std::string& newPath);
// One track's data file (or with `overview` its overview file) renamed by
// the track-file rule for track `index` of a project named `newName` in the
// project's folder, or from a full path for a track of `trackCount`. 1 when
// renamed or when there is no file to rename; 0 when refused (the track
// keeps its open file under the old name).
int RenameTrackFile(ProjektInfo* project, SampleInfo* track, int index, const std::string& newName, bool overview);
int RenameTrackFileToPath(SampleInfo* track, int index, const std::string& newPath, bool overview, int trackCount);
// Move the first (or last) track of `from` to the end of `to`, its files
// renamed after `to` (the first as track `index` of `trackCount`, the last
// as the next track of `to`). 1 done, 0 when no track or a rename failed
// (nothing moved).
int MoveFirstTrackTo(ProjektInfo* from, ProjektInfo* to, int index, int trackCount);
int MoveLastTrackTo(ProjektInfo* from, ProjektInfo* to);
// After a track moved into the project `made`: every object of every open
// arrangement that plays from the track names `made` as its project; each
// changed arrangement counts a change and drops its old undo snapshots,
// which still name the old project. The number of changed arrangements.
int RepointObjectsToSplit(const SampleInfo* movedTrack, ProjektInfo* made);
// A wave project an arrangement uses, named after it ("Show_FX_001" under
// "Show.VIP"), follows the arrangement's new path (only checked without
// `rename`). 1 renamed, checked free or not concerned; 0 refused.
int RenameDependentWave(ProjektInfo* wave, const ProjektInfo* arrangement, const std::string& newPath, bool rename);
// All dependent waves of the arrangement at once: without `rename` only the
// check (1 when free). A failure part way leaves every file where it was.
int RenameArrangementWaves(ProjektInfo* arrangement, const std::string& newPath, bool rename, bool overwrite);
// The arrangement's dependent files: its ".mcp" companion and its dependent
// waves, with the conflict question. 1 done, 0 refused or failed (nothing
// renamed). The ".VIP" file itself is RenameProjekt's.
int RenameArrangementFiles(ProjektInfo* arrangement, const std::string& newPath);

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
