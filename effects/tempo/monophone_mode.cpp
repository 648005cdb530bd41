#include "effects/tempo/monophone_mode.h"

#include <algorithm>
#include <cmath>

#include "effects/tempo/pitch_marks.h"

namespace rx::tempo {

namespace {

// The longest period a grain spans, twice: the mark after the source
// position must be known.
constexpr int64_t kGrainReach = 6000;

}  // namespace

void KeepAnalysisAhead(const MonophoneModeJob& job, MonophoneModeState* state) {
  if (!state || !job.analysis || !job.source.read || job.blockEnd <= job.blockStart) return;
  SpectralAnalysisBlock* analysis = job.analysis;
  if (job.first) {
    ResetPitchAnalysis(analysis);
    state->analysed = 0;
  }
  // Where the main voice will be in the source at the block end, and the
  // analysis's own delay beyond it: a frame and a half (the frame that
  // takes a sample in, and an analysis segment of a frame's length at the
  // analysis rate) and a hop, rounded up to two frames.
  const double readRatio = 1.0 / (job.blockRatio == 0.0 ? 1.0 : job.blockRatio);
  const MonophoneSlot& main = state->voices.slots[0];
  double sourceEnd = static_cast<double>(job.blockEnd) * readRatio;
  if (main.started && !job.first)
    sourceEnd = main.clock * main.readRatio + main.origin +
                (static_cast<double>(job.blockEnd) - main.clock) * readRatio;
  const int64_t target = static_cast<int64_t>(std::ceil(std::max(sourceEnd, 0.0))) + 2LL * analysis->longLength +
                         kGrainReach;
  const float scale = job.sixteenBitUnits ? 1.0f / 32768.0f : 1.0f;
  while (analysis->ready && state->analysed < target) {
    const int32_t n = static_cast<int32_t>(std::min<int64_t>(MonophoneModeState::kChunk, target - state->analysed));
    const int32_t got = std::clamp(job.source.read(job.source.user, state->chunk, state->analysed, n), 0, n);
    std::fill(state->chunk + 2 * got, state->chunk + 2 * n, 0.0f);
    if (scale != 1.0f)
      for (int32_t i = 0; i < 2 * n; ++i) state->chunk[i] *= scale;
    AnalysePitchMarks(analysis, state->chunk, nullptr, n, false, state->analysed);
    state->analysed += n;
  }
}

int MonophoneModeBlock(const MonophoneModeJob& job, MonophoneModeState* state, float* gain) {
  if (gain) *gain = 1.0f;
  if (!state || !job.grains || !job.analysis || !job.source.read || job.blockEnd <= job.blockStart) return 0;
  KeepAnalysisAhead(job, state);
  const SpectralAnalysisBlock* analysis = job.analysis;
  MonophoneBlockArgs args;
  PitchMarksForBlock(*analysis, &args);
  args.blockStart = job.blockStart;
  args.blockEnd = job.blockEnd;
  args.first = job.first;
  args.blockRatio = job.blockRatio;
  args.fixedPitchRatio = job.fixedPitchRatio;
  args.mode = job.mode;
  args.effect = job.effect;
  args.sampleRate = job.sampleRate;
  return MonophoneVoicesBlock(*job.grains, job.source, args, job.voiceCount, &state->voices, gain);
}

}  // namespace rx::tempo
