#pragma once
// The engine link of the spectrum effect: a kind-13 engine made on first
// use whose FFT pipeline plays the designer's edits over the effect's
// blocks. The stages are rebuilt for the effect's "sizefftfilter" at every
// play start, and the edit records are taken then for the run; a pass
// through an object in the mix only restarts them.
//
// Threads: OnPlayStart and StopStages on the user-interface thread;
// ProcessBlock on the playback thread under the DSP lock, without
// allocation once OnPlayStart ran.
#include <cstdint>
#include <memory>

#include "effects/dsp/designer_edits.h"
#include "effects/enhancers/brilliance_interface.h"

class CAECSpectrIntInterface : public CAECSplitInputInterface {
 public:
  // Frames from a block's input to its output, whatever the FFT length.
  static constexpr int32_t kLatency = 125712;

  explicit CAECSpectrIntInterface(CAudioEffect* effect) : CAECSplitInputInterface(13, effect) {}
  ~CAECSpectrIntInterface() override;

  // Rebuilds the stages for the effect's stream, "sizefftfilter" (512
  // without an effect) and "modefftfilter", and takes the effect's edit
  // records for the run; the next block restarts the stream. origin: the
  // source frame the stream starts at (an object's chain), or -1 when the
  // stream is not read from a source.
  void OnPlayStart(int64_t origin);
  // A stream that starts again (the next pass through the object) with
  // the stages and records it has: the next block starts afresh at
  // `origin`. Allocates nothing; any thread.
  void RestartStream(int64_t origin);
  // Releases the stages (force: also when they were never prepared).
  void StopStages(bool force);
  // Modes 3: kind 2000 and L/2 x 4 bytes; 4, 6, 9, 11: 2000 and L/2 x 4 -
  // 4; 7: 3000 and L/2 x 16; 8: 3000 and L/2 x 8; other modes answer 0.
  static int GetModeLatency(int32_t mode, int32_t fftLength, int32_t* kind, int32_t* bytes);
  int GetModeLatency(int32_t* kind, int32_t* bytes) const;
  bool StagesPrepared() const { return prepared_; }
  bool InUse() const { return inUse_; }

  // One block of the effect in place: only the stereo formats 6 (16-bit)
  // and 7 (float) are processed, once the stages are prepared; any other
  // block answers 1 untouched. 0 without an engine or for a block longer
  // than the stream's longest.
  int ProcessBlock(uint8_t* data, int32_t bytes, int32_t format);

 protected:
  void MakeEngineBuffers(int32_t delay) override;
  bool RunInPlace(void* data, bool asFloat, bool reset, int32_t frames) override {
    return RunPipeline(data, asFloat, reset, frames, 6, 6);
  }
  // Silence ahead of the input, and the ring's lag behind it: together the
  // effect's latency.
  int32_t LeadFrames() const override { return kLatency - lag_; }
  int32_t ProcessorDelay() const override { return lag_; }

 private:
  void PublishEdits();
  // Where the records are met: by their source positions from the stream's
  // origin when it has one, else by their own positions from the stream's
  // start; "OfflineCalculation" takes the source positions from its own
  // offset. Under the DSP lock once published.
  void PlaceEdits(DesignerEditList* list) const;
  std::unique_ptr<DesignerEditList> edits_;
  int64_t origin_ = -1;
  bool offlineRun_ = false;
  int64_t offlineOffset_ = 0;
  int32_t lag_ = 0;
  bool prepared_ = false;
  bool inUse_ = false;
};
