#include "effectui/services/effect_dialog_commands.h"

#include "effectui/dialogs/generator_command.h"
#include "effectui/dialogs/smpte_command.h"
#include "engine/services/unbuilt_commands.h"

namespace rx {

int RunEffectDialogCommand(ProjektInfo* project, int commandId) {
  switch (commandId) {
    case 33279: return ::GenerateWaveProject(project) != nullptr ? 1 : 0;
    case 33636: return ::GenerateSmpteProject(project) != nullptr ? 1 : 0;
    default: break;
  }
  return RefuseUnbuiltCommand("The effect dialog of this command", commandId);
}

}  // namespace rx
