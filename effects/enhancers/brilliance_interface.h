#pragma once
// The engine interface of the brilliance enhancer: a kind-9 FFT engine that
// runs its block pipeline (path 4) over the effect's blocks in place. The
// blocks go into the interface's input ring; the pipeline pulls its hops
// from there, one array per channel.
//
// Threads: Configure and the settings on the user-interface thread while
// the engine does not process; ProcessBlock on the playback or offline
// thread, without allocation once Configure ran for the block.
#include <cstdint>
#include <vector>

#include "effects/dynamics/engine_hooks.h"

// The FFT kinds whose pipeline pulls each hop as one array per channel from
// the effect's blocks, and runs in place over them.
class CAECSplitInputInterface : public CAECEngineInterface {
 public:
  using CAECEngineInterface::CAECEngineInterface;
  // EngineEffectLink: one array of `samples` values per channel.
  bool ReadFillInput(int32_t samples, int32_t bytesPerSample, bool reset, ChannelBufferSet* out) override;

 protected:
  // User-interface thread: room for hops of up to `samples`.
  void MakeSplitBuffers(int32_t samples);
  // The block through the pipeline in the kind's processing mode; a reset
  // first primes the run in `primeMode`.
  bool RunPipeline(void* data, bool asFloat, bool reset, int32_t frames, int32_t mode, int32_t primeMode);
  void RunBlock(bool, bool, int32_t) override {}

 private:
  std::vector<float> split_[2];
  std::vector<int16_t> split16_[2];
};

class CAECBrillianceInterface : public CAECSplitInputInterface {
 public:
  explicit CAECBrillianceInterface(CAudioEffect* effect) : CAECSplitInputInterface(9, effect) {}

  // 1 when the effect is given and the engine holds its brilliance
  // settings.
  bool HasSettings(CAudioEffect* effect) const { return effect != nullptr && engine_ != nullptr; }
  // The FFT length "internsolution" selects: 1024 for 2, 2048 for 3, else
  // 512 (rounded when `rounded`, else truncated).
  static int32_t BlockLengthOf(float internsolution, bool rounded);
  // The effect's brilliance values into the engine's settings.
  void LoadSettings();
  // User-interface thread, at play start: the dialog's analysis and drawing
  // spectra and the engine's analysis buffers start from silence, not from
  // what the last run left.
  void ClearAnalysis();

 protected:
  void MakeEngineBuffers(int32_t delay) override;
  bool RunInPlace(void* data, bool asFloat, bool reset, int32_t frames) override;
  // The pipeline reads one frame span ahead of what it delivers.
  int32_t LeadFrames() const override { return lead_; }

 private:
  int32_t lead_ = 0;
};
