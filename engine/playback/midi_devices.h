#pragma once
// The MIDI devices: counted at start, each input device with the uses that
// hold it open (bits the caller chooses, such as the sync input). The
// devices themselves are the ports of platform/audio's MIDI back end.
// User-interface thread.
#include <cstdint>

namespace rx {

// Counts the devices, makes the state of each and reads the timer's period
// range; 1, or 0 when the memory for the state cannot be had (the devices
// then count 0). A second call starts over, closing every open input first.
int InitMidiDevices();
[[nodiscard]] int GetMidiOutDeviceCount();
[[nodiscard]] int GetMidiInDeviceCount();
// The timer period the devices' timing runs at, in milliseconds: the
// timer's shortest period, at least 1 and not above its longest.
[[nodiscard]] int GetMidiTimerResolution();

// Opens the input device for a use (one or more bits); an open device only
// takes on the use. 0 for a device that does not exist or cannot be opened
// (the use is not recorded), else 1.
int OpenMidiInput(int device, uint32_t useBits);
// Clears the use bits `mask` of every input device (every bit with `all`);
// a device left without a use is reset and closed.
void CloseMidiInputs(uint32_t mask, bool all);
[[nodiscard]] bool IsMidiInputOpen(int device);
[[nodiscard]] uint32_t GetMidiInputUse(int device);

}  // namespace rx
