#pragma once
// A new wave project on disk shaped like another: the same tracks (one
// stereo track, or as many mono tracks as the model has) and rate, for the
// edits that copy or process a project's sound into a project of its own.
// Interface thread.
#include <cstdint>
#include <string>

namespace rx {

struct ProjektInfo;

struct ShapedWaveRequest {
  int64_t frames = 0;
  int bits = 16;
  std::string folder;  // ends in '/', or empty
  std::string name;
  // NewProjectRequest request flags (0x8: no window).
  uint32_t requestFlags = 0;
};

// Made through the new-project command, not shown; the command's result
// word is cleared. Null when the model has no track or the project could
// not be made.
[[nodiscard]] ProjektInfo* MakeShapedWave(const ProjektInfo* model, const ShapedWaveRequest& request);

}  // namespace rx
