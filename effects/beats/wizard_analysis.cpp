#include "effects/beats/wizard_analysis.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "effects/beats/beat_lists.h"
#include "effects/beats/beat_wizard_state.h"
#include "effects/beats/measured_tempo.h"
#include "effects/dsp/sample_block_transfer.h"
#include "engine/core/lists.h"
#include "engine/core/records.h"
#include "engine/storage/progress.h"

namespace rx {

namespace {
// The onset tracker alone reads this far before the grid agents take
// beats, and they take them this far ahead of the emission.
constexpr int64_t kWarmUpSamples = 210000;
constexpr int64_t kGridLookAhead = 25000;
}  // namespace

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

bool ReadStreamFrames(const BeatAnalyzerStream& s, int64_t position, int64_t count, float* block) {
  SampleBlockArgs args;
  args.block = block;
  args.left = s.left;
  args.right = s.right;
  args.readEndLimit = s.end;
  args.end = count;
  args.position = position;
  args.readSingleChannel = s.channels == 1 ? 1 : 0;
  args.readFloatScaling = 1;
  return ReadSampleBlockFloat(args) >= 0;
}

int64_t WizardAnalysisSteps(const BeatAnalyzerStream& s) {
  return s.end > s.start ? (s.end - s.start) / BeatAnalyzer::kBlock + 2 : 0;
}

namespace {

// What the block loop keeps between the blocks: the positions of one pass,
// as sample positions of the material (all start at the range start).
struct BlockPositions {
  int64_t read = 0, agent = 0, emission = 0;
};

// The grid agents' work of one window: their taken beats of the agents'
// window [agentLo, agentHi), then the emission of [emitLo, emitHi), which
// lags it by the look-ahead so that every beat there is taken already.
void GridAgentsWork(BeatAnalyzer& analyzer, int64_t agentLo, int64_t agentHi, int64_t emitLo, int64_t emitHi,
                    int64_t firstBeat) {
  BeatAgentPool* pool = analyzer.MutableAgents();
  if (pool == nullptr) return;
  const int64_t first = analyzer.TimeBaseOf(firstBeat);
  if (agentHi > agentLo) {
    const int64_t lo = analyzer.TimeBaseOf(agentLo), hi = analyzer.TimeBaseOf(agentHi);
    for (int i = BeatAgentPool::kFirstGridAgent; i < BeatAgentPool::kGridAgentsEnd; ++i)
      pool->TrackAgentBeats(i, lo, hi, first);
  }
  if (emitHi <= emitLo) return;
  WizardEmission& e = analyzer.Emission();
  // The followed agent: the one the state names while it runs, else the
  // leader of the tempo the user set (the agent on the first beat).
  int followed = e.followed;
  const auto& agents = pool->Agents();
  if (followed < BeatAgentPool::kFirstGridAgent || followed >= BeatAgentPool::kGridAgentsEnd ||
      !agents[static_cast<size_t>(followed)].active) {
    followed = -999;
    for (int i = BeatAgentPool::kFirstGridAgent; i < BeatAgentPool::kGridAgentsEnd && followed < 0; ++i)
      if (agents[static_cast<size_t>(i)].active && agents[static_cast<size_t>(i)].leader && pool->RegistersOwnBeats(i))
        followed = i;
  }
  e.followed = followed;
  BeginEmissionBlock(*pool, e, followed);
  const int64_t lo = analyzer.TimeBaseOf(emitLo), hi = analyzer.TimeBaseOf(emitHi);
  for (int i = BeatAgentPool::kFirstGridAgent; i < BeatAgentPool::kGridAgentsEnd; ++i)
    EmitAgentBeats(*pool, i, lo, hi, first, i == followed, e);
}

}  // namespace

namespace {

// The two passes of the block loop: the main pass, and the start search
// that ends at the first place where regular onsets begin.
enum class WizardPass { kMain = 0, kStartSearch = 1 };

// The block loop of a pass (see AnalyseBlocks and FindWizardStart).
bool BlockLoop(BeatAnalyzer& analyzer, const BeatAnalyzerStream& s, int64_t firstBeat, WizardPass pass,
               WizardAnalysisProgress progress, void* user, BeatDetection* found, int64_t* start) {
  if (s.left == nullptr || s.channels < 1 || s.end <= s.start) return false;
  const int64_t steps = WizardAnalysisSteps(s);
  const int64_t n = BeatAnalyzer::kBlock;
  std::vector<float> block(static_cast<size_t>(n * 2));
  // A stop the user gave an earlier operation is not this run's.
  rx::ProcessRunFlag.store(1);
  analyzer.BeginRun(s.rate, s.start, s.end - s.start);
  WizardEmission& e = analyzer.Emission();
  e.BeginRun(static_cast<double>(s.rate) / 44100.0);
  // Every beat of the range at the fastest tempo an agent follows.
  e.Reserve(static_cast<size_t>(static_cast<double>(s.end - s.start) * 44100.0 / static_cast<double>(s.rate) /
                                BeatAnalyzer::kFastestAgentPeriod) +
            64);
  const bool search = pass == WizardPass::kStartSearch;
  BlockPositions at{s.start, s.start, s.start};
  const int64_t warmUp = kWarmUpSamples / n;
  int64_t b = 0;
  for (; at.read < s.end; ++b) {
    if (progress != nullptr && !progress(user, b, steps)) return false;
    const int64_t count = std::min(n, s.end - at.read);
    // A block cut short by a stop (or a cursor) would feed silence as the
    // range's audio: the run ends unfinished.
    if (!ReadStreamFrames(s, at.read, count, block.data())) return false;
    for (int64_t i = 0; i < count * s.channels; ++i) block[static_cast<size_t>(i)] *= 1.0f / 32768.0f;
    analyzer.FeedBlock(block.data(), count, s.channels);
    analyzer.TakeFirstOnsets();
    at.read += count;
    // The first blocks only give the onset tracker and the agents a start;
    // then the grid agents take their beats a look-ahead behind, and the
    // emission follows them by a block.
    if (b + 1 < warmUp) continue;
    if (search) {
      const int64_t found = analyzer.RegularStart();
      if (found != -999) {
        analyzer.startEstimate = *start = found;
        return true;
      }
      continue;
    }
    if (b + 1 == warmUp) {
      GridAgentsWork(analyzer, at.agent, at.agent + kGridLookAhead, 0, 0, firstBeat);
      at.agent += kGridLookAhead;
    } else {
      GridAgentsWork(analyzer, at.agent, at.agent + n, at.emission, at.emission + n, firstBeat);
      at.agent += n;
      at.emission += n;
    }
    analyzer.FeedBeatLists(s.start);
  }
  // The blocks the agents run out over the range's end.
  for (; b <= steps; ++b)
    if (progress != nullptr && !progress(user, b, steps)) return false;
  if (search) {
    // A range shorter than the warm-up is searched as a whole.
    analyzer.startEstimate = *start = analyzer.RegularStart();
    return true;
  }
  BeatDetection result = analyzer.FinishRun();
  // The agents have run out over the range's end: the rest of it.
  const int64_t end = s.end + 1;
  if (at.agent < end) GridAgentsWork(analyzer, at.agent, end, 0, 0, firstBeat);
  if (at.emission < end) GridAgentsWork(analyzer, end, end, at.emission, end, firstBeat);
  analyzer.FeedBeatLists(s.start);
  if (found != nullptr) *found = std::move(result);
  return true;
}

}  // namespace

bool AnalyseBlocks(BeatAnalyzer& analyzer, const BeatAnalyzerStream& s, int64_t firstBeat,
                   WizardAnalysisProgress progress, void* user, BeatDetection* found) {
  return BlockLoop(analyzer, s, firstBeat, WizardPass::kMain, progress, user, found, nullptr);
}

bool FindWizardStart(BeatAnalyzer& analyzer, const BeatAnalyzerStream& s, WizardAnalysisProgress progress,
                     void* user, int64_t* start) {
  int64_t found = -999;
  if (!BlockLoop(analyzer, s, s.start, WizardPass::kStartSearch, progress, user, nullptr, &found)) return false;
  if (start != nullptr) *start = found;
  return true;
}

bool RunWizardAnalysisBlocks(BeatAnalyzer& analyzer, const BeatAnalyzerStream& s, WizardAnalysisProgress progress,
                             void* user, BeatDetection* found) {
  return AnalyseBlocks(analyzer, s, s.start, progress, user, found);
}

bool RunTempoAnalysis(BeatAnalyzer& analyzer, const BeatAnalyzerStream& s, BeatWizardState& state, int mode,
                      WizardAnalysisProgress progress, void* user, BeatDetection* found, float* tempo) {
  BeatDetection result;
  int followed = -1;
  float fallback = 0.0f;
  if (mode == 1) {
    state.analysisMode &= ~(kAnalysisFeedLists | kAnalysisPitchClasses);
    BeatAnalyzerStream main = s;
    // Without a range start the analysis begins where regular onsets do.
    if (state.rangeStart == 0) {
      int64_t start = -999;
      if (!FindWizardStart(analyzer, s, progress, user, &start)) return false;
      if (start != -999) {
        main.start = std::clamp(start, s.start, s.end - 1);
        state.SetWizardPosition(main.start, true, static_cast<int64_t>(s.rate));
      }
    }
    if (state.analysisMode & kAnalysisSecondPass) state.analysisMode |= kAnalysisFeedLists;
    if (state.analysisMode & kAnalysisAskPitchClasses) state.analysisMode |= kAnalysisPitchClasses;
    analyzer.SetBlockFeed((state.analysisMode & kAnalysisFeedLists) ? state.beatList.get() : nullptr);
    const bool pitch = (state.analysisMode & kAnalysisPitchClasses) != 0;
    if (pitch) analyzer.SetPitchClasses(true, state.beatList.get());
    const bool ran = RunWizardAnalysisBlocks(analyzer, main, progress, user, &result);
    if (pitch) analyzer.SetPitchClasses(false, nullptr);
    analyzer.SetBlockFeed(nullptr);
    state.analysisMode &= ~(kAnalysisFeedLists | kAnalysisPitchClasses);
    if (!ran) return false;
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
    const BeatAgent& h = pool.Agents()[static_cast<size_t>(followed)];
    // The followed agent's own start in each row, the starts aligned to
    // the run's first onsets.
    AlternativeContext context;
    context.firstBeat = h.startPosition;
    context.firstOnsets = analyzer.FirstOnsetsRecord().position;
    context.firstLevels = analyzer.FirstOnsetsRecord().level;
    context.rangeStart = state.rangeStart != 0;
    context.startEstimate = analyzer.startEstimate;
    (void)state.alternatives.Build(pool, t, c.second, c.third, h.score, followed, &context);
  }
  state.alternativeCount = state.alternatives.Count();
  state.alternativeIndex = std::max(state.alternatives.MainRow(), 0);
  // A second pass hands its beats on as the alternatives' sequences, each
  // tempo measured on the beats' attacks (what the agents' smoothing and
  // the onsets' sub-windows leave is read as thousandths of a BPM).
  if (state.beatList && (state.analysisMode & kAnalysisSecondPass)) {
    state.beatList->AddAlternativeTempi(state.alternatives, state.alternativeIndex);
    MeasureListTempi(s, state.beatList.get(), &state.alternatives);
  }
  if (!result.beats.empty()) state.firstBeat = result.beats.front();
  // The main row's chosen entry says where the beats start and in which
  // phase (its start aligned to the run's first onsets).
  const int mainRow = state.alternatives.MainRow();
  if (mainRow >= 0 && state.alternatives.Row(mainRow).chosen >= 0) {
    const AlternativeRow& row = state.alternatives.Row(mainRow);
    const AlternativeEntry& chosen = row.entries[static_cast<size_t>(row.chosen)];
    const auto inSamples = [&](int64_t at) {
      return static_cast<int64_t>(std::llround(static_cast<double>(at) * static_cast<double>(s.rate) / 44100.0));
    };
    state.firstBeat = std::clamp(inSamples(chosen.alignedStart), s.start, s.end);
    state.phasePosition = inSamples(chosen.phasePosition);
    state.phaseType = chosen.phaseType;
    state.alternativeIndex = mainRow;
  }
  if (tempo != nullptr) *tempo = t;
  if (found != nullptr) *found = std::move(result);
  return true;
}

namespace {

// The onset nearest `at` within `tolerance`, else `at` itself.
int64_t SnapToOnset(const std::vector<int64_t>& onsets, double at, double tolerance) {
  const auto target = static_cast<int64_t>(std::llround(at));
  auto it = std::lower_bound(onsets.begin(), onsets.end(), target);
  int64_t best = target;
  double bestDistance = tolerance;
  for (auto c : {it, it == onsets.begin() ? onsets.end() : std::prev(it)}) {
    if (c == onsets.end()) continue;
    const double d = std::fabs(static_cast<double>(*c) - at);
    if (d <= bestDistance) {
      bestDistance = d;
      best = *c;
    }
  }
  return best;
}

// The followed agent's emitted beats made whole over [start, end): beats
// at its period before the first and after the last as far as the range
// reaches (each drawn to an onset within a tenth of a period), their
// running numbers counted on. False when fewer than two were emitted.
bool CompleteEmittedBeats(const EmittedBeats& emitted, const std::vector<int64_t>& onsets, int64_t start,
                          int64_t end, std::vector<int64_t>* beats, std::vector<int64_t>* numbers) {
  const size_t n = emitted.positions.size();
  if (n < 2 || emitted.numbers.back() <= emitted.numbers.front()) return false;
  const double period = static_cast<double>(emitted.positions.back() - emitted.positions.front()) /
                        static_cast<double>(emitted.numbers.back() - emitted.numbers.front());
  if (!(period > 0.0)) return false;
  const double tolerance = 0.1 * period;
  std::vector<int64_t> before, beforeNumbers;
  int64_t number = emitted.numbers.front();
  for (double at = static_cast<double>(emitted.positions.front()) - period; at >= static_cast<double>(start);) {
    const int64_t b = SnapToOnset(onsets, at, tolerance);
    before.push_back(b);
    beforeNumbers.push_back(--number);
    at = static_cast<double>(b) - period;
  }
  beats->assign(before.rbegin(), before.rend());
  numbers->assign(beforeNumbers.rbegin(), beforeNumbers.rend());
  for (size_t i = 0; i < n; ++i) {
    if (emitted.positions[i] < start || emitted.positions[i] >= end) continue;
    beats->push_back(emitted.positions[i]);
    numbers->push_back(emitted.numbers[i]);
  }
  number = emitted.numbers.back();
  for (double at = static_cast<double>(emitted.positions.back()) + period; at < static_cast<double>(end);) {
    const int64_t b = SnapToOnset(onsets, at, tolerance);
    beats->push_back(b);
    numbers->push_back(++number);
    at = static_cast<double>(b) + period;
  }
  return beats->size() >= 2;
}

// The beat of `beats` nearest `at`.
size_t NearestBeat(const std::vector<int64_t>& beats, int64_t at) {
  size_t nearest = 0;
  for (size_t i = 1; i < beats.size(); ++i)
    if (std::llabs(beats[i] - at) < std::llabs(beats[nearest] - at)) nearest = i;
  return nearest;
}

}  // namespace

void SetWizardBarMark(BeatAnalyzer& analyzer, int64_t position, int tapCount) {
  WizardTapMarks& t = analyzer.Emission().taps;
  t = WizardTapMarks{};
  t.tapCount = tapCount;
  t.newMark = position < 0 ? -999 : position;
}

WizardAnalysisStatus ApplyWizardTempo(BeatAnalyzer& analyzer, const BeatAnalyzerStream& s, BeatWizardState& state,
                                   float tempo, WizardAnalysisProgress progress, void* user) {
  WizardEmission& e = analyzer.Emission();
  // The marks of this pass only: a later pass starts without them.
  const WizardTapMarks taps = e.taps;
  e.taps = WizardTapMarks{};
  if (state.followedAgent == -999) return static_cast<WizardAnalysisStatus>(state.analysisStatus = kAnalysisNothingToFollow);
  if (tempo <= 0.0f || s.left == nullptr || s.end <= s.start)
    return static_cast<WizardAnalysisStatus>(state.analysisStatus = kAnalysisCancelled);
  const int64_t first = std::clamp(state.firstBeat, s.start, s.end);
  // The mark was given in samples; the analysis counts on the time base.
  WizardTapMarks marks = taps;
  if (marks.newMark != -999)
    marks.newMark = static_cast<int64_t>(
        std::llround(static_cast<double>(marks.newMark) * 44100.0 / static_cast<double>(s.rate)));
  const bool barTapped = marks.newMark != -999;
  e.taps = marks;
  e.barOffset = state.barOffset;
  e.barPhase = state.barPhase;
  if (state.beatList) {
    state.gridPositions.clear();
    state.gridWords.clear();
    e.exportTo = BeatExportTarget{state.beatList.get(), &state.gridPositions, &state.gridWords};
  } else {
    e.exportTo = BeatExportTarget{};
  }
  BeatDetection found;
  analyzer.SetReference(tempo, first);
  analyzer.SetGridAlternatives(&state.alternatives);
  const bool ran = AnalyseBlocks(analyzer, s, first, progress, user, &found);
  analyzer.SetGridAlternatives(nullptr);
  analyzer.SetReference(0.0f, 0);
  e.exportTo = BeatExportTarget{};
  e.taps = WizardTapMarks{};
  if (!ran) return static_cast<WizardAnalysisStatus>(state.analysisStatus = kAnalysisCancelled);
  WizardAnalysisStatus status = kAnalysisFollowed;
  std::vector<int64_t> beats, numbers;
  // An agent that drifted away from the tempo set follows other beats than
  // the user meant, and none that follows it leaves the tempo's own grid.
  const BeatAgentPool* pool = analyzer.Agents();
  const bool steady = analyzer.FollowedAgent() >= 0 && e.followed >= 0 && pool != nullptr &&
                    std::fabs(pool->Agents()[static_cast<size_t>(e.followed)].tempo - tempo) < 1.7f;
  const bool emitted = steady && CompleteEmittedBeats(e.beats, found.onsets, s.start, s.end, &beats, &numbers);
  if (!emitted && analyzer.FollowedAgent() >= 0) {
    beats = found.beats;
    numbers.clear();
    for (size_t i = 0; i < beats.size(); ++i) numbers.push_back(static_cast<int64_t>(i));
  }
  if (beats.size() < 2) {
    // The tempo's grid through the first beat.
    status = kAnalysisFallback;
    beats.clear();
    numbers.clear();
    const double period = static_cast<double>(s.rate) * 60.0 / tempo;
    const double from = static_cast<double>(first) - std::floor(static_cast<double>(first - s.start) / period) * period;
    for (double at = from; at < static_cast<double>(s.end); at += period) {
      numbers.push_back(static_cast<int64_t>(beats.size()));
      beats.push_back(static_cast<int64_t>(std::llround(at)));
    }
  }
  if (emitted && e.followed >= 0)
    state.followedAgent = e.followed;
  else if (analyzer.FollowedAgent() >= 0)
    state.followedAgent = analyzer.FollowedAgent();
  if (beats.empty()) return static_cast<WizardAnalysisStatus>(state.analysisStatus = status);
  // The bars: from the tapped bar start when the emission measured it,
  // else from the beat nearest the tap, else from the beat nearest the
  // first beat set.
  state.firstBeat = beats[NearestBeat(beats, first)];
  int phase = 0;
  if (emitted && e.barPhaseMeasured) {
    phase = e.barPhase;
  } else {
    const int64_t from = barTapped ? taps.newMark : first;
    phase = static_cast<int>(((numbers[NearestBeat(beats, from)]) % 4 + 4) % 4);
  }
  // The page counts the offset from the sequence's first beat.
  state.barPhase = state.barOffset = static_cast<int>(((static_cast<int64_t>(phase) - numbers.front()) % 4 + 4) % 4);
  if (state.beatList) {
    const int perBar = 4;
    std::vector<BeatInfoWord> words(beats.size(), 0);
    for (size_t i = 0; i < beats.size(); ++i)
      if (((numbers[i] % perBar) + perBar) % perBar == phase) words[i] = kBeatInfoBarStart;
    const float kept = beats.size() >= 8 ? static_cast<float>(static_cast<double>(s.rate) * 60.0 *
                                                               static_cast<double>(beats.size() - 1) /
                                                               static_cast<double>(beats.back() - beats.front()))
                                         : tempo;
    if (state.beatList->AddTapSequence(beats, words, 0, kListSelected) != nullptr) state.beatList->SelectTempoNear(kept);
  }
  return static_cast<WizardAnalysisStatus>(state.analysisStatus = status);
}

}  // namespace rx
