#pragma once
// The multiband advanced dynamics (id 238): band-split and per-band
// dynamics parameters, three simple knobs, knob, de-esser and tape-decoder
// presets, and per-band meters, over the multiband engine interface.
//
// Threads: parameters, presets and engine updates on the user-interface
// thread; ProcessBlock and DoProcess on the playback or offline thread.
#include <cstdint>

#include "effects/dynamics/engine_effect.h"
#include "effects/dynamics/engine_hooks.h"
#include "effects/framework/audio_effect.h"

// The latency in samples: the smallest look-ahead of the bands in use, the
// crossovers' delays from the filter orders, and 256.
int32_t MultibandDynamicsLatency(CAudioEffect* effect, int32_t rate);

class CMultibandDynAdv : public CEngineEffect<CAECMultibandDynInterface> {
 public:
  explicit CMultibandDynAdv(const TAFXStreamInfo* stream = nullptr);

  const char* GetEffectName() override { return "Multiband Advanced Dynamics"; }
  AudioEffectId GetEffectId(int = 0) override { return 238; }
  int GetObjectSize() override { return static_cast<int>(sizeof(*this)); }
  bool HasAudibleSetting(int flag) override;
  bool GetParameterRangeById(int32_t id, float* minimum, float* maximum, float* def, int memberId = 0,
                             int occurrence = 0) override;
  float GetParameterValueById(int32_t id, TAFXAutomationQuery* query = nullptr, int memberId = 0,
                              int occurrence = 0) override;
  void SetParameterValueById(int32_t id, float value, bool notify = true, bool clamp = true, int memberId = 0,
                             int occurrence = 0) override;
  void ApplyPreset(int index, int ignored = 0) override;
  AudioEffectPreset* FindMatchingPreset(int* index) override;
  int OnLocalPlayStart() override;
  int OnLocalPlayStop() override;
  int GetLatency(void* query) override;
  int ProcessBlock(uint8_t* buffer, int32_t bytes, EffectWorkBufferSet* buffers) override;
  int DoProcess(uint8_t* buffer, int32_t bytes, void* tempoRecord, EffectWorkBufferSet* buffers) override;
  int OpenDialog(EffectDialogContext* context) override;
  int OnParametersChanged(int32_t id) override;
  // The bypass switch is one of the values the blocks read from a cache.
  uint32_t SetSwitchFlags(uint32_t word, bool notify) override;
  int UpdateEngine(uint32_t frameworkBits, uint32_t changeBits, uint32_t* control) override;
  // What the engine's delay lines must give, in samples: the look-ahead
  // they keep (12000) and the reserve the bands hold back (the latency
  // rule). User-interface thread; true.
  bool GetDelayRequirement(int32_t* delay, int32_t* reserve);

 private:
  int32_t StreamRateOr44100();
  void StoreQuietly(int32_t id, float value) { CAudioEffect::SetParameterValueById(id, value, false, true); }
  void ResetQuietly();
  void ApplyKnob(int32_t knob, float x);
  void StoreBandSettings(const float (*rows)[14]);
  void ClearMeters();
  int Process(uint8_t* buffer, int32_t bytes);

  float levels_[8] = {};
  float reductions_[8] = {};
  bool skip_ = false;
  bool suppress_ = false;
  bool applyingPreset_ = false;
};
