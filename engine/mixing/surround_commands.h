#pragma once
// Project-window commands of the surround set-ups and transitions. User-interface thread.

namespace rx {

struct ProjektInfo;

// Runs the project window's command `commandId` of this area. This version
// has none of its operations yet: the user is told so and nothing changes;
// the answer is 0.
int RunSurroundCommand(ProjektInfo* project, int commandId);

// Resets the project's surround analysis before the visualisation follows
// another source. There is no analysis to reset in this version: the user
// is told so for `commandId`, nothing changes and the answer is 0.
int ResetSurroundAnalysis(ProjektInfo* project, int commandId);

}  // namespace rx
