#pragma once
// The device of an arrangement's stereo master. The master has no device
// of its own: it plays where single-device play opens its unit, on the
// program's play device, so showing the master's device shows that one and
// choosing a device for the master (the master section's output popup)
// chooses the program's play device. User-interface thread.

namespace rx {

struct ProjektInfo;

// The device index the master plays on: the program's play device; -1
// when that names no installed device, -2 when no output device is there
// at all.
[[nodiscard]] int MasterOutputDeviceIndex();

// 1 when master `master` of the project now plays on `device` (the
// program's play device, kept in the settings at exit); 0 when the device
// is not installed, the project has no such master, or the arrangement
// plays on another device now (a unit closed under a running play would
// stay silent until the next play).
int SetMasterOutputDevice(int device, ProjektInfo* project, int master);

}  // namespace rx
