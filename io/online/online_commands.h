#pragma once
// Project-window commands of the online services: podcasts, uploads, audio identification, title lookup. User-interface thread.

namespace rx {

struct ProjektInfo;

// Runs the project window's command `commandId` of this area. This version
// has none of its operations yet: the user is told so and nothing changes;
// the answer is 0.
int RunOnlineCommand(ProjektInfo* project, int commandId);

}  // namespace rx
