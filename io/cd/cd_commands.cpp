/*
 * Answers every CD command with the shared refusal for unbuilt functions.
 */
#include "io/cd/cd_commands.h"

#include "engine/services/unbuilt_commands.h"

namespace rx {

int RunCdCommand(ProjektInfo*, int commandId) { return RefuseUnbuiltCommand("CD and DVD functions", commandId); }

}  // namespace rx
