#pragma once
// Texts of times and positions and their parsers: the record window's
// remaining and elapsed time, SMPTE and millisecond positions, and the
// time-of-day of a timed start. Any thread; no state.
#include <cstdint>
#include <string>

namespace rx {

struct ProjektInfo;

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

// The four position formats of the dialogs that show one sample count in
// every unit (samples, milliseconds, time code, bars and beats), on the
// project's rate, frame rate, tempo, signature and ticks. `length`: the
// count is a duration (bars and beats from 0), else a position (from 1).
// Parsers return -1 for a text that is no such value.
//
// A 64-bit number from the digits of the text, other characters skipped; a
// leading "-" makes it negative. 0 without digits.
[[nodiscard]] int64_t ParseNumber64(const std::string& text);
// Milliseconds, rounded, with digit grouping ("1.500").
std::string FormatSamplesAsMs(const ProjektInfo* project, int64_t samples);
// A millisecond text (grouping skipped) as samples at the project's rate, rounded.
[[nodiscard]] int64_t ParseMsToSamples(const ProjektInfo* project, const std::string& text);
// "hh:mm:ss:ff" at the project's frame rate; a negative count with "-".
std::string FormatTimeCode(const ProjektInfo* project, int64_t samples, bool length);
// "h:m:s:f" (fewer fields from the right, a leading "-" allowed) as samples.
[[nodiscard]] int64_t ParseSmpte(const ProjektInfo* project, const std::string& text, bool length);
// "bar:beat:tick" as "%03ld:%02ld:%03ld".
std::string FormatBarsBeats(const ProjektInfo* project, int64_t samples, bool length);
// "bar[:beat[:tick]]" (":" or "." between the fields) as samples.
[[nodiscard]] int64_t ParseBarsBeats(const ProjektInfo* project, const std::string& text, bool length);
// The frames a second of the project's time code (25 unless its unit is a
// time-code unit of another rate).
[[nodiscard]] int ProjektSmpteRate(const ProjektInfo* project);

// A typed time beyond 64 bits of samples stays the largest (or smallest).
[[nodiscard]] inline int64_t MsToSamplesAtRate(int rate, int64_t ms) {
  if (rate <= 0) return 0;
  if (ms > INT64_MAX / rate) return INT64_MAX;
  if (ms < INT64_MIN / rate) return INT64_MIN;
  return ms * rate / 1000;
}
[[nodiscard]] inline int64_t SamplesToMsAtRate(int rate, int64_t samples) {
  if (rate <= 0) return 0;
  // Whole seconds first, so that no count of samples overflows on the way.
  const int64_t seconds = samples / rate;
  if (seconds > INT64_MAX / 1000 - 1) return INT64_MAX;
  if (seconds < INT64_MIN / 1000 + 1) return INT64_MIN;
  return seconds * 1000 + samples % rate * 1000 / rate;
}

// At the project's rate (44.1 kHz when it has none), rounded to the
// nearest; the largest (or smallest) value where 64 bits end.
[[nodiscard]] int64_t MsToSamples(const ProjektInfo* project, int64_t ms);
[[nodiscard]] int64_t SamplesToMs(const ProjektInfo* project, int64_t samples);

}  // namespace rx
