#pragma once
// Project-window commands that read or write a file format of their own (video sound, encoders, tags). User-interface thread.

namespace rx {

struct ProjektInfo;

// Runs the project window's command `commandId` of this area. This version
// has none of its operations yet: the user is told so and nothing changes;
// the answer is 0.
int RunFormatCommand(ProjektInfo* project, int commandId);

}  // namespace rx
