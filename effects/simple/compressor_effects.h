#pragma once
// The small time-domain compressor: below the threshold the level rises by
// the ratio, above it runs linearly up to full scale, with attack and
// release ramps, an optional gate, an output volume and level meters.
#include <atomic>
#include <cstdint>

#include "effects/framework/audio_effect.h"
#include "effects/framework/chain_block_epoch.h"
#include "effects/framework/design_handover.h"

class CCompressor : public CAudioEffect {
 public:
  explicit CCompressor(const TAFXStreamInfo* stream = nullptr);
  AudioEffectId GetEffectId(int = 0) override { return 81; }
  bool IsActive() override;
  int DefineParameters() override;
  bool GetParameterRangeById(int32_t id, float* minimum, float* maximum, float* def, int memberId = 0,
                             int occurrence = 0) override;
  // Ids 6 and 7 the channels' levels, 8 and 9 their gains, in dB; each read
  // decays its meter and asks for meters for the next few blocks.
  float GetParameterValueById(int32_t id, TAFXAutomationQuery* query = nullptr, int memberId = 0,
                              int occurrence = 0) override;
  int OnLocalPlayStart() override;
  int OnLocalPlayStop() override;
  void OnReset() override;
  // -8 for no data or fewer than 4 bytes, -6 when there is nothing to do.
  int ProcessBlock(uint8_t* block, int32_t bytes, EffectWorkBufferSet* buffers) override;
  int OnParametersChanged(int32_t id) override;

  // The ramp of a channel, for tests: the current gain and the ramp lengths.
  float ChannelGain(int channel) const { return channels_[channel].gain; }
  float AttackSamples() { return design_.Staged().channel.attack; }
  // Tests: the lock a redesign holds.
  std::mutex& DesignLock() { return design_.DesignLock(); }

 protected:
  int32_t changed_[2] = {-1, -1};

 private:
  // The part of a channel the settings make (both channels alike).
  struct ChannelDesign {
    float attack = 0, release = 0;  // samples
    float gate = 0;                 // 16-bit units
    float ratio = 1, knee = 0, slope = 0, slopeRest = 0;
    int32_t segmentLength = 1;
  };
  // What a block runs: made on the settings thread, taken whole by a block.
  struct Design {
    ChannelDesign channel;
    float volume = 1.0f;
    uint32_t mode = 0;      // 1 compress, 4 volume only
    bool gated = false;     // the gate is on
    uint32_t restarts = 0;  // a new value restarts the ramps
    uint32_t clears = 0;    // a new value forgets the last design too
  };
  struct Channel : ChannelDesign {
    float segmentPeak = 0, previousPeak = 0, carriedPeak = 0;
    float gain = 1, step = 0;
    int32_t counter = 1;
  };
  void Compress(Channel& c, uint8_t* block, int32_t frames, int frameValues, bool isFloat, int channel, float volume,
                bool gated);
  void TakeDesign(const Design& d);  // audio thread

  // 1 compress, 2 meters wanted, 4 volume only. Both threads change it (the
  // settings its bits 1 and 4, the blocks and meter reads bit 2): each
  // change is one atomic step, so a block never sees a half-made mode.
  std::atomic<uint32_t> mode_{0};
  float volume_ = 1.0f;
  int32_t rampRate_ = 0;  // the rate the ramp lengths were made for
  DesignHandover<Design> design_;
  // Audio thread.
  Channel channels_[2];
  float runningVolume_ = 1.0f;
  uint32_t runningMode_ = 0;
  uint32_t restarts_ = 0, clears_ = 0;
  // Whether the gate is on, as the design the block runs says (both
  // channels and every piece of a chain block gate alike).
  bool runningGated_ = false;
  std::atomic<uint32_t> meters_[4] = {};  // levels left, right, gains left, right
  int meterBlocks_ = 0;
};

// The rack's compressor: point 0 drives "ratio", point 1 "threshold".
class CEasyCompressor : public CCompressor {
 public:
  using CCompressor::CCompressor;
  const int32_t* SetGraphPoint(int index, float position) override;
  float GetGraphPoint(int index) override;
};

// Made for the ids 84 to 88 (the factory applies preset id - 84); reports 84.
class CCompressorNone : public CEasyCompressor {
 public:
  using CEasyCompressor::CEasyCompressor;
  AudioEffectId GetEffectId(int = 0) override { return 84; }
};
