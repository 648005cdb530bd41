#include "engine/mixing/master_outputs.h"

#include "engine/services/mix_state.h"
#include "engine/services/unbuilt_commands.h"
#include "platform/audio/wave.h"

namespace rx {

namespace {
// The output popup's first device item.
constexpr int kFirstOutputDeviceItem = 34000;
}  // namespace

int SetMasterOutputDevice(int device, ProjektInfo* project, int master) {
  if (device < 0 || device >= audio::WaveOutDeviceCount() || master < 0) return 0;
  // The stereo master is the only one a project has here; asking is not
  // a reason to make its state.
  if (master != 0 || GetMasterMixState(project, false) == nullptr) return 0;
  return RefuseUnbuiltCommand("The master outputs of the mixer window", kFirstOutputDeviceItem + device);
}

}  // namespace rx
