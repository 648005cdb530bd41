#pragma once
// Project-window commands of the surround set-ups and transitions. User-interface thread.

namespace rx {

struct ProjektInfo;

// The project's surround commands that reach no other handler:
// 33536 "Surround Editor" opens the panner of the second track (of the
// first while the transition option is on and Shift is held); 42039
// "Create surround transitions" runs through the panner's hook. Others are
// refused: the user is told so and nothing changes. 1 when something was
// opened or changed, else 0.
int RunSurroundCommand(ProjektInfo* project, int commandId);

// Resets the project's surround analysis before the visualisation follows
// another source. There is no analysis to reset in this version: the user
// is told so for `commandId`, nothing changes and the answer is 0.
int ResetSurroundAnalysis(ProjektInfo* project, int commandId);

}  // namespace rx
