#include "effects/beats/wizard_analysis.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "effects/beats/beat_lists.h"
#include "effects/beats/beat_wizard_state.h"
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

bool RunTempoAnalysis(BeatAnalyzer& analyzer, const BeatAnalyzerStream& s, BeatWizardState& state, int mode,
                      WizardAnalysisProgress progress, void* user, BeatDetection* found, float* tempo) {
  BeatDetection result;
  int followed = -1;
  float fallback = 0.0f;
  if (mode == 1) {
    if (!RunWizardAnalysisBlocks(analyzer, s, progress, user, &result)) return false;
    followed = analyzer.FollowedAgent();
    fallback = analyzer.Candidates().fallback;
  }
  float t = followed >= 0 ? result.tempo : 0.0f;
  int status = kAnalysisFollowed;
  if (t == 0.0f) {
    status = kAnalysisFallback;
    t = result.tempo = fallback;
  }
  if (t == 0.0f) {
    status = kAnalysisDefault;
    t = 120.0f;
  }
  state.followedAgent = followed >= 0 ? followed : -999;
  state.analysisStatus = status;
  // The alternatives from the agents that ran near the tempo's multiples.
  state.alternatives.Clear();
  if (followed >= 0 && analyzer.Agents() != nullptr) {
    const BeatAgentPool& pool = *analyzer.Agents();
    const AgentCandidates& c = analyzer.Candidates();
    (void)state.alternatives.Build(pool, t, c.second, c.third, pool.Agents()[static_cast<size_t>(followed)].score,
                                   followed);
  }
  state.alternativeCount = state.alternatives.Count();
  state.alternativeIndex = std::max(state.alternatives.MainRow(), 0);
  if (!result.beats.empty()) state.firstBeat = result.beats.front();
  if (tempo != nullptr) *tempo = t;
  if (found != nullptr) *found = std::move(result);
  return true;
}

WizardAnalysisStatus ApplyWizardTempo(BeatAnalyzer& analyzer, const BeatAnalyzerStream& s, BeatWizardState& state,
                                   float tempo, WizardAnalysisProgress progress, void* user) {
  if (state.followedAgent == -999) return static_cast<WizardAnalysisStatus>(state.analysisStatus = kAnalysisNothingToFollow);
  if (tempo <= 0.0f || s.left == nullptr || s.end <= s.start)
    return static_cast<WizardAnalysisStatus>(state.analysisStatus = kAnalysisCancelled);
  const int64_t first = std::clamp(state.firstBeat, s.start, s.end);
  BeatDetection found;
  analyzer.SetReference(tempo, first);
  const bool ran = RunWizardAnalysisBlocks(analyzer, s, progress, user, &found);
  analyzer.SetReference(0.0f, 0);
  if (!ran) return static_cast<WizardAnalysisStatus>(state.analysisStatus = kAnalysisCancelled);
  WizardAnalysisStatus status = kAnalysisFollowed;
  std::vector<int64_t> beats = found.beats;
  if (analyzer.FollowedAgent() < 0 || beats.size() < 2) {
    // The tempo's grid through the first beat.
    status = kAnalysisFallback;
    beats.clear();
    const double period = static_cast<double>(s.rate) * 60.0 / tempo;
    const double from = static_cast<double>(first) - std::floor(static_cast<double>(first - s.start) / period) * period;
    for (double at = from; at < static_cast<double>(s.end); at += period)
      beats.push_back(static_cast<int64_t>(std::llround(at)));
  }
  state.followedAgent = analyzer.FollowedAgent() >= 0 ? analyzer.FollowedAgent() : state.followedAgent;
  if (beats.empty()) return static_cast<WizardAnalysisStatus>(state.analysisStatus = status);
  // The beat nearest the one set starts the bars and becomes the first beat.
  size_t firstBar = 0;
  for (size_t i = 1; i < beats.size(); ++i)
    if (std::llabs(beats[i] - first) < std::llabs(beats[firstBar] - first)) firstBar = i;
  state.firstBeat = beats[firstBar];
  if (state.beatList) {
    const int perBar = std::max(state.beatList->BeatsPerBar(), 1);
    std::vector<BeatInfoWord> words(beats.size(), 0);
    for (size_t i = 0; i < beats.size(); ++i) {
      const int64_t k = static_cast<int64_t>(i) - static_cast<int64_t>(firstBar);
      if (((k % perBar) + perBar) % perBar == 0) words[i] = kBeatInfoBarStart;
    }
    const float kept = beats.size() >= 8 ? static_cast<float>(static_cast<double>(s.rate) * 60.0 *
                                                               static_cast<double>(beats.size() - 1) /
                                                               static_cast<double>(beats.back() - beats.front()))
                                         : tempo;
    if (state.beatList->AddTapSequence(beats, words, 0, kListSelected) != nullptr) state.beatList->SelectTempoNear(kept);
  }
  return static_cast<WizardAnalysisStatus>(state.analysisStatus = status);
}

}  // namespace rx
