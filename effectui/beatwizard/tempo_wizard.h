#pragma once
// The tempo and bar wizard's command: the object it works on, the checks
// of the material, the analysis range between the markers "S" and "E",
// the modal wizard and what it leaves behind (the markers it made go, the
// range comes back, a confirmed wizard is one undo step of the
// arrangement). User-interface thread only.
#include "engine/core/records.h"

namespace rx {

// The menu's command on the project shown: the wave project of the object
// (of a view of one wave, its one object) goes to RunTempoWizard. 1 when
// the wizard was confirmed.
int RunTempoWizardCommand(ProjektInfo* shown);

// The wizard on `wave` for an object of `arrangement` (may be null). Flag
// 4 keeps the beat lists and skips the length check. The tempo the wizard
// ended with, 0 when it did not run or was cancelled.
float RunTempoWizard(ProjektInfo* wave, ProjektInfo* arrangement, bool quickStart, int flags);

// The shortest and longest material the wizard takes, in seconds.
inline constexpr int kWizardShortestSeconds = 15;
inline constexpr int kWizardLongestSeconds = 600;

}  // namespace rx
