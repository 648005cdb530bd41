/*
 * Scales one pass's progress to the whole operation and formats it with an estimated remaining
 * time.
 */
#include "shell/frame/status_line.h"

#include <algorithm>
#include <cstdio>

#include "platform/ui/dlg/resources.h"
#include "engine/core/time_texts.h"

namespace rx {

double ProgressFraction(double fraction, int passes, int pass) {
  // Pass 2 of 4 at 0.5 gives 0.125 + 0.25 = 0.375; a pass outside 1..passes leaves the fraction
  // unscaled.
  if (passes > 1 && pass >= 1 && pass <= passes) fraction = fraction / passes + static_cast<double>(pass - 1) / passes;
  return std::clamp(fraction, 0.0, 1.0);
}

std::string ProgressLine(const std::string& caption, double fraction, uint32_t elapsedMs) {
  std::string remaining;
  if (fraction > 0.01 && elapsedMs > 1000) {
    // A fraction of 0.25 after 10000 ms gives 40000 - 10000 + 1000 = 31000 ms left.
    const double left = elapsedMs / fraction - elapsedMs + 1000.0;
    std::string label;
    if (!ui::dlg::LoadStringResource(1087, &label)) label = "Remaining Time";
    remaining = "   " + label + ": " + FormatMsTime(static_cast<int64_t>(left), 1);
  }
  char line[256];
  std::snprintf(line, sizeof line, "%s  %d%% %s", caption.c_str(), static_cast<int>(fraction * 100.0),
                remaining.c_str());
  return line;
}

}  // namespace rx
