#pragma once
// Project-window commands of the cleaning and mastering effect racks. User-interface thread.

namespace rx {

struct ProjektInfo;

// Runs the project window's command `commandId` of this area: the section
// switch (33938 to 33940), the load, save, rack and reset commands of the
// effect section's page and the items of its load/save menus (1). Commands
// of the area not built yet tell the user so and change nothing (0).
int RunRackCommand(ProjektInfo* project, int commandId);

}  // namespace rx
