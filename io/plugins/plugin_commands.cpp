#include "io/plugins/plugin_commands.h"

#include "engine/services/unbuilt_commands.h"

namespace rx {

int RunPluginCommand(ProjektInfo*, int commandId) { return RefuseUnbuiltCommand("Plug-in hosting", commandId); }

}  // namespace rx
