#pragma once
// Project-window commands that open the dialogs of the destructive effects (noise reduction, spectral filters, dynamics, tempo detection, reverb and equalisers). User-interface thread.

namespace rx {

struct ProjektInfo;

// Runs the project window's command `commandId` of this area: the wave
// and SMPTE generators (33279, 33636) run, 1 when they made a project; of
// the others this version has none yet: the user is told so and nothing
// changes; the answer is 0.
int RunEffectDialogCommand(ProjektInfo* project, int commandId);

}  // namespace rx
