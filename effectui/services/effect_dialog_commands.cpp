#include "effectui/services/effect_dialog_commands.h"

#include "engine/services/unbuilt_commands.h"

namespace rx {

int RunEffectDialogCommand(ProjektInfo*, int commandId) { return RefuseUnbuiltCommand("The effect dialog of this command", commandId); }

}  // namespace rx
