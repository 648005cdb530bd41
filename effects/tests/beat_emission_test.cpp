// The wizard's block loop with its grid agents: the beats they take, the
// beats the followed agent emits (missed ones filled in at its period),
// the output arrays, and the bars that a tapped bar start gives, on clicks
// made here at known tempi.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "effects/beats/beat_agents.h"
#include "effects/beats/beat_finder.h"
#include "effects/beats/beat_info.h"
#include "effects/beats/beat_lists.h"
#include "effects/beats/beat_wizard_state.h"
#include "effects/beats/wizard_analysis.h"
#include "effects/beats/wizard_beat_emission.h"
#include "effects/tests/dsp_alloc_probe.h"
#include "effects/tests/wave_layouts.h"

namespace {

using namespace rx;

constexpr int64_t kLead = 11025;  // the first click, a quarter second in

class BeatEmission : public wavetest::RangeRunTest {
 protected:
  BeatEmission() : RangeRunTest("beatemission") {}
  // Mono clicks of 40 samples every `period` from kLead on, the first of
  // every four twice as loud; the clicks in `silent` (by number) left out.
  ProjektInfo* Clicks(const std::string& name, double seconds, int64_t period, std::vector<int64_t> silent = {}) {
    return wavetest::MakeLayout(Folder(), name, 1, static_cast<int64_t>(seconds * 44100), 16,
                                wavetest::Units::kSixteenBit,
                                [period, silent](int, int64_t i) {
                                  if (i < kLead) return 0.0;
                                  const int64_t n = (i - kLead) / period, k = (i - kLead) % period;
                                  if (k >= 40 || std::find(silent.begin(), silent.end(), n) != silent.end()) return 0.0;
                                  return (n % 4 == 0 ? 24000.0 : 12000.0) * (1.0 - k / 40.0);
                                },
                                44100);
  }
  // The pass that follows the tempo the user set, after an analysis
  // (followed agent 0), from the first click, with the bar start tapped at
  // `mark` (negative: none).
  static WizardAnalysisStatus Follow(ProjektInfo* p, BeatAnalyzer& analyzer, BeatWizardState& state, float tempo,
                                     int64_t mark, int64_t firstBeat = kLead) {
    BeatAnalyzerStream stream;
    EXPECT_TRUE(SetupBeatAnalyzerStream(p, 0, p->pi_Length, &stream));
    state.beatList = std::make_unique<BeatLists>(44100.0f);
    state.followedAgent = 0;
    state.firstBeat = firstBeat;
    SetWizardBarMark(analyzer, mark, 0);
    return ApplyWizardTempo(analyzer, stream, state, tempo, [](void*, int64_t, int64_t) { return true; }, nullptr);
  }
  // The click nearest a position, by number.
  static int64_t ClickOf(int64_t position, int64_t period) {
    return static_cast<int64_t>(std::llround(static_cast<double>(position - kLead) / static_cast<double>(period)));
  }
};

// Emitted beats lie on the clicks (within a block; in fact within the
// onset's rise), one for every click between the first and the range's
// end, at slow, middle and fast tempi; the followed agent is a grid agent.
// A range shorter than the warm-up is emitted whole after its last block.
TEST_F(BeatEmission, TheFollowedAgentsBeatsLieOnTheClicks) {
  const struct {
    float tempo;
    int64_t period;
    double seconds;
  } cases[] = {{90.0f, 29400, 20.0}, {120.0f, 22050, 20.0}, {150.0f, 17640, 20.0}, {120.0f, 22050, 4.5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.tempo) + " BPM, " + std::to_string(c.seconds) + " s");
    ProjektInfo* p = Clicks("on" + std::to_string(c.period) + "-" + std::to_string(static_cast<int>(c.seconds)) + ".rap",
                            c.seconds, c.period);
    ASSERT_NE(p, nullptr);
    BeatAnalyzer analyzer;
    BeatWizardState state;
    ASSERT_EQ(Follow(p, analyzer, state, c.tempo, -1), kAnalysisFollowed);
    const WizardEmission& e = analyzer.Emission();
    EXPECT_GE(e.followed, BeatAgentPool::kFirstGridAgent);
    EXPECT_LT(e.followed, BeatAgentPool::kGridAgentsEnd);
    EXPECT_EQ(state.followedAgent, e.followed);
    const std::vector<int64_t>& beats = e.beats.positions;
    const int64_t clicks = (p->pi_Length - kLead - 40) / c.period + 1;
    ASSERT_EQ(static_cast<int64_t>(beats.size()), clicks);
    for (size_t i = 0; i < beats.size(); ++i) {
      const int64_t click = kLead + static_cast<int64_t>(i) * c.period;
      EXPECT_LE(std::llabs(beats[i] - click), BeatAnalyzer::kBlock) << i;
      EXPECT_LE(std::llabs(beats[i] - click), 300) << i;
      EXPECT_EQ(e.beats.numbers[i], static_cast<int64_t>(i));
    }
    // The beat grid's arrays got them while the pass ran, and the beat
    // lists' new selection holds them.
    std::vector<int64_t> selected;
    std::vector<BeatInfoWord> words;
    state.beatList->ExportAllSelectedBeats(&selected, &words);
    EXPECT_EQ(selected, beats);
  }
}

// A bar start tapped while it plays gives the bars: wherever the tap falls
// on a beat (a little late or early, on any of the four beats of a bar, on
// the accented one or not) the bars start on the tapped beat; a tap
// halfway between two beats measures no phase, and the bars start on the
// beat nearest it.
TEST_F(BeatEmission, TheTappedBarStartStartsTheBars) {
  ProjektInfo* p = Clicks("bars.rap", 20.0, 22050);
  ASSERT_NE(p, nullptr);
  const struct {
    int64_t beat;    // the click tapped
    int64_t offset;  // how far after it
    bool measured;   // the emission measured the phase
    int64_t barOn;   // the click that then starts a bar
    int64_t first = 0;  // the click the user set as the first beat
  } cases[] = {
      {8, 0, true, 8},     {8, 600, true, 8},    {9, 900, true, 9},  {10, -700, true, 10},
      {11, 300, true, 11}, {29, 0, true, 29},    {14, 10800, false, 14},
      // The agents start on a later click; the beats before it are added
      // and the bars counted from the first beat of the range all the same.
      {9, 200, true, 9, 5}, {13, 0, true, 13, 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.beat) + " + " + std::to_string(c.offset) + " from " + std::to_string(c.first));
    BeatAnalyzer analyzer;
    BeatWizardState state;
    ASSERT_EQ(Follow(p, analyzer, state, 120.0f, kLead + c.beat * 22050 + c.offset, kLead + c.first * 22050),
              kAnalysisFollowed);
    const WizardEmission& e = analyzer.Emission();
    EXPECT_EQ(e.barPhaseMeasured, c.measured);
    EXPECT_EQ(state.barPhase, c.barOn % 4);
    EXPECT_EQ(state.barOffset, state.barPhase);
    std::vector<int64_t> beats;
    std::vector<BeatInfoWord> words;
    state.beatList->ExportAllSelectedBeats(&beats, &words);
    ASSERT_GE(beats.size(), 36u);
    EXPECT_EQ(ClickOf(beats.front(), 22050), 0);
    EXPECT_EQ(state.beatList->GetSequenceBarOffset(), state.barOffset);
    for (size_t i = 0; i < beats.size(); ++i) {
      const int64_t click = ClickOf(beats[i], 22050);
      EXPECT_EQ((words[i] & kBeatInfoBarStart) != 0, (click - c.barOn) % 4 == 0) << "beat " << i;
    }
    // What the emission exported while it ran says the same from the
    // moment the phase was measured.
    if (c.measured) {
      const size_t n = state.gridPositions.size();
      ASSERT_GE(n, 4u);
      for (size_t i = n - 4; i < n; ++i)
        EXPECT_EQ((state.gridWords[i] & kBeatInfoBarStart) != 0,
                  (ClickOf(state.gridPositions[i], 22050) - c.barOn) % 4 == 0)
            << i;
    }
  }
}

// Clicks left out: the emitted beats fill them in at the agent's period,
// unmatched, so the beats keep one per click.
TEST_F(BeatEmission, MissedClicksAreFilledInAtThePeriod) {
  const struct {
    const char* what;
    std::vector<int64_t> silent;
  } cases[] = {
      {"one", {20}},
      {"three in a row", {20, 21, 22}},
      {"two apart", {15, 30}},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ProjektInfo* p = Clicks("gaps" + std::to_string(++n) + ".rap", 20.0, 22050, c.silent);
    ASSERT_NE(p, nullptr);
    BeatAnalyzer analyzer;
    BeatWizardState state;
    ASSERT_EQ(Follow(p, analyzer, state, 120.0f, -1), kAnalysisFollowed);
    const std::vector<int64_t>& beats = analyzer.Emission().beats.positions;
    ASSERT_GE(beats.size(), 35u);
    for (size_t i = 0; i < beats.size(); ++i) {
      EXPECT_EQ(ClickOf(beats[i], 22050), static_cast<int64_t>(i));
      EXPECT_LE(std::llabs(beats[i] - kLead - static_cast<int64_t>(i) * 22050), 300) << i;
    }
  }
}

// The emission of one agent on a grid beat list made by hand: the gaps
// of k periods get k - 1 beats at even spacing (not matched); a beat too
// near the last one emitted, or before the first beat, is not emitted.
TEST(BeatEmissionSteps, GapsAreFilledAtEvenSpacing) {
  const struct {
    const char* what;
    std::vector<int64_t> taken;  // into the grid beat list
    int64_t firstBeat;
    std::vector<int64_t> emitted;
    std::vector<int> matched;
  } cases[] = {
      {"none missing", {100000, 122050, 144100}, 0, {100000, 122050, 144100}, {1, 1, 1}},
      {"one missing", {100000, 144100}, 0, {100000, 122050, 144100}, {1, 0, 1}},
      {"three missing", {100000, 188200}, 0, {100000, 122050, 144100, 166150, 188200}, {1, 0, 0, 0, 1}},
      {"a late beat: 2.4 periods is two", {100000, 152920}, 0, {100000, 126460, 152920}, {1, 0, 1}},
      {"within half a period of the last: once", {100000, 105000, 122050}, 0, {100000, 122050}, {1, 1}},
      {"before the first beat", {100000, 122050, 144100}, 110000, {122050, 144100}, {1, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto pool = std::make_unique<BeatAgentPool>();
    BeatAgent& a = pool->Agents()[85];
    a.number = 85;
    a.active = true;
    a.tempo = 120.0f;
    for (size_t i = 0; i < c.taken.size(); ++i) {
      a.grid.positions[i] = c.taken[i];
      a.grid.values[i] = 1;
    }
    WizardEmission e;
    e.BeginRun(1.0);
    e.Reserve(64);
    e.barPhase = 1;
    // Two windows: the beats are found whichever block they fall in.
    EmitAgentBeats(*pool, 85, 0, 130000, c.firstBeat, true, e);
    EmitAgentBeats(*pool, 85, 130000, 400000, c.firstBeat, true, e);
    EXPECT_EQ(e.beats.positions, c.emitted);
    for (size_t i = 0; i < c.matched.size() && i < e.beats.positions.size(); ++i) {
      EXPECT_EQ(e.out.matched[i], c.matched[i]) << i;
      // The counter of beats in the bar against the bar phase.
      EXPECT_EQ(e.out.kinds[i], i % 4 == 1 ? WizardOutputArrays::kBarStart : WizardOutputArrays::kBeat) << i;
      EXPECT_EQ((e.beats.words[i] & kBeatInfoBarStart) != 0, i % 4 == 1) << i;
      EXPECT_EQ(GetBeatInfoBar(e.beats.words[i]), i >= 1 ? 1 : 0) << i;
    }
    EXPECT_EQ(a.emitted.count, static_cast<int64_t>(c.emitted.size()));
  }
}

// The followed agent's bar phase is measured at the start of a block: at
// the first tap's mark at once, at a mark of a short series one block
// later (from the mark held over), never for a series of four taps or more
// (a tempo, not a bar). The phase counts from the emitted beat before the
// mark; the bar offset is kept within 0..3.
TEST(BeatEmissionSteps, TheBarPhaseIsMeasuredAtTheTapMarkByTheTapCount) {
  const struct {
    int tapCount;
    int blocks;
    int64_t mark;  // after emitted beat 3 (100000 + 3 x 22050)
    bool measured;
    int barPhase;
  } cases[] = {
      {0, 1, 166150 + 500, true, 3},             // on beat 3, a little late
      {0, 1, 166150 + 22050 - 400, true, 0},     // on beat 4, a little early
      {0, 1, 166150 + 11025, false, 2},          // between two beats: none
      {2, 1, 166150 + 500, false, 2},
      {2, 2, 166150 + 500, true, 3},
      {4, 3, 166150 + 500, false, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.tapCount) + " taps, " + std::to_string(c.blocks) + " blocks, mark " +
                 std::to_string(c.mark));
    auto pool = std::make_unique<BeatAgentPool>();
    BeatAgent& a = pool->Agents()[85];
    a.number = 85;
    a.active = true;
    a.tempo = 120.0f;
    for (int k = 0; k < 4; ++k) pool->AppendAgentBeat(85, 100000 + k * 22050);
    WizardEmission e;
    e.BeginRun(1.0);
    e.barPhase = 2;
    e.barOffset = 6;
    e.taps.tapCount = c.tapCount;
    e.taps.newMark = c.mark;
    for (int b = 0; b < c.blocks; ++b) BeginEmissionBlock(*pool, e, 85);
    EXPECT_EQ(e.barPhaseMeasured, c.measured);
    EXPECT_EQ(e.barPhase, c.barPhase);
    EXPECT_EQ(e.barOffset, c.measured ? c.barPhase : 0);
    EXPECT_EQ(a.barPhase, -999);  // taken
  }
}

// The grid agents' work of a block (their taken beats, the bar phase at
// the tap mark, the emission with the export into the beat grid's
// arrays) allocates nothing once the run made its room: all forty grid
// agents at work over 200 blocks.
TEST(BeatEmissionSteps, TheGridWorkOfABlockAllocatesNothing) {
  auto pool = std::make_unique<BeatAgentPool>();
  for (int i = BeatAgentPool::kFirstGridAgent; i < BeatAgentPool::kGridAgentsEnd; ++i) {
    BeatAgent& a = pool->Agents()[static_cast<size_t>(i)];
    a.number = i;
    a.active = true;
    a.tempo = 120.0f;
  }
  BeatLists lists(44100.0f);
  std::vector<int64_t> positions;
  std::vector<BeatInfoWord> words;
  WizardEmission e;
  e.exportTo = BeatExportTarget{&lists, &positions, &words};
  e.BeginRun(1.0);
  e.Reserve(400);
  e.taps.newMark = 500000;
  constexpr int64_t kBlock = BeatAnalyzer::kBlock;
  DspAllocProbe probe;
  for (int64_t b = 0; b < 200; ++b) {
    const int64_t lo = b * kBlock, hi = lo + kBlock;
    // The agents accept the clicks of the block, and predict one now and then.
    for (int i = BeatAgentPool::kFirstGridAgent; i < BeatAgentPool::kGridAgentsEnd; ++i) {
      BeatAgent& a = pool->Agents()[static_cast<size_t>(i)];
      for (int64_t at = (lo + 22049) / 22050 * 22050; at < hi; at += 22050) {
        if (at == 0) continue;
        auto& ring = (at / 22050) % 7 == 3 ? a.predicted : a.marked;
        int& index = (at / 22050) % 7 == 3 ? a.predictedIndex : a.markedIndex;
        ring[static_cast<size_t>(index)] = at;
        index = (index + 1) % 100;
      }
      pool->TrackAgentBeats(i, lo, hi, 0);
    }
    BeginEmissionBlock(*pool, e, 85);
    for (int i = BeatAgentPool::kFirstGridAgent; i < BeatAgentPool::kGridAgentsEnd; ++i)
      EmitAgentBeats(*pool, i, lo, hi, 0, i == 85, e);
  }
  EXPECT_EQ(probe.Allocations(), 0u);
  // The work was done: a beat a click, the bars from the mark's beat.
  EXPECT_EQ(e.beats.positions.size(), static_cast<size_t>(200 * kBlock / 22050));
  EXPECT_EQ(positions, e.beats.positions);
  EXPECT_TRUE(e.barPhaseMeasured);
}

// The start search and the first-onsets record look at the onset ring
// after every block; neither allocates. Clicks every `spacing` frames from
// `from` on: eighths at 120 BPM begin regular onsets, quarters do not.
TEST(BeatEmissionSteps, TheStartSearchOfABlockAllocatesNothing) {
  struct Case {
    int64_t from, spacing, start;
  } cases[] = {{0, 11025, 0}, {300000, 11025, 299000}, {300000, 22050, -999}};
  constexpr int64_t kBlock = BeatAnalyzer::kBlock;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from + c.spacing);
    BeatAnalyzer analyzer;
    analyzer.BeginRun(44100.0f, 0, 40 * kBlock);
    std::vector<float> block(static_cast<size_t>(kBlock));
    int64_t found = -999;
    for (int64_t b = 0; b < 40; ++b) {
      for (int64_t i = 0; i < kBlock; ++i) {
        const int64_t at = b * kBlock + i - c.from;
        block[static_cast<size_t>(i)] = at >= 0 && at % c.spacing < 40 ? 0.6f * std::sin(0.3f * static_cast<float>(at % c.spacing)) : 0.0f;
      }
      analyzer.FeedBlock(block.data(), kBlock, 1);
      DspAllocProbe probe;
      analyzer.TakeFirstOnsets();
      const int64_t start = analyzer.RegularStart();
      EXPECT_EQ(probe.Allocations(), 0u);
      if (found == -999) found = start;  // the first block that shows it
    }
    if (c.start <= 0) {
      EXPECT_EQ(found, c.start);
    } else {
      EXPECT_NEAR(static_cast<double>(found), static_cast<double>(c.start), 500.0);
    }
    // Ten onsets came first wherever the clicks began.
    EXPECT_NEAR(static_cast<double>(analyzer.FirstOnsetsRecord().position[0]), static_cast<double>(c.from), 500.0);
    EXPECT_GT(analyzer.FirstOnsetsRecord().position[1], 0);
  }
}

// The output arrays keep the last 100 beats: the write index wraps.
TEST(BeatEmissionSteps, TheOutputArraysWrapAfterAHundred) {
  const struct {
    int beats;
    int write;
  } cases[] = {{99, 99}, {100, 0}, {101, 1}, {250, 50}};
  for (const auto& c : cases) {
    auto pool = std::make_unique<BeatAgentPool>();
    BeatAgent& a = pool->Agents()[80];
    a.number = 80;
    a.active = true;
    a.tempo = 120.0f;
    WizardEmission e;
    e.BeginRun(1.0);
    e.Reserve(300);
    for (int i = 0; i < c.beats; ++i) {
      const int64_t at = 50000 + static_cast<int64_t>(i) * 22050;
      a.grid.positions[static_cast<size_t>(i % 100)] = at;
      a.grid.values[static_cast<size_t>(i % 100)] = 1;
      EmitAgentBeats(*pool, 80, at, at + 1, 0, true, e);
    }
    EXPECT_EQ(e.out.write, c.write) << c.beats;
    const int last = (e.out.write + WizardOutputArrays::kSize - 1) % WizardOutputArrays::kSize;
    EXPECT_EQ(e.out.positions[static_cast<size_t>(last)], 50000 + static_cast<int64_t>(c.beats - 1) * 22050)
        << c.beats;
    EXPECT_EQ(e.beats.positions.size(), static_cast<size_t>(c.beats));
  }
}

// The grid beat list takes the onsets the agent accepted, one within a
// third of a period of the last one taken only once, and its predictions
// only where no accepted onset lies within a quarter period.
TEST(BeatEmissionSteps, TheGridBeatListTakesAcceptedOnsetsAndLonePredictions) {
  const struct {
    const char* what;
    std::vector<int64_t> marked, predicted;
    std::vector<int64_t> taken;
    std::vector<int> values;
  } cases[] = {
      {"accepted onsets", {100000, 122050}, {}, {100000, 122050}, {1, 1}},
      {"a quarter period apart: the first only", {100000, 105512}, {}, {100000}, {1}},
      {"a prediction where an onset is missing", {100000, 144100}, {122050}, {100000, 144100, 122050}, {1, 1, 0}},
      {"a prediction near an accepted onset", {100000, 122050}, {124000}, {100000, 122050}, {1, 1}},
      {"a prediction before the first beat", {}, {80000, 122050}, {122050}, {0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto pool = std::make_unique<BeatAgentPool>();
    BeatAgent& a = pool->Agents()[100];
    a.number = 100;
    a.active = true;
    a.tempo = 120.0f;
    for (size_t i = 0; i < c.marked.size(); ++i) a.marked[i] = c.marked[i];
    for (size_t i = 0; i < c.predicted.size(); ++i) a.predicted[i] = c.predicted[i];
    pool->TrackAgentBeats(100, 50000, 200000, 90000);
    std::vector<int64_t> taken;
    std::vector<int> values;
    for (int i = 0; i < a.grid.write; ++i) {
      taken.push_back(a.grid.positions[static_cast<size_t>(i)]);
      values.push_back(a.grid.values[static_cast<size_t>(i)]);
    }
    EXPECT_EQ(taken, c.taken);
    EXPECT_EQ(values, c.values);
  }
}

}  // namespace
