#pragma once
// Texts of times and positions and their parsers: the record window's
// remaining and elapsed time, SMPTE and millisecond positions, and the
// time-of-day of a timed start. Any thread; no state.
#include <cstdint>
#include <string>

namespace rx {

// Milliseconds as a time text. Mode 1 "hh:mm:ss"; mode 3 "hh:mm:ss.t"
// (tenths); any other mode "hh:mm:ss.mmm". Negative values show as 0.
std::string FormatMsTime(int64_t ms, int mode);
// A position as "hh:mm:ss:ff" at `fps` frames a second (25 for mode 1).
std::string FormatSmpte(int rate, int64_t position, int mode = 1);

// Parsers: -1 when the text is no time. Durations and positions take fewer
// fields from the right ("5" is 5 seconds, "1:05" one minute five).
// "hh:mm:ss[.fraction]" -> milliseconds.
[[nodiscard]] int64_t ParseMsTime(const std::string& text);
// "hh:mm:ss:ff" at 25 frames a second -> samples at `rate`.
[[nodiscard]] int64_t ParseSmpte(int rate, const std::string& text);
// "hh[:mm[:ss]]" -> seconds of the day (0 .. 86399), -1 outside the day;
// a clock time is read from the left ("7:30" is half past seven).
[[nodiscard]] int64_t ParseTimeOfDay(const std::string& text);

[[nodiscard]] inline int64_t MsToSamplesAtRate(int rate, int64_t ms) { return ms * rate / 1000; }
[[nodiscard]] inline int64_t SamplesToMsAtRate(int rate, int64_t samples) {
  return rate > 0 ? samples * 1000 / rate : 0;
}

}  // namespace rx
