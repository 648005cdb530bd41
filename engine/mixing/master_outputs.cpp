#include "engine/mixing/master_outputs.h"

#include "engine/playback/play_project.h"
#include "engine/playback/playback_globals.h"
#include "engine/playback/transport.h"
#include "engine/services/mix_state.h"
#include "engine/storage/systembase.h"
#include "platform/audio/wave.h"

namespace rx {

int MasterOutputDeviceIndex() {
  const int count = audio::WaveOutDeviceCount();
  if (count <= 0) return -2;
  const int device = GetTransportSettings().outputDevice;
  return device >= 0 && device < count ? device : -1;
}

int SetMasterOutputDevice(int device, ProjektInfo* project, int master) {
  if (device < 0 || device >= audio::WaveOutDeviceCount() || master != 0) return 0;
  // Asking is not a reason to make the master's state.
  if (project == nullptr || GetMasterMixState(project, false) == nullptr) return 0;
  if (Playback().playing.load() != 0 && device != MasterOutputDeviceIndex() && IsOutputPlaying(device) == 0) return 0;
  // Single-device play opens this one; the bounce's first unit and the
  // popups' master mark read the others.
  TransportSettings& t = GetTransportSettings();
  t.outputDevice = device;
  t.playDevice = device;
  GetProgramDefaults().playDevice = device;
  return 1;
}

}  // namespace rx
