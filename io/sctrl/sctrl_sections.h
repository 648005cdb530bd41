#pragma once
// The horizontal sections of a skinned window (AUX, FX, EQ, pan ...):
// controls belong to a visual group through |sc_group|; hiding a section
// moves everything below it up by the section's height, showing it moves
// it back. Records are moved and hidden in place, never rebuilt.
//
// User-interface thread only.
#include "io/sctrl/sctrl_control.h"

namespace rx {

// show: 1 shows, 0 hides, -1 keeps; 17 and 16 are 1 and 0 that leave the
// strips inside a strip alone.
inline constexpr int kSctrlShowKeep = -1;
// Moves (and shows or hides) every record below `root`, strips included,
// of the group (0 = every group).
void SctrlMoveControls(SctrlControl* root, int dx, int dy, int show, int group);

// Flags of SctrlToggleSection.
inline constexpr int kSectionHide = 0x1;
inline constexpr int kSectionUpdateMode = 0x2;
// Hides or shows the group of the mixer layout's section order and moves
// the sections below it; the height change (negative when hiding).
int SctrlToggleSection(SctrlWindow* window, int group, int flags);

}  // namespace rx
