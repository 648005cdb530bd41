#pragma once
// The question asked when a wave project of another sample rate is placed
// into an arrangement.
#include "engine/core/records.h"

namespace rx {

inline constexpr int kChangeSamplerateDialog = 1774;
// Results: go on, cancel, or show the source project instead.
inline constexpr int kChangeSamplerateGoOn = 1;
inline constexpr int kChangeSamplerateCancel = 2;
inline constexpr int kChangeSamplerateShowSource = 125;

// Asks whether the arrangement takes the source's rate (the adopt bit of
// the "Flags7" setting is set or cleared by the answer). 0 when the
// question cannot be shown (nothing changed).
int RunChangeSamplerateDialog(const ProjektInfo* source, const ProjektInfo* arrangement);

}  // namespace rx
