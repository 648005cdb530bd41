#pragma once
// The volume of a stereo signal in three equivalent forms kept consistent:
// the channel levels in dB (ids 0, 1), the channel gains (ids 2, 3) and a
// balance with a master gain (ids 4, 5). The effect only holds them; its
// blocks pass unchanged.
#include "effects/framework/audio_effect.h"

class CVolume : public CAudioEffect {
 public:
  CVolume(float leftGain, float rightGain, const TAFXStreamInfo* stream = nullptr);
  AudioEffectId GetEffectId(int = 0) override { return 192; }
  bool GetParameterRangeById(int32_t id, float* minimum, float* maximum, float* def, int memberId = 0,
                             int occurrence = 0) override;
  float GetParameterValueById(int32_t id, TAFXAutomationQuery* query = nullptr, int memberId = 0,
                              int occurrence = 0) override;
  // Clamps to the id's range; with `notify` the other forms follow.
  void SetParameterValueById(int32_t id, float value, bool notify = true, bool clamp = true, int memberId = 0,
                             int occurrence = 0) override;
  void SetParameterValue(int index, float value, bool notify = true, bool clamp = true, int memberId = 0,
                         int occurrence = 0) override;
  int ProcessBlock(uint8_t*, int32_t, EffectWorkBufferSet*) override { return 0; }

 private:
  void Store(int32_t id, float value);  // clamped, no propagation
  void Propagate(int32_t changed);

  float leftGain_ = 1.0f;
  float rightGain_ = 1.0f;
  float balance_ = 0.0f;
  int32_t master_ = 65535;
};
