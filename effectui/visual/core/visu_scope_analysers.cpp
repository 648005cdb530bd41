/*
 * Analyse reads one block into the shared buffer and GetResults copies that block out unchanged,
 * so a caller runs Analyse first and then sizes its wave by FramesRead.
 */
#include "effectui/visual/core/visu_scope_analysers.h"

#include <algorithm>

#include "effectui/visual/core/visu_kinds.h"

namespace rx {

bool VisuAnalOsci::Analyse() {
  if (!IsSnapshot() || std::min(channels_, RingChannels()) <= 0) return false;
  const int32_t n = ReadBlock();
  // A read that met the written end keeps the picture of the last full one.
  if ((flags_ & kVisuReadAtWritten) == 0) frames_ = n;
  return n > 0;
}

bool VisuAnalOsci::GetResults(VisuResult& result, VisuRegistration*) {
  if ((result.kind != kVisuResultOsci && result.kind != kVisuResultPhase) || result.settings == nullptr ||
      result.wave == nullptr || result.waveFrames != frames_ || frames_ <= 0)
    return false;
  CopyFrames(result.wave, buffer_.data(), frames_, channels_, channels_);
  return true;
}

void CopyFrames(float* destination, const float* source, int32_t frames, int32_t channels, int32_t n) {
  // The count is cut to what a frame holds, and the destination is packed at that smaller count: 4
  // asked of 2 channels writes 2 samples per frame.
  n = std::min(n, channels);
  for (int32_t f = 0; f < frames; ++f)
    for (int32_t c = 0; c < n; ++c) *destination++ = source[static_cast<int64_t>(f) * channels + c];
}

}  // namespace rx
