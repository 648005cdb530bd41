#pragma once
// The tempo a run of beats keeps, measured in the sound itself. The onset
// tracker places an onset to within its 100-sample sub-windows and an
// agent's tempo follows the intervals with a smoothing that lags: either
// leaves a click track at exactly 120 BPM reading some thousandths off.
// Here each beat's attack is found again sample by sample (the first
// sample of the hit that reaches half its peak, the same point of every
// like hit) and the beats' period is the least-squares line through the
// attacks over their beat numbers.
//
// User-interface thread: reads the disk around each beat. Positions are
// 64-bit samples.
#include <cstdint>
#include <vector>

namespace rx {

struct BeatAnalyzerStream;
class BeatLists;

// The tempo (BPM) that the attacks at `beats` keep, where `tempo` is what
// the analysis found for them; `tempo` itself when fewer than eight
// attacks over eight beats were found, the fit leaves the attacks more
// than 2 % of a period off it, or it lies more than 1 % from `tempo`.
[[nodiscard]] double MeasuredTempo(const BeatAnalyzerStream& stream, const std::vector<int64_t>& beats, float tempo);

class TempoAlternatives;

// Every tempo of the lists (and the alternatives' row it was made from)
// set to what its preferred sequence's beats on detected onsets measure.
void MeasureListTempi(const BeatAnalyzerStream& stream, BeatLists* lists, TempoAlternatives* alternatives);

}  // namespace rx
