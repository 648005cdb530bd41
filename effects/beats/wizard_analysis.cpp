#include "effects/beats/wizard_analysis.h"

#include <algorithm>
#include <vector>

#include "effects/dsp/sample_block_transfer.h"
#include "engine/core/lists.h"
#include "engine/core/records.h"

namespace rx {

bool SetupBeatAnalyzerStream(ProjektInfo* project, int64_t start, int64_t end, BeatAnalyzerStream* stream) {
  if (project == nullptr || stream == nullptr) return false;
  SampleInfo* sample = ListFirstAs<SampleInfo>(&project->pi_Samples);
  if (sample == nullptr) return false;
  BeatAnalyzerStream s;
  s.left = sample;
  if (sample->si_Channels == 2) {
    s.channels = 2;
  } else if (sample->si_Channels == 1) {
    s.right = ListNextAs(sample);
    s.channels = s.right != nullptr ? 2 : 1;
  } else {
    return false;
  }
  s.start = std::max<int64_t>(start, 0);
  s.end = std::min(end, project->pi_Length);
  if (s.end <= s.start) return false;
  s.rate = project->pi_Rate > 0 ? static_cast<float>(project->pi_Rate) : 44100.0f;
  *stream = s;
  return true;
}

int64_t WizardAnalysisSteps(const BeatAnalyzerStream& s) {
  return s.end > s.start ? (s.end - s.start + BeatAnalyzer::kBlock - 1) / BeatAnalyzer::kBlock : 0;
}

bool RunWizardAnalysisBlocks(BeatAnalyzer& analyzer, const BeatAnalyzerStream& s, WizardAnalysisProgress progress,
                             void* user, BeatDetection* found) {
  if (s.left == nullptr || s.channels < 1 || s.end <= s.start) return false;
  const int64_t steps = WizardAnalysisSteps(s);
  std::vector<float> block(static_cast<size_t>(BeatAnalyzer::kBlock * 2));
  analyzer.BeginRun(s.rate, s.start, s.end - s.start);
  int64_t step = 0;
  for (int64_t at = s.start; at < s.end; at += BeatAnalyzer::kBlock) {
    const int64_t n = std::min(BeatAnalyzer::kBlock, s.end - at);
    SampleBlockArgs args;
    args.block = block.data();
    args.left = s.left;
    args.right = s.right;
    args.readEndLimit = s.end;
    args.end = n;
    args.position = at;
    args.readSingleChannel = s.channels == 1 ? 1 : 0;
    args.readFloatScaling = 1;
    if (ReadSampleBlockFloat(args) < 0) return false;
    for (int64_t i = 0; i < n * s.channels; ++i) block[static_cast<size_t>(i)] *= 1.0f / 32768.0f;
    analyzer.FeedBlock(block.data(), n, s.channels);
    if (progress != nullptr && !progress(user, ++step, steps)) return false;
  }
  BeatDetection result = analyzer.FinishRun();
  if (found != nullptr) *found = std::move(result);
  return true;
}

}  // namespace rx
