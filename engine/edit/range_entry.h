#pragma once
// The values the numeric range editor and the marker list input take from
// their fields, apart from the dialogs: the range's start, length and end
// applied to a project within its length, and the automatic marker names.
// User-interface thread.
#include <cstdint>
#include <string>

#include "engine/core/records.h"

namespace rx {

// The editor's members: start, end and length in frames.
struct RangeFields {
  int64_t start = 0;
  int64_t end = 0;
  int64_t length = 0;
};
[[nodiscard]] RangeFields RangeFieldsOf(const ProjektInfo* project);
// A typed start: within 0 .. the project length; a start past the end
// pulls the end up to it (an empty range there).
void ApplyRangeStart(ProjektInfo* project, RangeFields* fields, int64_t start);
// A typed end: within the start .. the project length.
void ApplyRangeEnd(ProjektInfo* project, RangeFields* fields, int64_t end);
// A typed length: never below 0 (a negative one would put the end before
// the start), the end within the project length.
void ApplyRangeLength(ProjektInfo* project, RangeFields* fields, int64_t length);

// Milliseconds of the steady clock at the last range change the numeric
// editor took (its OK); read by the commands that ask how fresh the range is.
uint32_t& LastRangeChangeTime();

// The marker list input's automatic name: the prefix and "%02d" of the
// number, or "%d" without a prefix.
[[nodiscard]] std::string MarkerListAutoName(const std::string& prefix, long number);
// A committed position of the marker list input: not below 0; beyond the
// end an arrangement grows to it + 1 s, a wave project keeps its length and
// the position stops at its end (false: "Number larger than project").
[[nodiscard]] bool MarkerListPosition(ProjektInfo* project, int64_t* position);
inline constexpr const char kNumberLargerThanProject[] = "Number larger than project";

}  // namespace rx
