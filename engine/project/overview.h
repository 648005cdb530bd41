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
struct VPointer;

inline constexpr int64_t kOverviewBlock = 128;

// Rebuilds the overview values of `count` sample values from `start` into
// the sample's first level, every block the span touches measured whole.
// 0 when nothing was done (no overview, no values, or stopped before the
// first block).
int BuildPeakSample(SampleInfo* sample, int64_t start, int64_t count, int progress,
                    ProgressReporter* outer, int wait);
// Builds the first level of a sample from its values as they are written,
// in order from the first value on, with the peaks BuildPeakSample gives:
// an import builds it from the bytes in hand instead of reading them again.
class FirstLevelBuilder {
 public:
  // Nothing is built for a sample without overview or values.
  explicit FirstLevelBuilder(SampleInfo* sample);
  // For a sample that grows while it is built (a recording appending to
  // it): the values start at `start`, the values of the block that holds
  // `start` are read back first, and the first level grows with the peaks.
  FirstLevelBuilder(SampleInfo* sample, int64_t start);
  ~FirstLevelBuilder();
  FirstLevelBuilder(const FirstLevelBuilder&) = delete;
  FirstLevelBuilder& operator=(const FirstLevelBuilder&) = delete;

  // The next `bytes` bytes of the sample's values, in memory form.
  void Add(const uint8_t* values, int64_t bytes);
  // Writes the peaks of a last, partial block and writes the level's pages
  // back; true when every value of the sample went through Add (from
  // `start` on for a growing sample).
  bool Finish();
  // Peaks of the first level made so far (a growing sample).
  [[nodiscard]] int64_t PeaksDone() const { return nextPeak_; }

 private:
  void Emit(float peak);
  void FlushGrown();

  SampleInfo* sample_;
  VPointer* out_ = nullptr;
  int channels_ = 1;
  bool monoFloat_ = false;
  int64_t added_ = 0;    // values so far
  int64_t inBlock_ = 0;  // values of the block being measured
  float hi_[2] = {0.0f, 0.0f};
  float lo_[2] = {0.0f, 0.0f};
  bool grow_ = false;
  int64_t start_ = 0;       // first value of a growing sample's Add
  int64_t nextPeak_ = 0;    // where the next peak of a growing sample goes
  float pending_[64] = {};  // peaks waiting to be written (growing sample)
  int pendingCount_ = 0;
  bool lost_ = false;  // peaks a growing level had no room for
};

// The second level from the first (count 0: the whole first level).
int BuildUpperPeakLevel(SampleInfo* sample, int64_t start, int64_t count, int progress);
void BuildUpperPeakLevels(ProjektInfo* project, int64_t start, int64_t count, int progress);
// Both levels of every sample over a frame range; a build stopped through
// IncompleteAnswer leaves the overview marked as not valid.
// `firstLevelBuilt`: a sample whose first level is already built (see
// FirstLevelBuilder); only its second level is built here.
void BuildAllPeaks(ProjektInfo* project, int64_t start, int64_t count,
                   const SampleInfo* firstLevelBuilt = nullptr);

// The peak file's time against its data file's: the overview is stale when
// it is older than the data by more than 2^32 x 100 ns (about 429.5 s).
bool IsOverviewTimeStale(const struct timespec& overviewTime, const struct timespec& dataTime);
// TRUE when the overview of the project at `path` (the project path) is up
// to date; otherwise asks (unless quiet) whether to rebuild and schedules
// the rebuild.
int CheckGraphicFile(ProjektInfo* project, void* target, const std::string& path, int quiet);

}  // namespace rx
