/*
 * Passes the command number on to the shared refusal and returns its answer.
 */
#include "io/formats/format_commands.h"

#include "engine/services/unbuilt_commands.h"

namespace rx {

int RunFormatCommand(ProjektInfo*, int commandId) { return RefuseUnbuiltCommand("This file format", commandId); }

}  // namespace rx
