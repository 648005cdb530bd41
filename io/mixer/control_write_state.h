#pragma once
// What a held mixer control (a fader or the surround panner) tells the
// envelope writer while the transport plays: how often it writes, the span
// it holds and the pass the transport plays. The mixer keeps one per
// control; the envelope writer only reads it. User-interface thread.
#include <cstdint>

namespace rx {

struct ControlWriteState {
  int64_t interval = 0;   // W: samples between two writes
  int64_t heldStart = 0;  // [H1, H2]: the span the control was held over
  int64_t heldEnd = 0;
  int64_t passStart = 0;  // [R1, R2]: the pass the transport plays (a loop)
  int64_t passEnd = 0;
  double playSpeed = 1.0;
};

}  // namespace rx
