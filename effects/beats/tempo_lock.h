#pragma once
// The tempo a user tapped, the wizard's lock status line, and the start
// search that finds where regular onsets begin. The analysis thread (the
// user-interface thread); pure functions of their arguments.
#include <cstddef>
#include <cstdint>

namespace rx {

struct OnsetRecord;
class TempoAlternatives;
class BeatAgentPool;

// (count - 1) x 60000 / |span in ms|, at most 300 BPM; 0 for no taps.
[[nodiscard]] float TappedTempo(int count, double spanMs);

// "Locked% .1f, Tapped% .1f", "Unlocked, Tapped% .1f", "Locked% .1f,
// Tapped - " or "Unlocked, Tapped - " by whether a tempo is locked
// (magnitude at least 1e-6) and a tapped tempo is above 0.
void FormatLockStatus(char* buffer, size_t size, float locked, float tapped);

// The first row of the alternatives whose tempo lies strictly within
// 3.3325 BPM of the stored tapped tempo; -1 when none (or no tempo).
[[nodiscard]] int MatchTappedAlternative(const TempoAlternatives& alternatives, float storedTapped);

// The start tempo of the first agent (by number) marked chosen, 0 when none.
[[nodiscard]] float LockedTempo(const BeatAgentPool& agents);

// The first onset of the ring (in ring order) that more than 8 onsets of
// the ring follow within 120000 samples: its position - 1000, or 0 when it
// lies before 100001; -999 when none. Every place of the ring counts at most
// once per start.
[[nodiscard]] int64_t FindRegularStart(const OnsetRecord* ring, int count);

}  // namespace rx
