#pragma once
// Project-window commands that open the dialogs of the destructive effects (noise reduction, spectral filters, dynamics, tempo detection, reverb and equalisers). User-interface thread.

namespace rx {

struct ProjektInfo;

// Runs the project window's command `commandId` of this area: 33276 the
// convolution, 32998 the parametric equaliser and 1562 the comb filter
// bank over the marked range (1 when processed); the wave and SMPTE generators (33279, 33636), 1 when they
// made a project. A command whose dialog this version does not have yet
// tells the user so and changes nothing; the answer is 0.
int RunEffectDialogCommand(ProjektInfo* project, int commandId);

}  // namespace rx
