#pragma once
// The offline declick pass of the automatic cleaning: the material run
// through the declick chain's processing at a fixed amount, and the
// residual (unprocessed minus declicked, 16-bit scale) handed to the click
// count. UI thread; takes one of the library's instances for each block.
#include <cstdint>
#include <functional>

#include "effects/restoration/auto_cleaning.h"

namespace rx {
struct ProjektInfo;
struct SampleInfo;
}  // namespace rx
class CAudioEffect;

// The temporary wave project "Analyze" that the measurement renders each
// block of the material into: made quietly in the temporary-files folder
// with the sample's rate, format and channels and room for one block; when
// the disk has no room for it, it is closed again at once. Closed with its
// files when the holder goes.
class AnalyzeProject {
 public:
  AnalyzeProject(rx::ProjektInfo* source, rx::SampleInfo* sample);
  ~AnalyzeProject();
  AnalyzeProject(const AnalyzeProject&) = delete;
  AnalyzeProject& operator=(const AnalyzeProject&) = delete;
  // Null when it could not be made.
  rx::ProjektInfo* Project() const { return project_; }

 private:
  rx::ProjektInfo* project_ = nullptr;
};

// Each block of `sample` (of the wave project `source`) rendered through
// `chain` into `analyze` and subtracted from the unprocessed material
// (16-bit scale). `channels` 1 or 2. A block fails when the render was
// stopped (the processing flag cleared); the caller sets the flag before
// the first block.
ResidualBlockSource MakeRenderedResidualSource(rx::ProjektInfo* source, rx::SampleInfo* sample, int channels,
                                               rx::ProjektInfo* analyze, CAudioEffect* chain);

// `frames` reads interleaved frames of `channels` (1 or 2) channels,
// 16-bit scaled; it is asked for nothing past `length`.
ResidualBlockSource MakeDeclickResidualSource(std::function<bool(int64_t frame, int32_t frames, float* out)> frames,
                                              int channels, int64_t length, float amount = 0.3f);
