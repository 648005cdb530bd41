#pragma once
// Removing the material of wave projects that no arrangement object plays:
// each track keeps the source spans its objects use plus a margin, the rest
// goes, and the objects' source offsets move so that they keep playing the
// same audio. Also the halving of an arrangement's sample count with its
// sources. User-interface thread.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/records.h"

namespace rx {

inline constexpr int kCmdRemoveUnusedSamples = 33017;
inline constexpr int kNewProjectTextId = 508;
inline constexpr const char* kNewProjectText = "New project";
inline constexpr int kHalveArrangementTextId = 32952;
inline constexpr const char* kHalveArrangementText = "The number of Samples will be cut in half";
// Arrangements that are not open may play from the wave projects too; the
// user decides before their material goes.
inline constexpr const char* kClosedArrangementsQuestion =
    "Arrangements that are not open may use these wave projects.\nTheir objects will play other material "
    "after the unused samples are removed.\nRemove the unused samples anyway?";

// The margin kept before every used start and after every used end
// (frames), as the command's dialog sets it.
int64_t& UnusedSampleMargin();

// The dialogs of the commands; unset: the margin dialog answers OK with the
// margin as it is, the halving is confirmed by a two-button question.
struct CompactionHooks {
  std::function<int(ProjektInfo* project, int64_t* margin)> marginDialog;  // 1 on OK
  std::function<int()> confirmHalving;                                     // 1 to go on
  // The name of a saved project that is not open and still plays from the
  // wave project's files; empty when there is none. Unset: none is known.
  std::function<std::string(const ProjektInfo* wave)> savedUser;
};
// Told when a saved project that is not open still plays from a wave
// project: compacting it would make that project play other material.
[[nodiscard]] std::string StillUsedBySavedProjectText(const std::string& wave, const std::string& user);
CompactionHooks& GetCompactionHooks();

// A kept span of source frames [start, end).
struct UsedSpan {
  int64_t start;
  int64_t end;
};
// The merged kept spans of each track of a wave project (objects of the
// open arrangements, a looped object its whole source); an empty list keeps
// the whole track. A project of two tracks keeps the same spans on both.
// The arrangements' undo snapshots keep their offsets: undone together
// with the wave's range step, they play the material they played before.
std::vector<std::vector<UsedSpan>> CollectUsedSpans(const ProjektInfo* wave, int64_t margin);

// The command: asks for the margin (and about closed arrangements), then
// compacts every open wave project that may be. 1 when it ran, 0 when the
// user ended it.
int RemoveUnusedSamples();
// Compacts one wave project. With its range undo step; an abort or a
// failure puts samples, length and offsets back. 1 done (or nothing to do),
// 0 stopped or refused, -1 refused because a saved project that is not
// open still plays from it (the user was told; nothing changed).
int CompactWaveProject(ProjektInfo* project);
// Writes what the arrangements play of the wave project (the spans a
// compaction keeps) into a new hard-disk project at `path`, with the
// markers, ranges and range borders (the removed gaps taken out), and moves
// the objects that played the project onto the new one, offsets following
// (one undo step "New project" per arrangement). The source stays as it
// was. 1 done; 0 refused (special or decoded project), the new project could
// not be opened, or the copy was aborted or failed (its files deleted,
// nothing moved).
int CompactIntoNewProject(ProjektInfo* project, const std::string& path);
// The frames a compaction would remove (0 when the used material exceeds
// the length).
[[nodiscard]] int64_t UnusedSampleCount(const ProjektInfo* project);
// Command 32952 for an arrangement: after the confirmation every wave
// project it plays has its sample count halved and the objects playing
// from it follow; then the arrangement's length and rate are halved. 1 done.
int HalveArrangementSampleCount(ProjektInfo* arrangement);

}  // namespace rx
