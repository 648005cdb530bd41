#pragma once
// Small effects for the tests of the framework.
#include "effects/framework/audio_effect.h"

class CountingEffect : public CAudioEffect {
 public:
  explicit CountingEffect(uint32_t switchWord = 0, uint32_t caps = 0x3, const TAFXStreamInfo* s = nullptr)
      : CAudioEffect(switchWord, caps, s) {
    SetEffectIdField(24);
    AddParameter(0, "gain", 0.0f, 10.0f, 1.0f, 0);
    AddParameter(1, "frequency", 20.0f, 20000.0f, 1000.0f, 0);
    AddParameter(2, "meter", -1.0f, 10.0f, -1.0f, 0x1);
    const float none[] = {1.0f, 1000.0f};
    const float loud[] = {5.0f, 100.0f};
    const float bright[] = {2.0f, 8000.0f};
    AddPresetValues("none", none, 2);
    AddPresetValues("loud", loud, 2);
    AddPresetValues("bright", bright, 2);
  }
  int OnParametersChanged(int32_t id) override {
    ++changes;
    lastChanged = id;
    return 1;
  }
  int OnBeforeParameterChange(int32_t, float) override {
    ++beforeChanges;
    return 0;
  }
  int ProcessBlock(uint8_t* buffer, int32_t bytes, EffectWorkBufferSet*) override {
    auto* s = reinterpret_cast<int16_t*>(buffer);
    for (int32_t i = 0; i < bytes / 2; ++i) s[i] = static_cast<int16_t>(s[i] / 2);
    ++blocks;
    return 0;
  }
  int OnLocalPlayStart() override {
    ++engineStarts;
    return 0;
  }
  int OnLocalPlayStop() override {
    ++engineStops;
    return 0;
  }
  void SetId(AudioEffectId id) { SetEffectIdField(id); }

  int changes = 0;
  int beforeChanges = 0;
  int32_t lastChanged = 0;
  int blocks = 0;
  int engineStarts = 0;
  int engineStops = 0;
};
