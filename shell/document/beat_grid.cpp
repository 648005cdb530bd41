/*
 * Rounds a length to the nearest beat division, but keeps the result only for a tiny correction.
 */
#include "shell/document/beat_grid.h"

#include <cmath>

#include "engine/core/records.h"

namespace rx {

double SnapToBeatGrid(const ProjektInfo* project, const PlayListEntry*, double length) {
  const double rate = project != nullptr ? project->pi_Rate : 44100.0;
  const double tempo = project != nullptr ? project->pi_Tempo : 0.0;
  // Written as negations so that a NaN tempo also returns the length unchanged.
  if (!(tempo > 1.0) || !(rate > 1.0) || !std::isfinite(length)) return length;
  const double beat = rate * 60.0 / tempo;
  const int division = project != nullptr && project->pi_TimeSigDen > 0 ? project->pi_TimeSigDen : 4;
  const double n = std::floor(length / beat * division + 0.5);
  const double grid = n * beat / division;
  // At 44100 Hz, tempo 120, division 4, 5512 becomes 5512.5; 5514 stays.
  return std::fabs(grid - length) < 1.0 ? grid : length;
}

}  // namespace rx
