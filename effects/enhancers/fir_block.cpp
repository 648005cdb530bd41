/*
 * Filters one channel at a time, preferring the prepared filter and falling back to a direct FIR
 * step. Interleaved stereo is split, filtered and woven back through the two scratch buffers,
 * while a planar channel goes straight from source to destination.
 */
#include "effects/enhancers/fir_block.h"

#include <algorithm>

namespace {

void FilterChannel(int32_t frames, const float* taps, int32_t tapCount, const float* in, float* out,
                   FIRDelayDesc* direct, int32_t channel, CFIRFilter* filter) {
  if (filter != nullptr && filter->IsReady(channel)) {
    filter->Process(in, out, frames, channel, channel == 0);
    return;
  }
  FIRTapsDesc t{taps, tapCount};
  // A failed direct step also ends in silence, so the output never keeps stale samples.
  if (direct == nullptr || taps == nullptr || tapCount < 1 || FIRDirect(&t, direct, in, out, frames) != 0)
    std::fill(out, out + frames, 0.0f);
}

}  // namespace

void FilterFIRBlock(int32_t frames, const float* taps, int32_t tapCount, const float* source, float* destination,
                    float* scratch, float* scratch2, FIRDelayDesc* direct, bool planar, int32_t channel, float gain,
                    CFIRFilter* filter) {
  if (source == nullptr || destination == nullptr || frames < 1) return;
  if (planar) {
    FilterChannel(frames, taps, tapCount, source, destination, direct, channel, filter);
    if (gain != 1.0f)
      for (int32_t i = 0; i < frames; ++i) destination[i] *= gain;
    return;
  }
  if (scratch == nullptr || scratch2 == nullptr) return;
  for (int32_t c = 0; c < 2; ++c) {
    for (int32_t i = 0; i < frames; ++i) scratch[i] = source[2 * i + c];
    // Each channel needs its own delay line, as the history it carries into the next block would
    // otherwise mix left with right.
    FilterChannel(frames, taps, tapCount, scratch, scratch2, direct != nullptr ? direct + c : nullptr, c, filter);
    for (int32_t i = 0; i < frames; ++i) destination[2 * i + c] = scratch2[i] * gain;
  }
}
