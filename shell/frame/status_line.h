#pragma once
// The progress display of the status line: the fraction of all passes of
// an operation and the line shown beside the bar, "caption  NN% " with the
// estimated remaining time once more than 1 % is done and a second passed.
// Any thread; no state.
#include <cstdint>
#include <string>

namespace rx {

// The fraction of an operation of `passes` passes, `pass` the current one
// (1-based), limited to 0..1.
[[nodiscard]] double ProgressFraction(double fraction, int passes, int pass);
// "%s  %d%% %s": the caption, the percentage cut to a whole number and
// "   Remaining Time: hh:mm:ss" (text 1087) when it can be estimated; at
// most 255 characters.
[[nodiscard]] std::string ProgressLine(const std::string& caption, double fraction, uint32_t elapsedMs);

}  // namespace rx
