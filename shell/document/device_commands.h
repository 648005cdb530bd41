#pragma once
// The document's list commands whose index picks an entry of a list the
// menu was built from: the output device of the current track (34000 and
// up), its input device (34130 and up), a marker to jump to (34300 and up)
// and the submix bus the current track feeds (36400 and up). Every index is
// checked against its list: one past the list is disabled and does nothing.
// An output popup built for the analyser's source or for a master output
// (output_popup_choice.h) turns the device list into that choice.
// User-interface thread.
#include <cstdint>

#include "engine/edit/arr_undo.h"

class CCmdUI;

namespace rx {

struct ProjektInfo;
struct SampleInfo;

inline constexpr uint32_t kCmdOutputDeviceFirst = 34000, kCmdOutputDeviceLast = 34127;
inline constexpr uint32_t kCmdInputDeviceFirst = 34130, kCmdInputDeviceLast = 34257;
inline constexpr uint32_t kCmdMarkerFirst = 34300, kCmdMarkerLast = 34399;
inline constexpr uint32_t kCmdBusFirst = 36400, kCmdBusLast = 36527;

// The undo text of a change to a track's routing (device, bus, record
// channels); consecutive changes merge into one step (key 7).
inline constexpr ArrStepText kTrackRoutingStep{421, "Track routing"};
inline constexpr int32_t kTrackRoutingMergeKey = 7;

[[nodiscard]] bool IsDeviceListCommand(uint32_t id);
// Whether the item is enabled; sets its check mark when `ui` is given.
[[nodiscard]] bool DeviceListCommandRule(ProjektInfo* project, uint32_t id, CCmdUI* ui);
// 1 when it acted, 0 when it was refused or had nothing to act on.
int RunDeviceListCommand(ProjektInfo* project, uint32_t id);

// After the input (device or channels) of track `trackIndex` changed: the
// monitored inputs are opened again as the tracks now ask, once, with or
// without the automatic monitoring.
void ReopenMonitoredInputs(ProjektInfo* project, int trackIndex);

// The track index of the index-th submix bus the track may feed (the bus
// tracks after it, in track order), or -1 when there is none.
[[nodiscard]] int GetBusTrackNumber(const ProjektInfo* project, const SampleInfo* track, int index);

}  // namespace rx
