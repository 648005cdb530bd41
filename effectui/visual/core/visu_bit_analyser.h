#pragma once
// The bit meter's analyser: how many bits the samples use, the smallest b
// for which every sample x makes x * 2^(b-1) a whole number, held for a
// while and then falling by one bit per sample. A sample no number of bits
// describes (not a number, infinite, or finer than 32 bits) counts as more
// than 32 bits (b stops at 33). User-interface thread.
#include "effectui/visual/core/visu_analyzer.h"

namespace rx {

inline constexpr int32_t kVisuMaxBits = 33;

class VisuAnalBit : public VisuAnalyzer {
 public:
  explicit VisuAnalBit(VisuWindowList* group) : VisuAnalyzer(group) {}
  // Resets (`full` as Reset) and holds a count for holdMs.
  void SetTiming(bool full, double rate, double holdMs);
  bool Analyse() override;
  bool GetResults(VisuResult& result, VisuRegistration* registration) override;
  void Reset(bool full) override;
  // Runs `count` samples through the meter.
  void Process(const float* samples, int64_t count);
  [[nodiscard]] const VisuBitState& State() const { return state_; }

 private:
  int32_t frames_ = 0;
  VisuBitState state_;
  int32_t bits_ = 0;
  int64_t counter_ = 0;
  int64_t hold_ = 0;
};

}  // namespace rx
