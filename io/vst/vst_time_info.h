#pragma once
// The time record plug-ins read (audioMasterGetTime): where the mix block
// being processed starts, the offset of the sub-block a plug-in runs on,
// and the transport. Every thread that asks gets a record of its own, so a
// plug-in's editor asking on the user-interface thread never sees a record
// half filled for the playback thread.
#include <cstdint>

#include "io/vst/vst2_abi.h"

namespace rx {

// Mixing thread: offset < 0 records a new mix block starting at `position`
// of `length` frames (the offset goes back to 0); offset >= 0 records the
// offset of the current sub-block inside it. Never allocates or waits.
void SetVstTimeInfoPosition(int64_t position, int32_t length, int32_t offset);

// Any thread: the calling thread's record filled for the groups `requested`
// (kVst*Valid flags) asks for. Valid until this thread asks again.
[[nodiscard]] vst2::VstTimeInfo* FillVstTimeInfo(int32_t requested);

// Tests: forgets the block position and the transport marker.
void ResetVstTimeInfo();

}  // namespace rx
