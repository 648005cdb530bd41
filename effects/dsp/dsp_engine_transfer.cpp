// Block transfer between the served effect and the engine. Inside the
// engine samples are floats on the 16-bit scale (full scale 32768).
#include <cmath>
#include <cstring>

#include "effects/dsp/dsp_engine.h"

void CDSPEngine::ReadEffectInput(EngineEffectLink* effect, float** destinations, int32_t frames, bool asFloat,
                                 bool reset) {
  if (effect == nullptr || destinations == nullptr || frames <= 0) return;
  const int32_t count = frames * (planar_ != 0 ? 1 : 2);
  ChannelBufferSet set;
  const bool got = effect->ReadFillInput(count, asFloat ? 4 : 2, reset, &set);
  if (!got || set.count != channelCount_) {
    // Another channel count than the engine's: silence, never the block
    // that happened to be in the buffers before.
    for (int32_t c = 0; c < channelCount_; ++c) {
      if (destinations[c] != nullptr) std::memset(destinations[c], 0, static_cast<size_t>(count) * sizeof(float));
    }
    return;
  }
  for (int32_t c = 0; c < channelCount_; ++c) {
    float* dst = destinations[c];
    if (dst == nullptr || set.channels[c] == nullptr) continue;
    if (asFloat) {
      const float* src = static_cast<const float*>(set.channels[c]);
      for (int32_t i = 0; i < count; ++i) dst[i] = src[i] * 32768.0f;
    } else {
      const int16_t* src = static_cast<const int16_t*>(set.channels[c]);
      for (int32_t i = 0; i < count; ++i) dst[i] = static_cast<float>(src[i]);
    }
  }
}

void CDSPEngine::WriteEffectOutput(const float* source, int32_t frames, bool asFloat, bool planar, int32_t channel) {
  if (banks_ == nullptr || source == nullptr || frames <= 0 || channel < 0 || channel >= kEngineMaxChannels) return;
  const int32_t count = frames * (planar ? 1 : 2);
  if (asFloat) {
    float* dst = banks_->floatDestinations[channel];
    if (dst == nullptr) return;
    for (int32_t i = 0; i < count; ++i) dst[i] = source[i] * (1.0f / 32768.0f);
    return;
  }
  int16_t* dst = banks_->wordDestinations[channel];
  if (dst == nullptr) return;
  for (int32_t i = 0; i < count; ++i) {
    float v = source[i];
    if (!(v >= -32767.0f)) v = std::isnan(v) ? 0.0f : -32767.0f;
    if (v > 32767.0f) v = 32767.0f;
    dst[i] = static_cast<int16_t>(v);  // truncates toward 0
  }
}
