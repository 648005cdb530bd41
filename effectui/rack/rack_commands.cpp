#include "effectui/rack/rack_commands.h"

#include "engine/services/unbuilt_commands.h"

namespace rx {

int RunRackCommand(ProjektInfo*, int commandId) { return RefuseUnbuiltCommand("The effect rack's files and pages", commandId); }

}  // namespace rx
