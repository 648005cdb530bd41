#pragma once
// The multiband stereo enhancer (id 235): width, pan and gain per band,
// channel levels, inversion and routing, and a maximiser of the side
// signal, through its kind-6 engine interface. It meters its output peaks
// and draws a stereo-image display.
//
// Threads: parameters, presets, graph handles, drawing and engine updates
// on the user-interface thread; ProcessBlock and DoProcess on the playback
// or offline thread, which write the meters.
#include <cstdint>

#include "effects/dynamics/engine_effect.h"
#include "effects/enhancers/enhancer_interface.h"
#include "effects/framework/audio_effect.h"

// The latency rule: F = "filterordnung2"/2 + "filterordnung1"/2 + 2 (integer
// halves) with the band split, else 0; a real-time stream (stream kind bit
// 0x80) reads only F ahead, any other stream F + 256 (with the split) +
// 1422 of the maximiser's preview.
int32_t MultibandEnhancerLatency(bool split, int32_t order1, int32_t order2, bool realTime);

class CMultibandEnhancer : public CEngineEffect<CAECMultibandEnhancerInterface> {
 public:
  explicit CMultibandEnhancer(const TAFXStreamInfo* stream = nullptr);

  const char* GetEffectName() override { return "MB Stereo Enhancer"; }
  AudioEffectId GetEffectId(int = 0) override { return 235; }
  int GetObjectSize() override { return static_cast<int>(sizeof(*this)); }
  int RequestGraphicData(void* context) override;
  // -3 without device context, rectangle or data, else -2 after drawing.
  int DrawGraphic(int key, void* deviceContext, const void* rect, const void* data, uint32_t size) override;
  // Point 0 drives "stereo2", point 1 "maxim2", over x 0..240.
  const int32_t* SetGraphPoint(int index, float value) override;
  float GetGraphPoint(int index) override;
  // The colour (0x00BBGGRR) its stereo picture is drawn in; the rack's
  // module sets the one of its skin.
  void SetMeterColour(uint32_t colour) { colour_ = colour; }
  [[nodiscard]] uint32_t MeterColour() const { return colour_; }
  int OnLocalPlayStart() override;
  int GetLatency(void* query) override;
  int ProcessBlock(uint8_t* buffer, int32_t bytes, EffectWorkBufferSet* buffers) override;
  int DoProcess(uint8_t* buffer, int32_t bytes, void* tempoRecord, EffectWorkBufferSet* buffers) override;
  int OpenDialog(EffectDialogContext* context) override;
  int OnParametersChanged(int32_t id) override;
  int UpdateEngine(uint32_t frameworkBits, uint32_t changeBits, uint32_t* control) override;

 private:
  int ProcessInPlace(uint8_t* buffer, int32_t bytes);
  uint32_t colour_ = 0x000A0AFF;
  int32_t changed_[2] = {-1, -1};
};
