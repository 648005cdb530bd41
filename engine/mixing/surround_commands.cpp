#include "engine/mixing/surround_commands.h"

#include "engine/services/unbuilt_commands.h"

namespace rx {

int RunSurroundCommand(ProjektInfo*, int commandId) { return RefuseUnbuiltCommand("The surround panner", commandId); }

int ResetSurroundAnalysis(ProjektInfo*, int commandId) {
  return RefuseUnbuiltCommand("The surround panner", commandId);
}

}  // namespace rx
