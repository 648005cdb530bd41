/*
 * Passes the command number to the shared refusal; the project is ignored.
 */
#include "io/online/online_commands.h"

#include "engine/services/unbuilt_commands.h"

namespace rx {

int RunOnlineCommand(ProjektInfo*, int commandId) { return RefuseUnbuiltCommand("Online services", commandId); }

}  // namespace rx
