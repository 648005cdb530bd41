#pragma once
// Project-window commands that insert, bounce or show plug-ins. User-interface thread.

namespace rx {

struct ProjektInfo;

// Runs the project window's command `commandId` of this area. This version
// has none of its operations yet: the user is told so and nothing changes;
// the answer is 0.
int RunPluginCommand(ProjektInfo* project, int commandId);

}  // namespace rx
