/*
 * Turns sample positions into text in a project's display unit and reads typed text back into
 * samples. The formatter and the parser switch on the same unit and fall back to the same values
 * without a usable project: 44100 samples a second, tempo 120, 384 ticks a quarter. Bars hold four
 * beats in both directions, so a change to one switch needs its counterpart in the other. Units
 * without a case of their own, such as CD frames or feet, use the clock text.
 */
#include "engine/core/time_units.h"

#include <cctype>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "engine/core/records.h"
#include "engine/core/time_texts.h"

namespace rx {

int ProjektTimeUnit(const ProjektInfo* project) {
  if (project == nullptr || project->pi_TimeUnit <= 0) return kUnitSamples;
  return project->pi_TimeUnit;
}

double SamplesPerBeat(const ProjektInfo* project) {
  const double tempo = project != nullptr && project->pi_Tempo >= 1.0 ? project->pi_Tempo : 120.0;
  const int rate = project != nullptr && project->pi_Rate > 0 ? project->pi_Rate : 44100;
  // 120 beats a minute at 44100 give 60 / 120 * 44100 = 22050 samples.
  return 60.0 / tempo * rate;
}

std::string FormatPositionInProjektUnit(const ProjektInfo* project, int64_t position) {
  char text[64];
  const int rate = project != nullptr && project->pi_Rate > 0 ? project->pi_Rate : 44100;
  const int unit = ProjektTimeUnit(project);
  // The parser accepts a leading minus, but a negative position is shown as zero.
  if (position < 0) position = 0;
  switch (unit) {
    case kUnitSamples:
      std::snprintf(text, sizeof text, "%" PRId64, position);
      break;
    case kUnitMilliseconds:
      std::snprintf(text, sizeof text, "%" PRId64, position * 1000 / rate);
      break;
    case kUnitBars: {
      const double beat = SamplesPerBeat(project);
      const int tpq = project != nullptr && project->pi_TicksPerQuarter > 0 ? project->pi_TicksPerQuarter : 384;
      // With a beat of 22050 samples, position 121275 is 5 whole beats and 11025 samples over: 5 /
      // 4 + 1 = 2, 5 % 4 + 1 = 2 and 0.5 * 384 = 192, shown as "2.2.192".
      const auto beats = static_cast<int64_t>(position / beat);
      const auto ticks = static_cast<int64_t>((position - beats * beat) / beat * tpq);
      std::snprintf(text, sizeof text, "%" PRId64 ".%d.%03d", beats / 4 + 1, static_cast<int>(beats % 4) + 1,
                    static_cast<int>(ticks));
      break;
    }
    default: {
      const int64_t ms = position * 1000 / rate;
      std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", static_cast<int>(ms / 3600000),
                    static_cast<int>(ms / 60000 % 60), static_cast<int>(ms / 1000 % 60), static_cast<int>(ms % 1000));
      break;
    }
  }
  return text;
}

namespace {

// Digits only, at most 18 of them (no count of samples overflows).
bool ReadDigits(const std::string& text, int64_t* out) {
  // Refusing empty text also refuses a lone "-" and an empty field as in "1..2".
  if (text.empty() || text.size() > 18) return false;
  int64_t v = 0;
  for (const char c : text) {
    if (std::isdigit(static_cast<unsigned char>(c)) == 0) return false;
    v = v * 10 + (c - '0');
  }
  *out = v;
  return true;
}

std::string Trimmed(const std::string& text) {
  size_t a = 0, b = text.size();
  while (a < b && std::isspace(static_cast<unsigned char>(text[a])) != 0) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(text[b - 1])) != 0) --b;
  return text.substr(a, b - a);
}

}  // namespace

bool ParsePositionInProjektUnit(const ProjektInfo* project, const std::string& typed, int64_t* out) {
  if (out == nullptr) return false;
  std::string text = Trimmed(typed);
  const bool negative = !text.empty() && text[0] == '-';
  // Trimmed again, so "- 500" reads like "-500".
  if (negative) text = Trimmed(text.substr(1));
  const int rate = project != nullptr && project->pi_Rate > 0 ? project->pi_Rate : 44100;
  int64_t v = 0;
  switch (ProjektTimeUnit(project)) {
    case kUnitSamples:
      if (!ReadDigits(text, &v)) return false;
      break;
    case kUnitMilliseconds: {
      // The suffix is optional but needs its space: "500 ms" passes, "500ms" fails on the letters.
      if (text.size() > 3 && text.compare(text.size() - 3, 3, " ms") == 0) text.resize(text.size() - 3);
      int64_t ms = 0;
      if (!ReadDigits(text, &ms)) return false;
      v = MsToSamplesAtRate(rate, ms);
      break;
    }
    case kUnitBars: {
      // "bar.beat.tick" as the formatter writes it, counted from 1; fewer
      // fields from the right are 1 (and tick 0).
      std::vector<int64_t> f;
      size_t from = 0;
      while (true) {
        const size_t dot = text.find('.', from);
        int64_t n = 0;
        if (!ReadDigits(text.substr(from, dot == std::string::npos ? std::string::npos : dot - from), &n)) return false;
        f.push_back(n);
        if (dot == std::string::npos) break;
        from = dot + 1;
      }
      // A beat above 4 is accepted and runs on into the next bar: "1.5" equals "2.1".
      if (f.size() > 3 || f[0] < 1 || (f.size() > 1 && f[1] < 1)) return false;
      const int64_t bar = f[0], beat = f.size() > 1 ? f[1] : 1, tick = f.size() > 2 ? f[2] : 0;
      const int tpq = project != nullptr && project->pi_TicksPerQuarter > 0 ? project->pi_TicksPerQuarter : 384;
      // "2.2.192" gives 4 + 2 - 1 = 5 beats plus 192 / 384, so 5.5 beats.
      const double beats = static_cast<double>((bar - 1) * 4 + beat - 1) + static_cast<double>(tick) / tpq;
      // A bar beyond any project is held to the last position there is,
      // not wrapped round to one before the start.
      const double samples = beats * SamplesPerBeat(project);
      // The limit lies just below 2^63, where llround would have no valid result. The maximum can
      // still be negated for a leading minus.
      v = samples >= 9.2e18 ? std::numeric_limits<int64_t>::max() : static_cast<int64_t>(std::llround(samples));
      break;
    }
    default: {
      const int64_t ms = ParseMsTime(text);
      if (ms < 0) return false;
      v = MsToSamplesAtRate(rate, ms);
      break;
    }
  }
  *out = negative ? -v : v;
  return true;
}

}  // namespace rx
