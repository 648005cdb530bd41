#pragma once
// A served effect for engine tests: plays a fixed signal from its start,
// records the sizes it was asked for, and answers parameters from a map.
#include <cstdint>
#include <map>
#include <vector>

#include "effects/dsp/dsp_engine.h"

class SignalLink : public EngineEffectLink {
 public:
  // Interleaved frames of `channels` (1: planar mono or one ring per call).
  std::vector<float> signal;  // float samples, full scale 1.0
  int32_t blockSamples = 2048;
  int32_t channels = 1;
  bool realTime = false;
  std::map<int32_t, float> parameters;
  std::vector<int32_t> reads;  // samples per request
  std::vector<bool> resets;
  int64_t position = 0;
  std::vector<float> buffer[2];

  // Room for the records and blocks, so that a block allocates nothing here.
  SignalLink() {
    reads.reserve(4096);
    resets.reserve(4096);
    for (std::vector<float>& b : buffer) b.reserve(1 << 16);
  }

  int32_t GetEffectBlockSamples() override { return blockSamples; }
  bool ReadFillInput(int32_t samples, int32_t bytesPerSample, bool reset, ChannelBufferSet* out) override {
    reads.push_back(samples);
    resets.push_back(reset);
    if (reset) position = 0;
    if (bytesPerSample != 4) return false;
    out->count = channels;
    for (int32_t c = 0; c < channels; ++c) {
      buffer[c].assign(static_cast<size_t>(samples), 0.0f);
      for (int32_t i = 0; i < samples; ++i) {
        const int64_t at = (position + i) * channels + c;
        if (at < static_cast<int64_t>(signal.size())) buffer[c][static_cast<size_t>(i)] = signal[static_cast<size_t>(at)];
      }
      out->channels[c] = buffer[c].data();
    }
    position += samples;
    return true;
  }
  void RequestEngineUpdate(uint32_t) override {}
  float GetEngineParameter(int32_t id) override {
    const auto it = parameters.find(id);
    return it != parameters.end() ? it->second : 0.0f;
  }
  void SetEngineParameter(int32_t id, float value) override { parameters[id] = value; }
  bool RunsInRealTime() override { return realTime; }
};
