#include "effects/restoration/simulation_analysis.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/core/failure.h"
#include "engine/core/records.h"
#include "engine/playback/track_meters.h"

namespace {

constexpr int32_t kDefaultAnalysisSeconds = 20;
constexpr int64_t kFramesMax = std::numeric_limits<int64_t>::max();

bool AskToAdaptTheRange() {
  char text[256];
  std::snprintf(text, sizeof text,
                "Your alleged range for analysis size has an value out of the range of %d to %d seconds!\n"
                "Do you wish to adapt your range?",
                kAnalysisMinSeconds, kAnalysisMaxSeconds);
  return rx::ShowMessageText(text, rx::mb::kYesNo | rx::mb::kIconQuestion) == rx::mb::kIdYes;
}

}  // namespace

int64_t GetAnalysisLength(const rx::ProjektInfo* project) {
  if (project == nullptr) return 0;
  const rx::RangeInfo& range = project->pi_RangeInfo;
  int64_t length = 0;
  // A damaged range whose ends lie more than 64 bits apart is as long as
  // any range can be.
  if (__builtin_sub_overflow(range.ri_Right, range.ri_Left, &length)) length = range.ri_Right > 0 ? kFramesMax : 0;
  const int64_t rate = rx::GetProjectSampleRate(project);
  if (length <= 0) return rate > 0 ? rate * kDefaultAnalysisSeconds : 0;
  if (rate <= 0) return length;
  const int64_t seconds = length / rate;
  if (seconds >= kAnalysisMinSeconds && seconds <= kAnalysisMaxSeconds) return length;
  if (!AskToAdaptTheRange()) return length;
  return std::clamp<int64_t>(seconds, kAnalysisMinSeconds, kAnalysisMaxSeconds) * rate;
}

int64_t AnalysisSourcePosition(int64_t start, int64_t objectStart, double tempoFactor, int64_t sourceOffset) {
  if (start < objectStart || !std::isfinite(tempoFactor) || tempoFactor <= 0.0 || sourceOffset < 0) return -1;
  int64_t into = 0;
  if (__builtin_sub_overflow(start, objectStart, &into)) return -1;
  const double scaled = static_cast<double>(into) * tempoFactor;
  // 2^63 itself is no int64: the comparison is with the largest double
  // below it.
  if (!(scaled < 9223372036854775808.0)) return -1;
  int64_t position = 0;
  if (__builtin_add_overflow(static_cast<int64_t>(scaled), sourceOffset, &position)) return -1;
  return position;
}

int64_t CutToSource(int64_t position, int64_t length, int64_t sourceEnd) {
  if (length <= 0 || position >= sourceEnd) return 0;
  return std::min(length, sourceEnd - position);
}

bool AcceptSimulationFilter(float* filter, int32_t count, int32_t n) {
  if (filter == nullptr || count <= 0) return false;
  const int64_t checked = std::min<int64_t>(int64_t{n} + 2, count);
  // A NaN fails both comparisons and so is refused as well.
  const bool usable =
      std::all_of(filter, filter + checked, [](float g) { return g >= 1e-6f && g <= 10000.0f; });
  if (!usable) std::fill(filter, filter + count, 1.0f);
  return usable;
}
