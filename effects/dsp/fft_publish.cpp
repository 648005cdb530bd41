/*
 * Copies half a frame's worth of values into two bridge buffers and an optional display array.
 * Each bridge copy sits between a use claim and its release, and the display copy runs even
 * without an engine.
 */
#include "effects/dsp/fft_publish.h"

#include <algorithm>
#include <cstring>

#include "effects/dsp/dsp_engine.h"
#include "effects/dsp/dsp_param_bridge.h"

namespace {

void CopyInto(CDSPParamBridge* bridge, int32_t id, const float* source, int32_t n) {
  if (source == nullptr) return;
  const bool only = bridge->AcquireBufferUse(id, true);
  if (only) {
    int32_t room = 0;
    if (float* target = bridge->GetFilterBuffer(id, 0, &room)) {
      const int32_t m = std::min(n, room);
      if (m > 0 && target != source) std::memmove(target, source, static_cast<size_t>(m) * sizeof(float));
    }
  }
  // Runs whether or not the copy did; an early return after the claim would skip it.
  bridge->AcquireBufferUse(id, false);
}

}  // namespace

void PublishSpectra(int32_t count, const float* first, const float* second, CDSPEngine* engine, float* display) {
  if (count < 2) return;
  const int32_t n = count / 2;
  if (engine != nullptr && engine->Bridge() != nullptr) {
    CopyInto(engine->Bridge(), 13, first, n);
    CopyInto(engine->Bridge(), 30, second, n);
  }
  if (display != nullptr && second != nullptr && display != second)
    std::memmove(display, second, static_cast<size_t>(n) * sizeof(float));
}
