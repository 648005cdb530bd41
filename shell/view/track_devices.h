#pragma once
// The program's limit on the output devices of an arrangement's tracks:
// every track plays through one device. User-interface thread.
#include <cstdint>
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

// The program records at most two channels: a track recording both inputs
// (input mode 4) counts two, one recording a single channel or the mono mix
// one. Armed tracks carry mix flag 0x100 (0x200: released while playing).
inline constexpr int kRecordChannelLimit = 2;
// Two tracks may record from one device only as a left/right pair.
[[nodiscard]] bool IsChannelModeConflict(int modeA, int modeB);
// Clears the arming (0x300) and repaints the headers.
void DisarmTrack(ProjektInfo* project, int trackIndex);
// Within the limit: TRUE. Otherwise the given track (-1 none) is disarmed,
// then every armed track that would raise the sum above the limit, in
// track order; with showMessage text 1155 (2 and 1) is shown; FALSE.
BOOL CheckRecordChannelLimit(ProjektInfo* project, int trackIndex, bool showMessage);
// Every other armed track recording from `device` with a conflicting
// channel mode is disarmed; then the channel limit for trackIndex.
BOOL ResolveRecordDeviceConflicts(ProjektInfo* project, int device, int trackIndex, int channelMode, bool showMessage);
// A right double click on a header's record button: the track records from
// the next input device (after the last one the first), its linked partner
// with it; an armed track then gives way where another records from that
// device. A track armed while recording runs keeps its device. FALSE when
// no record button lies under the point.
BOOL CycleTrackRecordDevice(ProjektInfo* project, int32_t x, int32_t y);

}  // namespace rx
