#include "engine/periphery/waveview_save.h"

#include "engine/services/unbuilt_commands.h"

namespace rx {

int SaveVirtualWaveAsVip(ProjektInfo*) {
  return RefuseUnbuiltCommand("Saving the wave view as an arrangement", 33817);
}

}  // namespace rx
