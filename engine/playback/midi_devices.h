#pragma once
// The MIDI devices the transport can send clock and notes to. restorix has
// no MIDI output layer: the start finds none. User-interface thread.

namespace rx {

// Counts the devices; the count found (0).
int InitMidiDevices();
[[nodiscard]] int GetMidiOutDeviceCount();
[[nodiscard]] int GetMidiInDeviceCount();

}  // namespace rx
