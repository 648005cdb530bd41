#pragma once
// The peak meter's analyser: per channel the extremes of each read, a
// smoothed mean square (RMS), the 500 ms maximum and mean RMS, the falling
// level, the held peak and the clipped samples ("overs": samples in runs of
// two or more at full scale). User-interface thread.
#include <vector>

#include "effectui/visual/core/visu_analyzer.h"

namespace rx {

class VisuAnalPeak : public VisuAnalyzer {
 public:
  explicit VisuAnalPeak(VisuWindowList* group) : VisuAnalyzer(group) {}
  // One state per channel: made on a channel-count change, then reset.
  bool SetUpStates(int32_t channels);
  bool Analyse() override;
  bool GetResults(VisuResult& result, VisuRegistration* registration) override;
  bool SetSampleRate(const VisuResult& result) override;
  bool Release() override;
  void Reset(bool full) override;
  // The running words of one channel, or null.
  [[nodiscard]] const MeterState* State(int32_t channel) const;

 private:
  void Process(int32_t frames);
  std::vector<MeterState> states_;
};

}  // namespace rx
