#pragma once
// The room reverb engine the reverb effect hands its parameters to in its
// room modes. The engine's rooms are not written yet: it takes its settings
// and leaves every block as it is.
#include <cstdint>

namespace rx::dsp {

struct RoomReverbSettings {
  float firstReflectionMs = 10.0f;
  float reverbTimeMs = 50.0f;
  float mix = 0.5f;
  float cutoff = 0.5f;
  int32_t room = 1;
  float predelay = 0.5f;
  float earlyTailMix = 0.5f;
  float diffusion = 0.5f;
  float width = 0.5f;
  float damping = 0.5f;
  float fullDry = 0.0f;
};

class RoomReverbEngine {
 public:
  void SetSampleRate(int32_t rate) { rate_ = rate; }
  int32_t SampleRate() const { return rate_; }
  // Not on the audio thread.
  bool Configure(int32_t rate, const RoomReverbSettings& settings) {
    rate_ = rate;
    settings_ = settings;
    return true;
  }
  void Prepare() { prepared_ = true; }
  void Stop() { prepared_ = false; }
  void Reset() {}
  bool IsActive() const { return true; }
  // Audio thread: stereo float blocks only; others pass unchanged.
  void Process(float* /*frames*/, int32_t /*frameCount*/, bool /*stereo*/, bool /*isFloat*/) {}
  const RoomReverbSettings& Settings() const { return settings_; }

 private:
  int32_t rate_ = 44100;
  bool prepared_ = false;
  RoomReverbSettings settings_;
};

}  // namespace rx::dsp
