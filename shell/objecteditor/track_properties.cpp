#include "shell/objecteditor/track_properties.h"

#include "engine/mixing/track_mix.h"
#include "engine/services/unbuilt_commands.h"

namespace rx {

int ShowTrackInfoDialog(ProjektInfo* project, int track) {
  if (project == nullptr || GetTrackByIndex(project, track) == nullptr) return 0;
  return RefuseUnbuiltCommand("The track dialog", 0);
}

}  // namespace rx
