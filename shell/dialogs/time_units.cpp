/*
 * Turns a sample position into text in the project's own time unit. FormatPositionInProjektUnit
 * asks ProjektTimeUnit for the unit and, for bars, SamplesPerBeat for the grid; a null project or
 * an unset rate, tempo or tick count falls back to a default, so the divisions have a nonzero
 * divisor.
 */
#include "shell/dialogs/time_units.h"

#include <cinttypes>
#include <cstdio>

#include "engine/core/records.h"

namespace rx {

int ProjektTimeUnit(const ProjektInfo* project) {
  if (project == nullptr || project->pi_TimeUnit <= 0) return kUnitSamples;
  return project->pi_TimeUnit;
}

double SamplesPerBeat(const ProjektInfo* project) {
  const double tempo = project != nullptr && project->pi_Tempo >= 1.0 ? project->pi_Tempo : 120.0;
  const int rate = project != nullptr && project->pi_Rate > 0 ? project->pi_Rate : 44100;
  // At 120 beats a minute and 44100 samples a second a beat is 22050 samples.
  return 60.0 / tempo * rate;
}

std::string FormatPositionInProjektUnit(const ProjektInfo* project, int64_t position) {
  char text[64];
  const int rate = project != nullptr && project->pi_Rate > 0 ? project->pi_Rate : 44100;
  const int unit = ProjektTimeUnit(project);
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
      const auto beats = static_cast<int64_t>(position / beat);
      // Bars and beats count from 1, ticks from 0, with four beats to a bar. At 22050 samples a
      // beat and 384 ticks, position 100000 is 4 whole beats and 205 ticks: "2.1.205".
      const auto ticks = static_cast<int64_t>((position - beats * beat) / beat * tpq);
      std::snprintf(text, sizeof text, "%" PRId64 ".%d.%03d", beats / 4 + 1, static_cast<int>(beats % 4) + 1,
                    static_cast<int>(ticks));
      break;
    }
    default: {
      // Units without a case of their own read as a clock; position 100000 at 44100 is 2267 ms,
      // "00:00:02.267".
      const int64_t ms = position * 1000 / rate;
      std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", static_cast<int>(ms / 3600000),
                    static_cast<int>(ms / 60000 % 60), static_cast<int>(ms / 1000 % 60), static_cast<int>(ms % 1000));
      break;
    }
  }
  return text;
}

}  // namespace rx
