#pragma once
// The brilliance enhancer (id 239): restores or adds treble by moving the
// band below the minimum frequency up an octave in the spectrum. The effect
// declares the parameters and presets; its kind-9 engine, reached through
// CAECBrillianceInterface, does the processing.
//
// Threads: parameters, presets and engine updates on the user-interface
// thread; ProcessBlock and DoProcess on the playback or offline thread.
#include <cstdint>

#include "effects/dynamics/engine_effect.h"
#include "effects/enhancers/brilliance_interface.h"
#include "effects/framework/audio_effect.h"

class CBrillianceEnhancer : public CEngineEffect<CAECBrillianceInterface> {
 public:
  explicit CBrillianceEnhancer(const TAFXStreamInfo* stream = nullptr);

  const char* GetEffectName() override { return "Brilliance Enhancer"; }
  AudioEffectId GetEffectId(int = 0) override { return 239; }
  int GetObjectSize() override { return static_cast<int>(sizeof(*this)); }
  // "strength" above 0.0001; or, while playback runs, a rack module shows
  // the effect (capability 0x4000) so that its display keeps analysing.
  bool HasAudibleSetting(int flag) override;
  int OnGlobalPlayStart() override;
  int OnLocalPlayStart() override;
  int GetLatency(void* query) override;
  // 1 the interface into out, 2 the analysis defaults, 3 the analysis
  // object; each answers -1 after doing so.
  int GetEngineObject(int command, void** out) override;
  int ProcessBlock(uint8_t* buffer, int32_t bytes, EffectWorkBufferSet* buffers) override;
  int DoProcess(uint8_t* buffer, int32_t bytes, void* tempoRecord, EffectWorkBufferSet* buffers) override;
  int OpenDialog(EffectDialogContext* context) override;
  int OnParametersChanged(int32_t id) override;
  int UpdateEngine(uint32_t frameworkBits, uint32_t changeBits, uint32_t* control) override;

 private:
  int ProcessInPlace(uint8_t* buffer, int32_t bytes);
};
