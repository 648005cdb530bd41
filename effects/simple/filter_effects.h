#pragma once
// The small real-time filters (ids 120 to 127): one all-pass peaking section
// each, unity far from the centre, the "damping" gain at it. The members
// differ in their ranges, defaults, graph points and starting switch.
#include <cstdint>
#include <mutex>

#include "effects/framework/audio_effect.h"
#include "platform/dsp/eq_design.h"

class CParametricEQ : public CAudioEffect {
 public:
  struct Range {
    float minimum, maximum, def;
  };
  struct Kind {
    AudioEffectId id;
    Range frequency, damping, quality, volume;
    bool startsOn;
    int32_t secondPoint;  // parameter of graph point 1; -1 no graph points
  };
  CParametricEQ(const Kind& kind, const TAFXStreamInfo* stream);
  AudioEffectId GetEffectId(int = 0) override { return kind_.id; }
  bool IsActive() override;
  int DefineParameters() override;
  const int32_t* SetGraphPoint(int index, float position) override;
  float GetGraphPoint(int index) override;
  int OnLocalPlayStart() override;
  void OnReset() override;
  int ProcessBlock(uint8_t* block, int32_t bytes, EffectWorkBufferSet* buffers) override;
  int OnParametersChanged(int32_t id) override;

  float CentreFrequency() const { return f0_; }
  float OutputGain() const { return gain_; }

 private:
  void Design(int32_t sampleRate);  // under processLock_

  Kind kind_;
  std::mutex processLock_;
  float f0_ = 0, bandwidth_ = 0, damping_ = 0;
  float designed_[3] = {-1, -1, -1};
  int32_t designedRate_ = 0;
  rx::dsp::EqFilterSection section_{};  // coefficients and both channels' history
  float gain_ = 1.0f;
  int32_t changed_[2] = {-1, -1};
};

// The kind an id is made as (null for another id): 120 is made as 122.
const CParametricEQ::Kind* FindFilterKind(AudioEffectId id);

// The members by name: they differ only in their row of the kind table.
template <AudioEffectId kId>
class CFilterKind : public CParametricEQ {
 public:
  explicit CFilterKind(const TAFXStreamInfo* stream) : CParametricEQ(*FindFilterKind(kId), stream) {}
};
using CFilterNone = CFilterKind<122>;
using CFilterWah = CFilterKind<123>;
using CFilterLowCut = CFilterKind<124>;
using CFilterHighCut = CFilterKind<125>;
using CFilterMidBoost = CFilterKind<126>;
using CFilterHighBoost = CFilterKind<127>;
