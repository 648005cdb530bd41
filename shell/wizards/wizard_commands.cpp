/*
 * Hands every wizard command to the shared refusal, ignoring the project.
 */
#include "shell/wizards/wizard_commands.h"

#include "engine/services/unbuilt_commands.h"

namespace rx {

int RunWizardCommand(ProjektInfo*, int commandId) { return RefuseUnbuiltCommand("This wizard", commandId); }

}  // namespace rx
