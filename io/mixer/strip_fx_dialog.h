#pragma once
// The effect dialogs a strip opens (a right click on an effect button or
// knob): the slot is switched on first, and the dialog is one undo step of
// the arrangement when it leaves the effect's settings changed, as a
// knob's drag is. Without the step a Ctrl+Z after the dialog took back the step
// before it and, with that step's snapshot, the dialog's edit too, which a
// Redo then did not bring back.
//
// User-interface thread.

namespace rx {

struct ProjektInfo;
struct SampleInfo;

// OpenTrackFxDialog (flags 1) between the state before and the step; its
// result.
int OpenStripFxDialog(ProjektInfo* project, SampleInfo* track, int slot);

}  // namespace rx
