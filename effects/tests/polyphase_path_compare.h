#pragma once
// What the converter's tests hold its vector paths to: the reference path
// (products summed in double, rounded once) is fixed bit for bit; a vector
// path sums the same products in its own order and must stay within
// kVectorPathTolerance of it, measured as the largest difference over the
// peak magnitude of the reference output.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "effects/resample/polyphase_dot.h"

inline constexpr double kVectorPathTolerance = 1e-6;

// Forces a path for a scope, back to the processor's choice after it.
class ForcedPolyphasePath {
 public:
  explicit ForcedPolyphasePath(PolyphaseDotPath path) : ok_(ForcePolyphaseDotPath(path)) {}
  ~ForcedPolyphasePath() { UnforcePolyphaseDotPath(); }
  ForcedPolyphasePath(const ForcedPolyphasePath&) = delete;
  ForcedPolyphasePath& operator=(const ForcedPolyphasePath&) = delete;
  [[nodiscard]] bool ok() const { return ok_; }

 private:
  bool ok_;
};

// max |got - reference| / max |reference|; infinite when the lengths
// differ, a value is not finite, or the reference is silent while got is not.
inline double DifferenceOverPeak(const std::vector<float>& got, const std::vector<float>& reference) {
  if (got.size() != reference.size()) return std::numeric_limits<double>::infinity();
  double peak = 0.0, worst = 0.0;
  for (size_t i = 0; i < got.size(); ++i) {
    if (!std::isfinite(got[i])) return std::numeric_limits<double>::infinity();
    peak = std::max(peak, std::fabs(static_cast<double>(reference[i])));
    worst = std::max(worst, std::fabs(static_cast<double>(got[i]) - reference[i]));
  }
  if (peak == 0.0) return worst == 0.0 ? 0.0 : std::numeric_limits<double>::infinity();
  return worst / peak;
}
