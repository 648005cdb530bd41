#pragma once
// The effect dialogs a strip opens (a right click on an effect button or
// knob): the slot is switched on first, and the dialog is one undo step of
// the arrangement when it leaves the effect's settings changed, as a
// knob's drag is. Without the step a Ctrl+Z after the dialog took back the step
// before it and, with that step's snapshot, the dialog's edit too, which a
// Redo then did not bring back. The EQ dialog's change of the three lowest
// bands reaches the tracks linked with the track's EQ knobs, within the
// same step.
//
// User-interface thread.

#include <cstdint>

namespace rx {

struct ProjektInfo;
struct SampleInfo;

// OpenTrackFxDialog (with `flags`, the strip's 1: switched on first)
// between the state before and the step; its result. The menu's track
// effect editors open their dialogs the same way.
int OpenStripFxDialog(ProjektInfo* project, SampleInfo* track, int slot, uint32_t flags = 0x1);

}  // namespace rx
