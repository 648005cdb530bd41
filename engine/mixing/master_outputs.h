#pragma once
// The devices of an arrangement's master outputs, chosen one master at a
// time from the output popup of the master section. The masters beyond the
// stereo mix belong to the mixer window's master section, which is not part
// of this version: a choice that names an installed device and a master the
// project has tells the user so and changes nothing. User-interface thread.

namespace rx {

struct ProjektInfo;

// 1 when master `master` of the project now plays on `device`; 0 when the
// device is not installed, the project has no such master (nothing said)
// or the choice was refused (the user is told).
int SetMasterOutputDevice(int device, ProjektInfo* project, int master);

}  // namespace rx
