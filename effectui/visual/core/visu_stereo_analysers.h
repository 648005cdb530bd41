#pragma once
// The correlation and direction meters' analysers: per stereo frame a
// measure of how the channels relate, smoothed, with a low and a high edge
// that follow it more slowly. The result triple is (low, value, high).
// Correlation: 0 equal channels, 0.5 one channel alone, 1 opposite ones.
// Direction: 0.25 left only, 0.5 centre, 0.75 right only.
// User-interface thread.
#include "effectui/visual/core/visu_analyzer.h"

namespace rx {

class VisuAnalCorr : public VisuAnalyzer {
 public:
  explicit VisuAnalCorr(VisuWindowList* group) : VisuAnalyzer(group) {}
  // Resets (`full` as Reset) and sets the per-sample coefficients of the
  // value and the edges from their times.
  void SetTiming(bool full, double rate, double valueMs, double edgeMs);
  bool Analyse() override;
  bool GetResults(VisuResult& result, VisuRegistration* registration) override;
  void Reset(bool full) override;
  // Runs `frames` stereo frames through the meter.
  void Process(const float* frames, int32_t count);
  [[nodiscard]] const float* Triple() const { return result_; }

 private:
  int32_t frames_ = 0;
  float result_[3] = {};
  double value_ = 0, low_ = 0, high_ = 0, measure_ = 0;
  double t1_ = 0, t2_ = 0;
};

class VisuAnalDir : public VisuAnalyzer {
 public:
  explicit VisuAnalDir(VisuWindowList* group) : VisuAnalyzer(group) { Reset(true); }
  void SetTiming(bool full, double rate, double valueMs, double edgeMs);
  bool Analyse() override;
  bool GetResults(VisuResult& result, VisuRegistration* registration) override;
  void Reset(bool full) override;
  void Process(const float* frames, int32_t count);
  [[nodiscard]] const float* Triple() const { return result_; }

 private:
  int32_t frames_ = 0;
  float result_[3] = {0.5f, 0.5f, 0.5f};
  double value_ = 0.5, low_ = 0.5, high_ = 0.5;
  double t1_ = 0, t2_ = 0;
};

// 2.2 / (rate x ln(1 + ms / 1000)): the per-sample step of a meter that
// settles in about `ms`.
[[nodiscard]] double MeterTimingCoefficient(double rate, double ms);

}  // namespace rx
