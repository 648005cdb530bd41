#pragma once
// Overview samples: every wave sample keeps a first level at 1/128 of its
// length (one peak magnitude per 128 frames and channel) and that level a
// second one. For disk projects the first level is a headerless peak file.
#include <cstdint>
#include <ctime>
#include <string>

#include "engine/core/records.h"

namespace rx {

class ProgressReporter;

inline constexpr int64_t kOverviewBlock = 128;

// Rebuilds the overview values of `count` sample values from `start` into
// the sample's first level. 0 when nothing was done (no overview, fewer
// than 128 values, or stopped before the first block).
int BuildPeakSample(SampleInfo* sample, int64_t start, int64_t count, int progress,
                    ProgressReporter* outer, int wait);
// The second level from the first (count 0: the whole first level).
int BuildUpperPeakLevel(SampleInfo* sample, int64_t start, int64_t count, int progress);
void BuildUpperPeakLevels(ProjektInfo* project, int64_t start, int64_t count, int progress);
// Both levels of every sample over a frame range; a build stopped through
// IncompleteAnswer leaves the overview marked as not valid.
void BuildAllPeaks(ProjektInfo* project, int64_t start, int64_t count);

// The peak file's time against its data file's: the overview is stale when
// it is older than the data by more than 2^32 x 100 ns (about 429.5 s).
bool IsOverviewTimeStale(const struct timespec& overviewTime, const struct timespec& dataTime);
// TRUE when the overview of the project at `path` (the project path) is up
// to date; otherwise asks (unless quiet) whether to rebuild and schedules
// the rebuild.
int CheckGraphicFile(ProjektInfo* project, void* target, const std::string& path, int quiet);

}  // namespace rx
