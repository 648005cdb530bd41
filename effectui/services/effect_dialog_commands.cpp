#include "effectui/services/effect_dialog_commands.h"

#include "effectui/dialogs/comb_bank_dialog.h"
#include "effectui/dialogs/dynamic_fx_dialog.h"
#include "effectui/dialogs/generator_command.h"
#include "effectui/dialogs/smpte_command.h"
#include "effectui/beatwizard/tempo_wizard.h"
#include "engine/edit/fx_apply.h"
#include "engine/edit/fx_kinds.h"
#include "engine/playback/object_positions.h"
#include "engine/services/unbuilt_commands.h"

namespace rx {

int RunEffectDialogCommand(ProjektInfo* project, int commandId) {
  switch (commandId) {
    // The convolution's dialog is the destructive apply's dialog step.
    case 33276: return ApplyEffectDestructive(project, kFxConvolution, 0, commandId, 0, nullptr);
    case 33277: return ApplyEffectDestructive(project, kFxRoomSim, 0, commandId, 0, nullptr);
    case 1562: return OpenCombFilterBankDialog(project);
    // The lane list of the first selected object; without one, nothing.
    case 33054: return OpenAutomationLaneList(FindSelectedObject(project)) != nullptr ? 1 : 0;
    // The parametric equaliser's dialog is its apply's dialog step.
    case 32998: return ApplyEffectDestructive(project, kFxParametricEq, 0, 0, 0, nullptr);
    case 33279: return ::GenerateWaveProject(project) != nullptr ? 1 : 0;
    case 33636: return ::GenerateSmpteProject(project) != nullptr ? 1 : 0;
    case 39871: return RunTempoWizardCommand(project);
    default: break;
  }
  return RefuseUnbuiltCommand("The effect dialog of this command", commandId);
}

}  // namespace rx
