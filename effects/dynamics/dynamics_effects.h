#pragma once
// The advanced dynamics (ids 237, 400) and the declipper (id 193): they
// declare parameters and presets and hand every block to their engine
// interface, which is made on first need.
//
// Threads: parameters, presets, knobs and engine updates on the
// user-interface thread; ProcessBlock and DoProcess on the playback or
// offline thread.
#include <cstdint>

#include "effects/dynamics/engine_effect.h"
#include "effects/dynamics/engine_hooks.h"
#include "effects/framework/audio_effect.h"

// The look-ahead latency of the advanced dynamics in samples: the shorter
// of attack and release (detectors 1, 2, 3, 7), bounded by the preview
// length and 12000, plus the limiter look-ahead (100 samples at 44.1 kHz)
// when comp_mode bit 2 is set (not for detectors 3 and 6); at most 12000.
int32_t AdvancedDynamicsLatency(int32_t rate, float attackMs, float releaseMs, int32_t previewLength,
                                int32_t timeMode, int32_t compMode);

class CVelDynamics : public CEngineEffect<CAECDynamicsInterface> {
 public:
  explicit CVelDynamics(AudioEffectId id = 237, const TAFXStreamInfo* stream = nullptr);

  const char* GetEffectName() override { return "Advanced Dynamics"; }
  AudioEffectId GetEffectId(int = 0) override { return id_ == 3 ? 237 : id_; }
  int GetObjectSize() override { return static_cast<int>(sizeof(*this)); }
  // Point 0 drives "KnobRatioOld", point 1 "KnobThreshOld", x 0..240.
  const int32_t* SetGraphPoint(int index, float value) override;
  float GetGraphPoint(int index) override;
  int OnLocalPlayStart() override;
  int OnLocalPlayStop() override;
  int ConvertOldParameters() override;
  int GetLatency(void* query) override;
  // 1 applies the knob threshold, ratio and gain; 2 the knob gain; 3 nothing.
  int GetEngineObject(int command, void** out) override;
  int ProcessBlock(uint8_t* buffer, int32_t bytes, EffectWorkBufferSet* buffers) override;
  int DoProcess(uint8_t* buffer, int32_t bytes, void* tempoRecord, EffectWorkBufferSet* buffers) override;
  int OpenDialog(EffectDialogContext* context) override;
  int OnParametersChanged(int32_t id) override;
  int UpdateEngine(uint32_t frameworkBits, uint32_t changeBits, uint32_t* control) override;
  // What the engine's delay lines must give, in samples: the look-ahead
  // they keep (12000) and the reserve the processing holds back (the
  // latency rule from attack, release, preview, detector and limiter at the
  // stream's rate). User-interface thread; true.
  bool GetDelayRequirement(int32_t* delay, int32_t* reserve);

 private:
  int32_t LatencyRule();
  void SetMeters();
  int Process(uint8_t* buffer, int32_t bytes);
  AudioEffectId id_;
  int32_t changed_[2] = {-1, -1};
  float graphX_[2] = {};
};

class CAEDeclipper : public CEngineEffect<CAECDeclipperInterface> {
 public:
  explicit CAEDeclipper(const TAFXStreamInfo* stream = nullptr);

  const char* GetEffectName() override { return "Declipper"; }
  AudioEffectId GetEffectId(int = 0) override { return 193; }
  int GetObjectSize() override { return static_cast<int>(sizeof(*this)); }
  int OnLocalPlayStart() override;
  int OnLocalPlayStop() override;
  int GetLatency(void* query) override;
  // 1 measures the clipping level of the material into parameter 7 (-2
  // without material); 2 and 3 switch the meter feed on and off.
  int GetEngineObject(int command, void** out) override;
  int ProcessBlock(uint8_t* buffer, int32_t bytes, EffectWorkBufferSet* buffers) override;
  int DoProcess(uint8_t* buffer, int32_t bytes, void* tempoRecord, EffectWorkBufferSet* buffers) override;
  int OpenDialog(EffectDialogContext* context) override;
  int UpdateEngine(uint32_t frameworkBits, uint32_t changeBits, uint32_t* control) override;


 private:
  int Process(uint8_t* buffer, int32_t bytes);
};

// The peak of the material the declipper plays (the program installs it at
// start: the audio object with the effect, else the object under the
// cursor, else the current track's sample); false when there is none.
using DeclipMaterialPeakHook = bool (*)(CAudioEffect* effect, float* peak);
void SetDeclipMaterialPeakHook(DeclipMaterialPeakHook hook);
// 20 log10(peak) - 0.1 dB, or -200 without material or for a peak of 0
// (full scale 1.0).
float MeasureClippingLevel(CAudioEffect* declipper);
