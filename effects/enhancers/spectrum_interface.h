#pragma once
// The engine link of the spectrum effect: a kind-13 engine made on first
// use, its stages rebuilt for the effect's "sizefftfilter" at every restart,
// and the latency each engine mode gives.
//
// Threads: OnPlayStart, StopStages, ResetStream and PrepareStages on the
// user-interface thread; ProcessBlock on the playback thread under the
// DSP lock.
#include <cstdint>

#include "effects/dsp/aec_interface.h"

class CAECSpectrIntInterface : public CAECInterface {
 public:
  explicit CAECSpectrIntInterface(CAudioEffect* effect) : CAECInterface(13, effect) {}
  ~CAECSpectrIntInterface() override { StopStages(true); }

  // Rebuilds the stages for the effect's "sizefftfilter" (512 without an
  // effect) and "modefftfilter"; the next block restarts the stream.
  void OnPlayStart();
  // Releases the stages (force: also when they were never prepared).
  void StopStages(bool force);
  // Modes 3: kind 2000 and L/2 x 4 bytes; 4, 6, 9, 11: 2000 and L/2 x 4 -
  // 4; 7: 3000 and L/2 x 16; 8: 3000 and L/2 x 8; other modes answer 0.
  static int GetModeLatency(int32_t mode, int32_t fftLength, int32_t* kind, int32_t* bytes);
  int GetModeLatency(int32_t* kind, int32_t* bytes) const;
  void ResetStream(int32_t fftLength);
  void PrepareStages();
  bool StagesPrepared() const { return prepared_; }
  bool InUse() const { return inUse_; }

  // One block of the effect in place: only the stereo formats 6 (16-bit)
  // and 7 (float) are processed; any other answers 1 untouched. 0 without
  // an engine.
  int ProcessBlock(uint8_t* data, int32_t bytes, int32_t format);

  int32_t GetEffectBlockSamples() override { return 0; }
  bool ReadFillInput(int32_t, int32_t, bool, ChannelBufferSet*) override { return false; }
  void RequestEngineUpdate(uint32_t) override {}

 private:
  bool restart_ = true;
  bool prepared_ = false;
  bool inUse_ = false;
};
