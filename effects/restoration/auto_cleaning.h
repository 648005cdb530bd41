#pragma once
// Automatic cleaning: counts what an offline declick pass removed, decides
// from the counts and from the noise analysis how to set the declicker,
// decrackler, denoiser and dehisser, and writes the decisions into effect
// chains. Everything here runs on the user-interface thread.
#include <cstdint>
#include <functional>
#include <vector>

#include "effects/restoration/cleaning_records.h"

class CAudioEffect;

// Counts the clicks in the residual (unprocessed minus declicked, 16-bit
// scale) of one block: a click starts where |residual| exceeds 3.0 and ends
// after 101 values at or below it. Without a position list the first and
// last 100 values are skipped. Adds to the statistics.
void CountResidualClicks(const float* residual, int32_t count, ClickStatistics* stats);

// One block of the click measurement: fills `residual` (one buffer per
// channel, `frames` values each) with unprocessed minus declicked
// material from frame `start`; false when it cannot.
using ResidualBlockSource = std::function<bool(int64_t start, int32_t frames, float* const* residual)>;

inline constexpr int32_t kCleaningBlockFrames = 200000;

// Measures the clicks of frames [start, end) at `rate` through `source`,
// in blocks of 200000 frames; a range shorter than a block is measured as
// one partial block. False, with nothing counted, when a block fails.
// `display` (may be null) gets the clicks per minute after each block and
// the first half of the progress.
[[nodiscard]] bool MeasureClickStatistics(const ResidualBlockSource& source, int channels, int64_t start,
                                          int64_t end, int rate, ClickStatistics* stats,
                                          const CleaningDisplay& display = nullptr);

void DecideDeclickSettings(ClickStatistics* stats);

// A declick decision that takes out of the material more than three times
// what the light measuring pass found is replacing the material rather than
// repairing clicks (dense fine crackle under the decrackler's higher
// levels): the crackle level, then the declicker's strength, is lowered
// until it does not. `removed` answers the energy the settings take out of
// the first measured block (negative: cannot tell), `found` that of the
// light pass. Answers whether the decision was lowered.
bool LimitDeclickSettings(ClickStatistics* stats, double found,
                          const std::function<double(const ClickStatistics&)>& removed);
void DecideNoiseSettings(NoiseAnalysisResult* result);

// Writes the decisions into every chain (effects found by id) whose keep bit
// is clear, and sets the switched-on bits of AutoCleanFlags. `noise` may be
// null when the denoiser and dehisser are kept.
void ApplyCleaningSettings(const std::vector<CAudioEffect*>& chains, const ClickStatistics& clicks,
                           const NoiseAnalysisResult* noise);

// The three stages for one piece of material. A measurement that fails
// leaves every effect as it was (false).
struct CleaningMeasurement {
  ResidualBlockSource clicks;  // the offline declick pass
  int channels = 1;
  int64_t start = 0, end = 0;
  int rate = 44100;
  // The noise analysis (channel profiles, bands, hum); false on failure.
  std::function<bool(NoiseAnalysisResult*)> noise;
  // The first block of the click measurement rendered with the declicker
  // and decrackler as `decided` sets them, as residual like `clicks` gives
  // it; null: the decisions are taken as the tables give them.
  std::function<bool(const ClickStatistics& decided, int64_t start, int32_t frames, float* const* residual)>
      decidedClicks;
  // The caller's click record (may be null): the measurement starts from
  // it (its sensitivity, its position list that receives every click) and
  // it receives the statistics once the measurement succeeded.
  ClickStatistics* clickRecord = nullptr;
};
[[nodiscard]] bool AutoSetCleaningParameters(const CleaningMeasurement& measure, const std::vector<CAudioEffect*>& chains);
