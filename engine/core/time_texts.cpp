/*
 * Converts sample positions and times to the texts a user reads and types, and back: milliseconds,
 * time code with frames, bars with beats and ticks, and the time of day. RateOf and MeterOf
 * replace a missing project or unset values by defaults, so the divisions further down never meet
 * a zero. Parsers that check their text return -1 when they refuse it, while ParseNumber64 just
 * skips what is not a digit. RoundToInt64 and RoundedScale hold results that are too large at the
 * ends of the 64-bit range.
 */
#include "engine/core/time_texts.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/core/records.h"
#include "engine/project/view_snap.h"
#include "engine/storage/storage_diskspace.h"

namespace rx {
namespace {

// For the functions that are given a bare rate; those given a project ask ProjektSmpteRate.
constexpr int kSmpteFps = 25;

// Splits "a:b:c[.f]" into its colon fields (digits only) and the fraction
// digits; false for anything else.
bool SplitFields(const std::string& text, std::vector<int64_t>* fields, std::string* fraction) {
  // Both outputs start empty, but after a false return they may hold the part read so far.
  fields->clear();
  fraction->clear();
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  size_t end = text.size();
  while (end > i && text[end - 1] == ' ') --end;
  if (i == end) return false;
  int64_t value = 0;
  bool digits = false, inFraction = false;
  for (; i < end; ++i) {
    const char c = text[i];
    if (std::isdigit(static_cast<unsigned char>(c))) {
      if (inFraction) {
        fraction->push_back(c);
      } else {
        // Tested before the multiplication, so a field ends at 1000000009 at most and the sums of
        // hours, minutes and seconds stay far inside 64 bits.
        if (value > 100000000) return false;
        value = value * 10 + (c - '0');
        digits = true;
      }
    } else if (c == ':' && !inFraction) {
      // A colon needs a digit before it: ":5" and "1::2" are refused.
      if (!digits) return false;
      fields->push_back(value);
      value = 0;
      digits = false;
    } else if (c == '.' && !inFraction) {
      inFraction = true;
    } else {
      return false;
    }
  }
  // The last field needs a digit too, so "1:" and ".5" fail, while "1." passes with an empty
  // fraction.
  if (!digits) return false;
  fields->push_back(value);
  return fields->size() <= 4;
}

// "[-]h:m:s:f" at `fps` frames a second as samples at `rate`; fewer fields
// count from the right (the frames only once all four are given).
int64_t ParseSmpteAt(int rate, int fps, const std::string& text) {
  if (rate <= 0) rate = 44100;
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  const bool negative = i < text.size() && text[i] == '-';
  std::vector<int64_t> f;
  std::string fraction;
  if (!SplitFields(negative ? text.substr(i + 1) : text, &f, &fraction) || !fraction.empty()) return -1;
  int64_t frames = 0;
  // Only a fourth field is frames, and it must be below the frame rate: at 25 the highest is 24.
  // Taking it off leaves hours, minutes and seconds for the loop.
  if (f.size() == 4) {
    frames = f.back();
    f.pop_back();
    if (frames >= fps) return -1;
  }
  int64_t seconds = 0;
  // "1:02:03" runs through 1, 62 and 3723 seconds. Minutes and seconds have no upper limit here,
  // so "90:00" is 5400 seconds.
  for (int64_t v : f) seconds = seconds * 60 + v;
  // A rate from a damaged project could carry the product past 64 bits.
  if (seconds > (INT64_MAX - rate) / rate) return negative ? INT64_MIN + 1 : INT64_MAX;
  // The test above leaves room for one more second, so adding the frames cannot overflow.
  // Multiplying first keeps precision: 12 frames at 25 and 44100 are 21168 samples.
  const int64_t samples = seconds * rate + frames * rate / fps;
  return negative ? -samples : samples;
}

// A rounded sample count from a double, held inside 64 bits: a typed
// number beyond them (or a tempo of a damaged project) must stay a far
// position, never wrap to a negative one.
int64_t RoundToInt64(double v) {
  // Slightly below 2^63, so llround never gets a value it cannot return.
  constexpr double kLimit = 9.2e18;
  // Only NaN differs from itself.
  if (!(v == v)) return 0;
  if (v >= kLimit) return INT64_MAX;
  // One above the minimum, so that the result can still be negated.
  if (v <= -kLimit) return INT64_MIN + 1;
  return static_cast<int64_t>(std::llround(v));
}

int RateOf(const ProjektInfo* p) { return p != nullptr && p->pi_Rate > 0 ? p->pi_Rate : 44100; }

// The beat (the signature's note value) in samples and its ticks, on the
// project's tempo (120 below 1 BPM), signature (4/4 when unset) and ticks
// per quarter (384 when unset).
struct Meter {
  double beatSamples;
  double ticksPerBeat;
  int64_t beatsPerBar;
};
Meter MeterOf(const ProjektInfo* p) {
  const double tempo = p != nullptr && p->pi_Tempo >= 1.0 ? p->pi_Tempo : 120.0;
  const int den = p != nullptr && p->pi_TimeSigDen > 0 ? p->pi_TimeSigDen : 4;
  const int num = p != nullptr && p->pi_TimeSigNum > 0 ? p->pi_TimeSigNum : 4;
  const int tpq = p != nullptr && p->pi_TicksPerQuarter > 0 ? p->pi_TicksPerQuarter : 384;
  // 60 / tempo is the length of a quarter in seconds, and 4 / den scales it to the beat. At 120
  // BPM, 44100 and 6/8 a beat has 11025 samples and, with 384 ticks per quarter, 192 ticks.
  return {60.0 / tempo * RateOf(p) * 4.0 / den, tpq * 4.0 / den, num};
}

}  // namespace

// Skips every character that is not a digit, so "1,234" and "1.234" both give 1234, but "12.5"
// gives 125. A minus counts only in front, after spaces at most. Text without digits gives 0.
int64_t ParseNumber64(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  const bool negative = i < text.size() && text[i] == '-';
  uint64_t v = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') continue;
    if (v > (UINT64_MAX - 9) / 10) {  // more digits than 64 bits hold: the largest
      v = UINT64_MAX;
      break;
    }
    v = v * 10 + static_cast<uint64_t>(c - '0');
  }
  // Held to the signed range before the casts, so the negation cannot overflow either.
  if (v > static_cast<uint64_t>(INT64_MAX)) v = static_cast<uint64_t>(INT64_MAX);
  return negative ? -static_cast<int64_t>(v) : static_cast<int64_t>(v);
}

std::string FormatSamplesAsMs(const ProjektInfo* project, int64_t samples) {
  return FormatGroupedNumber64(RoundToInt64(static_cast<double>(samples) * 1000.0 / RateOf(project)));
}

int64_t ParseMsToSamples(const ProjektInfo* project, const std::string& text) {
  // ParseNumber64 gives 0 for text without digits, which would pass for a real position, so such
  // text is refused first.
  bool digits = false;
  for (char c : text) digits = digits || (c >= '0' && c <= '9');
  if (!digits) return -1;
  return RoundToInt64(static_cast<double>(ParseNumber64(text)) * RateOf(project) / 1000.0);
}

int ProjektSmpteRate(const ProjektInfo* project) {
  const int unit = project != nullptr ? project->pi_TimeUnit : 0;
  // Units 12 to 16 carry their own frame rate. Others, and a null project, get the default.
  return unit >= 12 && unit <= 16 ? GetUnitsPerSecond(unit) : kDefaultSmpteRate;
}

std::string FormatTimeCode(const ProjektInfo* project, int64_t samples, bool) {
  const int rate = RateOf(project), fps = ProjektSmpteRate(project);
  const bool negative = samples < 0;
  // Negated as unsigned, because the positive value of INT64_MIN does not fit in int64_t.
  const uint64_t v = negative ? 0 - static_cast<uint64_t>(samples) : static_cast<uint64_t>(samples);
  const uint64_t seconds = v / static_cast<uint64_t>(rate);
  // The remainder is below one second and the division rounds down, so the frame number stays
  // below fps.
  const long frames = static_cast<long>(v % static_cast<uint64_t>(rate) * static_cast<uint64_t>(fps) / static_cast<uint64_t>(rate));
  char text[64];
  std::snprintf(text, sizeof text, "%s%02ld:%02ld:%02ld:%02ld", negative ? "-" : "", static_cast<long>(seconds / 3600),
                static_cast<long>(seconds / 60 % 60), static_cast<long>(seconds % 60), frames);
  return text;
}

int64_t ParseSmpte(const ProjektInfo* project, const std::string& text, bool) {
  const int64_t v = ParseSmpteAt(RateOf(project), ProjektSmpteRate(project), text);
  return v;
}

// Positions count bars and beats from 1, lengths from 0. With 22050 samples to the beat in 4/4,
// 110250 samples are 5 beats: "002:02:000" as a position, "001:01:000" as a length.
std::string FormatBarsBeats(const ProjektInfo* project, int64_t samples, bool length) {
  const Meter m = MeterOf(project);
  if (samples < 0) samples = 0;
  const double beats = static_cast<double>(samples) / m.beatSamples;
  // The bar number is shown one up from the count: held below the largest.
  const int64_t whole = std::min<int64_t>(RoundToInt64(std::floor(beats)), INT64_MAX - 1);
  const double part = whole == INT64_MAX - 1 ? 0.0 : beats - std::floor(beats);
  // The part is below 1 and is cut, not rounded, so a tick count never reaches a full beat.
  const auto ticks = static_cast<long>(part * m.ticksPerBeat);
  const long first = length ? 0 : 1;
  char text[64];
  std::snprintf(text, sizeof text, "%03ld:%02ld:%03ld", static_cast<long>(whole / m.beatsPerBar) + first,
                static_cast<long>(whole % m.beatsPerBar) + first, ticks);
  return text;
}

int64_t ParseBarsBeats(const ProjektInfo* project, const std::string& text, bool length) {
  int64_t f[3] = {0, 0, 0};
  int n = 0;
  bool digits = false;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      if (f[n] > 100000000) return -1;
      f[n] = f[n] * 10 + (c - '0');
      digits = true;
    } else if ((c == ':' || c == '.') && digits && n < 2) {
      ++n;
      digits = false;
    } else if (c != ' ') {
      return -1;
    }
  }
  if (!digits) return -1;
  const Meter m = MeterOf(project);
  const int64_t first = length ? 0 : 1;
  // Fields left out count as the first beat or no ticks.
  const int64_t bar = f[0] - first;
  const int64_t beat = n >= 1 ? f[1] - first : 0;
  // Beats and ticks do not carry over: in 4/4 the position "1:5" is refused, and so is bar 0,
  // since positions start at 1.
  if (bar < 0 || beat < 0 || beat >= m.beatsPerBar || f[2] >= m.ticksPerBeat) return -1;
  // With 384 ticks to the beat, the position "2:2:192" in 4/4 is 5.5 beats, or 121275 samples at
  // 22050 to the beat.
  const double beats = static_cast<double>(bar * m.beatsPerBar + beat) + static_cast<double>(f[2]) / m.ticksPerBeat;
  return RoundToInt64(beats * m.beatSamples);
}

// Negative times show as zero. Mode 3 cuts to tenths, so 1990 ms ends in "01.9"; modes other than
// 1 and 3 show all three digits.
std::string FormatMsTime(int64_t ms, int mode) {
  if (ms < 0) ms = 0;
  const long h = static_cast<long>(ms / 3600000), m = static_cast<long>(ms / 60000 % 60),
             s = static_cast<long>(ms / 1000 % 60);
  char text[48];
  if (mode == 1) std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld", h, m, s);
  else if (mode == 3) std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld.%01ld", h, m, s, static_cast<long>(ms % 1000 / 100));
  else std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld.%03ld", h, m, s, static_cast<long>(ms % 1000));
  return text;
}

std::string FormatSmpte(int rate, int64_t position, int) {
  if (rate <= 0) rate = 44100;
  if (position < 0) position = 0;
  const int64_t seconds = position / rate;
  // Rounds down: 22050 samples at 44100 are 12.5 frames and show as 12.
  const long frames = static_cast<long>(position % rate * kSmpteFps / rate);
  char text[48];
  std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld:%02ld", static_cast<long>(seconds / 3600),
                static_cast<long>(seconds / 60 % 60), static_cast<long>(seconds % 60), frames);
  return text;
}

int64_t ParseMsTime(const std::string& text) {
  std::vector<int64_t> f;
  std::string fraction;
  if (!SplitFields(text, &f, &fraction) || f.size() > 3) return -1;
  int64_t seconds = 0;
  for (int64_t v : f) seconds = seconds * 60 + v;
  int64_t ms = 0;
  // Takes exactly three fraction digits, filling with zeros and dropping the rest: ".5" is 500 ms
  // and ".2345" is 234 ms.
  for (size_t i = 0; i < 3; ++i) ms = ms * 10 + (i < fraction.size() ? fraction[i] - '0' : 0);
  return seconds * 1000 + ms;
}

int64_t ParseSmpte(int rate, const std::string& text) { return ParseSmpteAt(rate, kSmpteFps, text); }

int64_t ParseTimeOfDay(const std::string& text) {
  std::vector<int64_t> f;
  std::string fraction;
  if (!SplitFields(text, &f, &fraction) || f.size() > 3 || !fraction.empty()) return -1;
  while (f.size() < 3) f.push_back(0);  // "7" is 07:00:00, "7:30" half past seven
  if (f[0] > 23 || f[1] > 59 || f[2] > 59) return -1;
  // Seconds since midnight: "7:30" gives 27000.
  return f[0] * 3600 + f[1] * 60 + f[2];
}

namespace {

// The product can pass 64 bits, so it is formed in long double, and both ends are tested before
// llround, which could not return such a value.
int64_t RoundedScale(int64_t value, int64_t numerator, int64_t denominator) {
  const long double exact = static_cast<long double>(value) * numerator / denominator;
  if (exact >= static_cast<long double>(INT64_MAX)) return INT64_MAX;
  if (exact <= static_cast<long double>(INT64_MIN)) return INT64_MIN;
  return static_cast<int64_t>(std::llround(exact));
}

}  // namespace

// Both directions round to the nearest whole number: at 44100, 1 ms is 44.1 and becomes 44
// samples, and 44 samples are 0.998 ms and become 1 again.
int64_t MsToSamples(const ProjektInfo* project, int64_t ms) { return RoundedScale(ms, RateOf(project), 1000); }
int64_t SamplesToMs(const ProjektInfo* project, int64_t samples) { return RoundedScale(samples, 1000, RateOf(project)); }

}  // namespace rx
