#include "effectui/services/rack_transport.h"

#include "engine/playback/transport.h"
#include "io/services/project_io.h"

namespace rx {

void ToggleMixerProjectPlay() { MySpace(GetMixerProjekt()); }

}  // namespace rx
