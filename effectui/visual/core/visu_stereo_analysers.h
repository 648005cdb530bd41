#pragma once
// The correlation and direction meters' analysers: per stereo frame a
// measure of how the channels relate, smoothed, with a low and a high edge
// that follow it more slowly. The result triple is (low, value, high).
// Correlation: 0 equal channels, 0.5 one channel alone, 1 opposite ones.
// Direction: 0.25 left only, 0.5 centre, 0.75 right only.
// User-interface thread.
#include "effectui/visual/core/visu_analyzer.h"

namespace rx {

// What both meters share: the reading of the group's blocks, the result
// triple and its rest value; each meter runs its own measure per frame.
class VisuStereoMeter : public VisuAnalyzer {
 public:
  VisuStereoMeter(VisuWindowList* group, int32_t resultKind, double rest)
      : VisuAnalyzer(group), resultKind_(resultKind), rest_(rest) {
    ResetMeter(true);
  }
  bool Analyse() override;
  bool GetResults(VisuResult& result, VisuRegistration* registration) override;
  void Reset(bool full) override { ResetMeter(full); }
  // Runs `count` stereo frames through the meter.
  virtual void Process(const float* frames, int32_t count) = 0;
  [[nodiscard]] const float* Triple() const { return result_; }

 protected:
  void ResetMeter(bool full);
  void Store() {
    result_[0] = static_cast<float>(low_);
    result_[1] = static_cast<float>(value_);
    result_[2] = static_cast<float>(high_);
  }
  int32_t frames_ = 0;
  float result_[3] = {};
  double value_ = 0, low_ = 0, high_ = 0, measure_ = 0;
  double t1_ = 0, t2_ = 0;

 private:
  int32_t resultKind_;
  double rest_;
};

class VisuAnalCorr : public VisuStereoMeter {
 public:
  explicit VisuAnalCorr(VisuWindowList* group);
  // Resets (`full` as Reset) and sets the per-sample coefficients of the
  // value and the edges from their times.
  void SetTiming(bool full, double rate, double valueMs, double edgeMs);
  void Process(const float* frames, int32_t count) override;
};

class VisuAnalDir : public VisuStereoMeter {
 public:
  explicit VisuAnalDir(VisuWindowList* group);
  void SetTiming(bool full, double rate, double valueMs, double edgeMs);
  void Process(const float* frames, int32_t count) override;
};

// 2.2 / (rate x ln(1 + ms / 1000)): the per-sample step of a meter that
// settles in about `ms`.
[[nodiscard]] double MeterTimingCoefficient(double rate, double ms);

}  // namespace rx
