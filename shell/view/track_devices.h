#pragma once
// The program's limit on the output devices of an arrangement's tracks:
// every track plays through one device. User-interface thread.
#include <string>

#include "engine/core/records.h"
#include "platform/ui/wintypes.h"

namespace rx {

inline constexpr int kTextDeviceLimit = 1155;

// TRUE when the arrangement's tracks use one output device (or the machine
// has no output device). Otherwise every track on a device above the
// lowest one in use moves to the first track's device, the track headers
// are repainted, the user is told once (text 1155 with 2 and 1) and the
// result is FALSE. Tracks that feed a submix bus have no device of their
// own and are left as they are; a wave project has no track devices.
BOOL CheckOutputDeviceLimit(ProjektInfo* project);
// Text 1155 with its two numbers; the table's text is taken as it is,
// never as a format.
[[nodiscard]] std::string DeviceLimitText(int first, int second);
// Installs the check before every play the transport preloads.
void InstallOutputDeviceCheck();

}  // namespace rx
