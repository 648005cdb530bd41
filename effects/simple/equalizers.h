#pragma once
// The four-band parametric equaliser and the ten-band graphic equaliser of
// the chains. Both design their bands with the equaliser band design at the
// effect's own sample rate and run them with the mix's equaliser kernels.
#include <atomic>
#include <cstdint>

#include "effects/framework/audio_effect.h"
#include "effects/framework/design_handover.h"
#include "platform/dsp/eq_design.h"

// Input and output peak levels of a block in dB (-100 for silence).
float BlockPeakDb(const uint8_t* block, int32_t bytes, bool isFloat);

class CParamEQ : public CAudioEffect {
 public:
  static constexpr int kBands = 4;
  static constexpr int kStateSets = 32;
  explicit CParamEQ(const TAFXStreamInfo* stream = nullptr);
  AudioEffectId GetEffectId(int = 0) override { return 102; }
  // Active while a band is audible or the volume is not 0 dB.
  bool IsActive() override;
  int OnLocalPlayStart() override;
  int OnLocalPlayStop() override;
  // 5 and 6 are the input and output meters, as the last block left them.
  float GetParameterValueById(int32_t id, TAFXAutomationQuery* query = nullptr, int memberId = 0,
                              int occurrence = 0) override;
  // Command 1: the response curve drawn into `record` (an rx::eq::EqCurveView;
  // one without a window only designs).
  int GetEngineObject(int command, void** record) override;
  int ProcessBlock(uint8_t* block, int32_t bytes, EffectWorkBufferSet* buffers) override;

  // The designed sections of a state set (tests, the dialog's curve).
  const rx::dsp::EqFilterSection& Section(int set, int band) const { return sets_[set][band]; }
  const rx::dsp::EqBandParams& Band(int band) const { return bands_[band]; }

 private:
  // The bands of the parameters at the stream's rate, into `bands` and
  // `sets` (each set's coefficients; history is kept).
  void DesignBands(bool force, rx::dsp::EqBandParams* bands, rx::dsp::EqFilterSection (*sets)[kBands],
                   int setCount);
  void UpdateCoefficients(bool force);  // audio thread, or before play

  rx::dsp::EqBandParams bands_[kBands] = {};
  int32_t designedRate_ = 0;
  rx::dsp::EqFilterSection sets_[kStateSets][kBands] = {};
  // Audio thread: what this chain block took, and the meters it leaves.
  rx::effects::BlockSettingsGate settingsGate_;
  float blockVolume_ = 0.0f;
  std::atomic<float> meterIn_{-100.0f};
  std::atomic<float> meterOut_{-100.0f};
};

class CGraphicEQ : public CAudioEffect {
 public:
  static constexpr int kBands = 10;
  explicit CGraphicEQ(const TAFXStreamInfo* stream = nullptr);
  AudioEffectId GetEffectId(int = 0) override { return 101; }
  bool IsActive() override;
  int OnLocalPlayStart() override;
  int ProcessBlock(uint8_t* block, int32_t bytes, EffectWorkBufferSet* buffers) override;
  // -1 or "dbScale" redesign every band, a band's parameter that band.
  int OnParametersChanged(int32_t id) override;

  const rx::dsp::EqBandParams& Band(int band) const { return bands_[band]; }
  // Tests: the lock a redesign holds.
  std::mutex& DesignLock() { return design_.DesignLock(); }

 private:
  // What a block runs: made on the settings thread, taken whole by a block.
  struct Design {
    rx::dsp::EqBandParams bands[kBands] = {};
    rx::dsp::EqFilterSection sections[kBands] = {};  // the coefficients count
    uint32_t restarts = 0;                           // a new value clears the history
  };
  void Publish();  // the settings thread's bands and sections, as a design

  // Settings thread.
  rx::dsp::EqBandParams bands_[kBands] = {};
  rx::dsp::EqFilterSection designed_[kBands] = {};
  int32_t designedRate_ = 0;
  std::atomic<bool> audible_{false};
  DesignHandover<Design> design_;
  // Audio thread: the bands and coefficients taken, the history.
  rx::dsp::EqBandParams running_[kBands] = {};
  rx::dsp::EqFilterSection sections_[kBands] = {};
  uint32_t restarts_ = 0;
};
