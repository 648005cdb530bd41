/*
 * Stateless helpers that turn taps, agents and onsets into a tempo, a status text, a row index or
 * a start position. Each lookup has its own value for nothing found: 0 for a tempo, -1 for a row,
 * -999 for a start.
 */
#include "effects/beats/tempo_lock.h"

#include <cmath>
#include <cstdio>

#include "effects/beats/beat_agents.h"
#include "effects/beats/onset_tracker.h"
#include "effects/beats/tempo_alternatives.h"

namespace rx {

float TappedTempo(int count, double spanMs) {
  if (count == 0) return 0.0f;
  const double span = std::fabs(spanMs);
  if (span <= 0.0) return 300.0f;
  // Taps bound one interval fewer than their count: 5 taps over 2000 ms give 4 * 60000 / 2000 =
  // 120.
  const double t = (count - 1) * 60000.0 / span;
  return static_cast<float>(t > 300.0 ? 300.0 : t);
}

void FormatLockStatus(char* buffer, size_t size, float locked, float tapped) {
  if (!buffer || size == 0) return;
  const bool isLocked = std::fabs(locked) >= 1e-6f;
  if (tapped > 0.0f) {
    if (isLocked)
      std::snprintf(buffer, size, "Locked% .1f, Tapped% .1f", locked, tapped);
    else
      std::snprintf(buffer, size, "Unlocked, Tapped% .1f", tapped);
  } else if (isLocked) {
    std::snprintf(buffer, size, "Locked% .1f, Tapped - ", locked);
  } else {
    std::snprintf(buffer, size, "Unlocked, Tapped - ");
  }
}

int MatchTappedAlternative(const TempoAlternatives& alternatives, float storedTapped) {
  if (storedTapped <= 0.0f) return -1;
  // The first row in range wins, not the nearest: with rows at 120 and 123, a tap of 122.9 returns
  // row 0.
  for (int i = 0; i < alternatives.Count(); ++i)
    if (std::fabs(alternatives.Row(i).tempo - storedTapped) < 3.3325f) return i;
  return -1;
}

float LockedTempo(const BeatAgentPool& agents) {
  for (const BeatAgent& a : agents.Agents())
    if (a.chosen) return a.startTempo;
  return 0.0f;
}

int64_t FindRegularStart(const OnsetRecord* ring, int count) {
  if (!ring) return -999;
  for (int i = 0; i < count; ++i) {
    const int64_t a = ring[i].position;
    if (a < 0) continue;
    // Every place once: a walk that wrapped round the ring would count the
    // places before the start a second time.
    int within = 0;
    for (int j = 0; j < count; ++j) {
      const int64_t p = ring[j].position;
      if (p >= a && p <= a + 120000) ++within;
    }
    // The count includes the onset itself, so eight others must follow within 120000 samples; a
    // start at 250000 then returns 249000.
    if (within > 8) return a < 100001 ? 0 : a - 1000;
  }
  return -999;
}

}  // namespace rx
