#pragma once
// The oscilloscope's and the phase scope's analysers: a snapshot of the
// waveform that ends at the audible position, copied frame by frame.
// User-interface thread.
#include "effectui/visual/core/visu_analyzer.h"

namespace rx {

class VisuAnalOsci : public VisuAnalyzer {
 public:
  explicit VisuAnalOsci(VisuWindowList* group, int32_t resultKind = kVisuResultOsci)
      : VisuAnalyzer(group), resultKind_(resultKind) {}
  bool Analyse() override;
  // Needs the result's frame count equal to the frames of the last read.
  bool GetResults(VisuResult& result, VisuRegistration* registration) override;
  void Reset(bool) override { frames_ = 0; }
  [[nodiscard]] int32_t FramesRead() const { return frames_; }

 private:
  int32_t resultKind_;
  int32_t frames_ = 0;
};

class VisuAnalPhase : public VisuAnalOsci {
 public:
  explicit VisuAnalPhase(VisuWindowList* group) : VisuAnalOsci(group, kVisuResultPhase) {}
};

// For each frame the first `n` of its `channels` samples.
void CopyFrames(float* destination, const float* source, int32_t frames, int32_t channels, int32_t n);

}  // namespace rx
