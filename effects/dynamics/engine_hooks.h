#pragma once
// The engine interfaces of the dynamics, declipper and multiband dynamics
// effects: each owns its CDSPEngine, answers the engine's parameter reads
// from the bound effect and hands each block of the effect to the engine.
//
// Threads: construction, Configure and the set-up on the user-interface
// thread while the engine does not process; ProcessBlock on the playback or
// offline thread, which allocates nothing once Configure ran for the block.
#include <atomic>
#include <cstdint>
#include <vector>

#include "effects/dsp/aec_interface.h"
#include "effects/dsp/band_transfer_record.h"
#include "effects/dsp/declip.h"
#include "effects/dsp/dsp_engine.h"

class CAudioEffect;

// The kinds whose effect hands its blocks over as they are played and whose
// engine pulls its input from a ring the interface fills.
class CAECEngineInterface : public CAECInterface {
 public:
  CAECEngineInterface(int32_t kind, CAudioEffect* effect) : CAECInterface(kind, effect) {}

  // User-interface thread: channels (1 or 2), the longest block in frames
  // and the delay the kind reads ahead (-1: the kind's own); makes the
  // engine's buffers and sets its state up.
  void Configure(int32_t channels, int32_t blockFrames, int32_t delay);
  // The same for the effect's stream: its channels (`channelsWithoutFormat`
  // while it has no format) and its longest block, the kind's own delay.
  void ConfigureForStream(int32_t channelsWithoutFormat);
  // Any thread: the next block starts the engine afresh.
  void RequestReset() { resetRequested_.store(true, std::memory_order_release); }
  void Stop() { RequestReset(); }

  // User-interface thread: frames by which a block's input reaches the
  // output when the stream gives nothing ahead of the block (the input
  // queue starts with the silence the engine reads beyond its block).
  int32_t LiveDelay() const { return LeadFrames() + ProcessorDelay(); }
  // User-interface thread, after a change of the effect's latency: the
  // queue's lead is lengthened by what the effect reports beyond its live
  // delay, so that the output arrives exactly at the reported latency.
  void AlignToReportedLatency();
  // User-interface thread, also while blocks run (the delay-line kinds):
  // with no reset pending, asks the effect for its delay requirement. When
  // the first line cannot hold its reserve beside the stage ((capacity -
  // stage length - 14100) / 2 below the reserve) the next block starts
  // afresh and the answer is 1; otherwise the delay becomes the engine's
  // and its lines', *outChanged is set (when given) and the answer is 0.
  // Also 0 without a requirement or delay lines.
  int32_t CheckLatency(int32_t* outChanged);
  // Any thread: whether the next block starts afresh.
  bool ResetPending() const { return resetRequested_.load(std::memory_order_acquire); }

  // Audio thread: one block of interleaved frames in place (float full
  // scale 1.0, or 16-bit). False when the engine is missing or the block
  // does not fit what Configure made.
  bool ProcessBlock(void* data, int32_t frames, int32_t channels, bool asFloat);

  // EngineEffectLink
  int32_t GetEffectBlockSamples() override { return blockFrames_; }
  bool ReadFillInput(int32_t samples, int32_t bytesPerSample, bool reset, ChannelBufferSet* out) override;
  void RequestEngineUpdate(uint32_t) override {}
  // Real time when the effect's stream is (stream flag 0x80); an offline
  // run reads ahead and stops on the program's run flag.
  bool RunsInRealTime() override;
  DynamicsStatistics* Statistics() override { return &statistics_; }

 protected:
  // The kind's block (audio thread).
  virtual void RunBlock(bool asFloat, bool reset, int32_t frames) = 0;
  // The kind's set-up after the buffers were made (user-interface thread).
  virtual void SetUp() {}
  // The delay and the reserve in samples the effect asks of the delay lines
  // (user-interface thread); false when it asks nothing.
  virtual bool DelayRequirement(int32_t* /*delay*/, int32_t* /*reserve*/) { return false; }
  // Frames of silence the input starts with after a reset: what the kind
  // reads beyond its block at a reset, since a live stream has nothing
  // ahead to give.
  virtual int32_t LeadFrames() const { return 0; }
  // Frames the engine's own processing adds behind its input (user-interface
  // thread).
  virtual int32_t ProcessorDelay() const { return 0; }
  // The engine's buffers for the configured channels (user-interface
  // thread): the delay-line kinds size their lines for `delay`.
  virtual void MakeEngineBuffers(int32_t delay);
  // The block in place once its input is in the ring (audio thread): the
  // delay-line kinds write through their banks. False when the engine has
  // nothing to run the block with.
  virtual bool RunInPlace(void* data, bool asFloat, bool reset, int32_t frames);
  // The next `bytes` of input from the ring, silence where it ran dry; null
  // when more is asked than Configure made room for (audio thread).
  const uint8_t* TakeInput(int64_t bytes);

  int32_t blockFrames_ = 2048;
  int32_t channels_ = 0;

 private:
  // The processors' level statistics of one block: taken by one band at a
  // time on the audio thread, read for the meters after the block.
  class BlockStatistics : public DynamicsStatistics {
   public:
    DynamicsStatRecord* Acquire(int32_t* count) override {
      if (inUse_.exchange(true, std::memory_order_acquire)) return nullptr;
      *count = kRecords;
      return records_;
    }
    void Release() override { inUse_.store(false, std::memory_order_release); }

   private:
    static constexpr int32_t kRecords = 100;
    DynamicsStatRecord records_[kRecords] = {};
    std::atomic<bool> inUse_{false};
  };
  void Push(const uint8_t* bytes, int64_t count);
  BlockStatistics statistics_;
  std::atomic<bool> resetRequested_{true};
  // Frames of silence added to the lead, taken at the next reset.
  static constexpr int32_t kMostPadding = 12000;
  std::atomic<int32_t> padding_{0};
  // The effect's input on its way to the engine: a ring of bytes, sized by
  // Configure, and the contiguous copy a read hands out.
  std::vector<uint8_t> fifo_;
  int64_t fifoRead_ = 0;
  int64_t fifoFill_ = 0;
  std::vector<uint8_t> readCopy_;
  int32_t bytesPerFrame_ = 0;
  bool blockIsFloat_ = true;
};

class CAECDynamicsInterface : public CAECEngineInterface {
 public:
  explicit CAECDynamicsInterface(CAudioEffect* effect) : CAECEngineInterface(7, effect) {}
  // The parameters to the processor (after a parameter change).
  void UpdateState() {
    if (engine_ == nullptr) return;
    engine_->UpdateDynamicsState();
    AlignToReportedLatency();
  }

 protected:
  void RunBlock(bool asFloat, bool reset, int32_t frames) override {
    engine_->ProcessDynamicsBlock(asFloat, reset, frames, true);
  }
  void SetUp() override { UpdateState(); }
  bool DelayRequirement(int32_t* delay, int32_t* reserve) override;
  // In real time the engine holds its input back rather than reading ahead.
  int32_t ProcessorDelay() const override { return engine_ != nullptr ? engine_->DynamicsProcessorDelay() : 0; }
};

class CAECDeclipperInterface : public CAECEngineInterface {
 public:
  explicit CAECDeclipperInterface(CAudioEffect* effect) : CAECEngineInterface(15, effect) {}
  void SetMeterFeed(bool on);
  // The real-time declipper has no editor: tells the user so (an OK box)
  // and answers 2. User-interface thread.
  int OpenDialog();

 protected:
  void RunBlock(bool asFloat, bool reset, int32_t frames) override;
  int32_t LeadFrames() const override { return kDeclipDelay + kDeclipPreRoll; }
  // The level adjustment's limiter, when it is in the path.
  int32_t ProcessorDelay() const override;
};

class CAECMultibandDynInterface : public CAECEngineInterface {
 public:
  explicit CAECMultibandDynInterface(CAudioEffect* effect) : CAECEngineInterface(8, effect) {
    BindEffect(effect);
    (void)UpdateBandRecord();
  }
  // Lets the engine's bridge read and write the band parameters of effect;
  // only a multiband dynamics effect is taken. User-interface thread.
  void BindEffect(CAudioEffect* effect);
  // Band 1..4 settings from the effect's per-band parameters to its
  // processor and back (the engine's band synchronisation); all bands for
  // 0, which also re-reads the bypass, preview and volume the blocks use.
  // Nothing while a preset is loading; keepEffectValues: nothing written
  // back. User-interface thread.
  void UpdateBandStates(int32_t band, bool keepEffectValues = false);
  // keepTaps: the crossover taps stay as they are.
  void DesignCrossovers(bool keepTaps);
  // The current level (the last peak, 1.0 full scale) of the four band
  // processors into out[0..3] when count allows; answers 1. Audio thread:
  // reads the states the blocks run on.
  int32_t GetBandLevels(float* out, int32_t count);
  // User-interface thread, also while blocks run: the band record the
  // blocks play with, filled from the effect through the engine's bridge
  // (factors, bypass, dialog flag, preview, volume, band processors), and
  // the effect's "FilterType" as the filter type the next design builds,
  // its "MuteFlag" and "Band" as the solo the blocks play. 0 without a
  // bridge effect, else 1.
  int32_t UpdateBandRecord();
  const BandTransferRecord& BandRecord() const { return record_; }
  // User-interface thread: a crossover change waits for the next set-up.
  void MarkRestartPending();

 protected:
  void RunBlock(bool asFloat, bool reset, int32_t frames) override {
    engine_->ProcessMultibandDynamicsBlock(asFloat, reset, frames, record_);
  }
  void SetUp() override;
  bool DelayRequirement(int32_t* delay, int32_t* reserve) override;
  // Enough that the chunks the engine pulls never outrun the input.
  int32_t LeadFrames() const override { return 12000 + 1024 + 4000 + 3 * 2048 + blockFrames_; }

 private:
  BandTransferRecord record_;
};
