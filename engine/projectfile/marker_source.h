#pragma once
// Where an open of a hard-disk project takes its markers from.
#include <cstdint>

namespace rx {

// pi_StateFlags: the project file holds the markers while a write of them
// into the WAVE file may not have ended (a kill, a full disk). An open of
// such a project takes them from the project file alone ("rxwb" in its
// tail says so), since the WAVE file may still hold the set before the
// change and the two together would be neither the old set nor the new.
inline constexpr uint32_t kPiStateMarkersInHeader = 0x800000;

}  // namespace rx
