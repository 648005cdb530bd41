#pragma once
// How much room a project takes on disk, and copies of a wave project as a
// new hard-disk project. User-interface thread.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/records.h"
#include "engine/project/projects.h"

class CAudioEffect;

namespace rx {

// The bytes an arrangement adds to the wave projects it uses.
inline constexpr int64_t kArrangementDiskBytes = 51200;
inline constexpr int kSavingTextId = 21318;  // "At saving"
inline constexpr const char* kSaveAsTitle = "Set name for Wave file...";
inline constexpr const char* kSaveAsFilter = "ZU-Veru projects (*.hdp)|*.hdp|all files (*.*)|*.*||";
inline constexpr const char* kSaveRangeFilter = "WAV-files (*.wav)|*.wav|All files (*.*)|*.*||";

// The size of a project on disk: for an arrangement the sizes of the open
// wave projects it plays + 51200 (with `subtractUnused` less what a
// compaction of each would free, summed into *unusedBytes); for a wave
// project its sample bytes (doubled for interleaved stereo), 1/128 more for
// the overview of a hard-disk project, 148 per marker, 64 per range entry,
// 9984 for the header and 40 per track of wave headers. A reader-served
// project counts its file; a special one 0. With `effectList` the effect
// modules of an arrangement, its tracks and its objects are visited; the
// list comes back empty: the caller keeps nothing of the visit.
[[nodiscard]] int64_t ProjectDiskSize(const ProjektInfo* project, int subtractUnused, int64_t* unusedBytes,
                                      std::vector<::CAudioEffect*>* effectList = nullptr);

// The request of a hard-disk copy of the wave project `source` at
// `target` with `length` frames: its tracks, rate, bits and type flags.
[[nodiscard]] NewProjectRequest HardDiskCopyRequest(const ProjektInfo* source, const std::string& target,
                                                    int64_t length);
// Copies the project's ".ASC" companion file beside `newPath` (same name,
// ".ASC"). 1 copied, 0 when there was none or it could not be copied.
int CopyAscFile(const ProjektInfo* project, const std::string& newPath);

// A copy of the wave project as a new hard-disk project at `path`: with
// `checkSpace` the target's file system is asked first (another folder,
// cancel or go on); every track copied whole, markers, ranges and the range
// borders copied; with `moveObjects` the arrangement objects follow the
// copy (asking per `ask`). The project itself when `path` names its own
// file (only saved), the copy, or null (refused, cancelled, aborted: an
// aborted copy is closed and its files deleted).
ProjektInfo* SaveProjectAsHD(ProjektInfo* project, const std::string& path, int checkSpace, int ask,
                             int unused, int moveObjects);

// The marked range as a new hard-disk project at `path` (another place
// when the file system is short and the user asks for one), with the
// markers and ranges inside it. Null without a range, when cancelled, or
// when the copy failed or was aborted (its files deleted).
ProjektInfo* SaveRangeAsNewProject(ProjektInfo* project, const std::string& path, int windowOption);

}  // namespace rx
