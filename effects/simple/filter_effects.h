#pragma once
// The small real-time filters (ids 120 to 127): one all-pass peaking section
// each, unity far from the centre, the "damping" gain at it. The members
// differ in their ranges, defaults, graph points and starting switch.
#include <cstdint>

#include "effects/framework/audio_effect.h"
#include "effects/framework/design_handover.h"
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
  // Tests: the lock a redesign holds.
  std::mutex& DesignLock() { return design_.DesignLock(); }

 private:
  // What a block runs: made on the settings thread, taken whole by a block.
  struct Design {
    float w[6] = {};        // the section's coefficients
    float gain = 1.0f;      // output gain
    float damping = 0.0f;   // dB at the centre
    uint32_t restarts = 0;  // a new value clears the history
  };
  void DesignSection(int32_t sampleRate, Design* d) const;

  Kind kind_;
  // Settings thread (written under the design lock).
  float f0_ = 0, bandwidth_ = 0, damping_ = 0;
  float designed_[3] = {-1, -1, -1};
  int32_t designedRate_ = 0;
  float gain_ = 1.0f;
  DesignHandover<Design> design_;
  // Audio thread: the coefficients taken and both channels' history.
  rx::dsp::EqFilterSection section_{};
  uint32_t restarts_ = 0;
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
