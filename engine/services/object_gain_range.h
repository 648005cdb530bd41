#pragma once
// Gain changes of a stretch of an arrangement's first track, as the amplitude
// commands apply them in virtual wave editing: the objects change, the
// samples they play stay as they are.
#include <cstdint>

namespace rx {

struct ProjektInfo;

// Splits the objects of the first track at `left` and `right` and multiplies
// the gain of every object lying inside [left, right) by `factor` (held to
// the gain word's range). Returns the number of objects changed; 0 also for
// no project, no track, an empty range or a factor not above 0.
int ScaleObjectGainsInRange(ProjektInfo* arrangement, int64_t left, int64_t right, double factor);

}  // namespace rx
