/*
 * Commands whose dialogs are not built: each passes its description and command number to
 * RefuseUnbuiltCommand and returns that result.
 */
#include "shell/dialogs/unbuilt_dialogs.h"

#include "engine/services/unbuilt_commands.h"

namespace rx {

int ShowSystemInfo() { return RefuseUnbuiltCommand("The system information dialog", 33057); }

int CopyOutsideWavesDialog(ProjektInfo*) {
  return RefuseUnbuiltCommand("Copying the waves of other folders into the project", 39789);
}

}  // namespace rx
