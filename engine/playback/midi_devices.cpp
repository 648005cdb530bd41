#include "engine/playback/midi_devices.h"

namespace rx {

int InitMidiDevices() { return 0; }
int GetMidiOutDeviceCount() { return 0; }
int GetMidiInDeviceCount() { return 0; }

}  // namespace rx
