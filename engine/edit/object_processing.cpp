/*
 * Hands the command to RefuseUnbuiltCommand and ignores the project it receives.
 */
#include "engine/edit/object_processing.h"

#include "engine/services/unbuilt_commands.h"

namespace rx {

int RunObjectProcessing(ProjektInfo*) { return RefuseUnbuiltCommand("The object processing", 33367); }

}  // namespace rx
