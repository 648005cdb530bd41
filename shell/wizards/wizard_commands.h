#pragma once
// Project-window commands that start the cleaning, sound and CD wizards and batch processing. User-interface thread.

namespace rx {

struct ProjektInfo;

// Runs the project window's command `commandId` of this area. This version
// has none of its operations yet: the user is told so and nothing changes;
// the answer is 0.
int RunWizardCommand(ProjektInfo* project, int commandId);

}  // namespace rx
