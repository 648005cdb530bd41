#pragma once
// Writing a held mixer control into a track envelope while the transport
// plays: the points the control passed over are replaced by its value, the
// curve after the write goes on as it was. The mixer and the surround
// panner call it on the user-interface thread at every write interval;
// the envelope lists are changed under ListAccess 0.
#include <cstdint>

#include "engine/core/records.h"
#include "io/mixer/control_write_state.h"

namespace rx {

// Option 82 ("VolumeAutomationWYSIWYG"): the write holds the control's
// value over the span it was held, up to the pass's end.
inline constexpr int kOptionHeldSpanAutomation = 82;

// Writes `value` into envelope n (0..3) of the track for the play position
// moving from lastPosition to position. 1 when it wrote the forward step,
// 2 when it rewrote the pass's start after a jump back, 0 when it wrote
// nothing (no project, track or state, an envelope above 3, a position
// that moved too little or too far).
int WriteEnvelopeFromControl(const ControlWriteState* state, ProjektInfo* project, SampleInfo* track, int32_t value,
                             int64_t lastPosition, int64_t position, int n);

}  // namespace rx
