// Beat-tracking agents: waiting before a miss is counted, following clicks
// at their tempo, the range penalty of the score, the best agent and the
// snap to an agent's tempo.
#include "effects/beats/beat_agents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "effects/tests/dsp_alloc_probe.h"

namespace {

using rx::BeatAgent;
using rx::BeatAgentPool;
using rx::OnsetRecord;

std::vector<OnsetRecord> Onsets(const std::vector<int64_t>& at) {
  std::vector<OnsetRecord> out(100);
  for (size_t i = 0; i < at.size() && i < 100; ++i) {
    out[i].position = at[i];
    out[i].level = 5.0f;
    out[i].zeroClass = 2 + static_cast<int>(i % 2);
  }
  return out;
}

TEST(BeatAgents, NoMissIsCountedBeforeKPlusOnePointOnePeriods) {
  // 120 BPM: P = 22050. Only the start onsets; nothing in any window later.
  // The agent stays 120000 samples behind the analysis; the miss of k
  // periods counts once the analysis is (k + 1.1) P past the last beat.
  struct Case {
    int64_t since;  // analysis position past the last beat
    int misses;
  } cases[] = {
      {146459, 0},  // under 1.2 P + 120000: the step waits
      {146461, 5},  // 6.1 P = 134505 passed, 7.1 P = 156555 not
      {156554, 5},
      {156556, 6},
      {178606, 7},  // 8.1 P + 1
  };
  for (const Case& c : cases) {
    BeatAgentPool pool;
    const std::vector<OnsetRecord> onsets = Onsets({0, 1, 2, 3});
    const float tempo = 120.0f;
    ASSERT_EQ(pool.SpawnForTempos(&tempo, 1, onsets.data(), 100), 1);
    BeatAgent& a = pool.Agents()[0];
    pool.Step(a, onsets.data(), 100, c.since);
    EXPECT_EQ(a.missesSinceBeat, c.misses) << c.since;
    EXPECT_EQ(a.accepted, 0);
  }
}

TEST(BeatAgents, AnAgentFollowsClicksAtItsTempo) {
  struct Case {
    float start;
    float clicks;  // BPM of the onsets
    float tempo;   // the agent's tempo at the end
    bool misses;
  } cases[] = {{120, 120, 120, false}, {118, 120, 120, false}, {60, 120, 60, false}, {90, 120, 90, true}};
  for (const Case& c : cases) {
    std::vector<int64_t> at;
    for (int i = 0; i < 60; ++i) at.push_back(static_cast<int64_t>(i * 2646000.0 / c.clicks));
    const std::vector<OnsetRecord> onsets = Onsets(at);
    BeatAgentPool pool;
    ASSERT_EQ(pool.SpawnForTempos(&c.start, 1, onsets.data(), 100), 1);
    EXPECT_FALSE(pool.IsNewTempo(c.start + 0.5f));
    pool.StepAll(onsets.data(), 100, at[40] + 120000 + 30000);
    const BeatAgent& a = pool.Agents()[0];
    EXPECT_GT(a.accepted, 10) << c.start;
    EXPECT_NEAR(a.tempo, c.tempo, 1.0) << c.start;
    // 90 BPM meets a click only every third beat (the miss search of three
    // periods), so it counts misses the others do not.
    EXPECT_EQ(a.singleMisses > 0, c.misses) << c.start;
  }
}

TEST(BeatAgents, ScoreRangePenaltyBestAgentAndSnap) {
  struct Case {
    float tempo, start;
    float penalty;
  } cases[] = {{160, 160, 4}, {120, 70, 3}, {120, 120, 0}, {74, 120, 4}};
  for (const Case& c : cases) {
    BeatAgent a;
    a.accepted = 10;
    a.tempo = c.tempo;
    a.startTempo = c.start;
    a.tempoDeviation = 1.0f;
    a.periodDeviation = 100.0f;
    const float score = BeatAgentPool::Score(a);
    EXPECT_NEAR(score, std::sqrt(10.0 / c.tempo) * (10.0 - c.penalty), 1e-4) << c.tempo << " " << c.start;
  }
  BeatAgentPool pool;
  for (int i : {7, 3}) {
    BeatAgent& a = pool.Agents()[static_cast<size_t>(i)];
    a.active = true;
    a.tempo = 100.0f + i;
    a.score = 5.0f;
  }
  int best = -1;
  EXPECT_FLOAT_EQ(pool.ChooseBest(&best), 103.0f);  // equal scores: the lower number
  EXPECT_EQ(best, 3);
  EXPECT_TRUE(pool.Agents()[3].chosen);
  EXPECT_FLOAT_EQ(pool.SnapTempo(102.0f), 103.0f);
  EXPECT_FLOAT_EQ(pool.SnapTempo(110.0f), 110.0f);  // none within 1.7 BPM
}

TEST(BeatAgents, TheWholeRangeModeWeighsCandidatesByLevelAndTheBeatFourPeriodsBefore) {
  // 120 BPM (P = 22050), the last beat at 300000. Candidate A lies 1000
  // late, B 600 early; a beat of the ring exactly four periods before A
  // (B finds it 1600 off: factor 4, A factor 8).
  const int64_t last = 300000, P = 22050;
  const int64_t a = last + P + 1000, b = last + P - 600;
  struct Case {
    int mode;
    float levelA, levelB;
    bool ringBeat;
    int64_t taken;
  } cases[] = {
      {BeatAgentPool::kWizardMode, 5, 5, true, b},       // the smaller deviation
      {BeatAgentPool::kWholeRangeMode, 5, 5, true, a},   // 1000 / 2.5 / 8 = 50 under 600 / 2.5 / 4 = 60
      {BeatAgentPool::kWholeRangeMode, 5, 20, true, b},  // louder: 600 / 10 / 4 = 15
      {BeatAgentPool::kWholeRangeMode, 5, 5, false, b},  // unconfirmed: the deviations decide
  };
  for (const Case& c : cases) {
    std::vector<OnsetRecord> onsets = Onsets({b, a});
    onsets[0].level = c.levelB;
    onsets[1].level = c.levelA;
    BeatAgentPool pool;
    pool.steppingMode = c.mode;
    BeatAgent& agent = pool.Agents()[0];
    agent.active = agent.alive = true;
    agent.startTempo = agent.tempo = 120.0f;
    agent.period = agent.startPeriod = static_cast<double>(P);
    agent.lastBeat = last;
    if (c.ringBeat) agent.ring[0] = a - 4 * P;
    EXPECT_EQ(rx::AgentCandidateConfirmation(agent, a, static_cast<double>(P)), c.ringBeat ? a - 4 * P : 0);
    pool.Step(agent, onsets.data(), 100, last + 146460);
    EXPECT_EQ(agent.accepted, 1);
    EXPECT_EQ(agent.lastBeat, c.taken) << c.mode << " " << c.levelB;
  }
  // Confirmation is looked for only when four periods before lie beyond
  // 100000.
  for (int64_t at : {100000, 100001}) {
    BeatAgent early;
    early.ring[0] = at;
    EXPECT_EQ(rx::AgentCandidateConfirmation(early, at + 4 * P, static_cast<double>(P)), at > 100000 ? at : 0) << at;
  }
}

// A grid agent's siblings: the same place in the other three groups of
// ten, in group order; none outside the grid agents.
TEST(BeatAgents, SiblingsAreTheSamePlaceInTheOtherGroups) {
  struct Case {
    int agent;
    std::array<int, 3> siblings;
  } cases[] = {
      {80, {90, 100, 110}}, {93, {83, 103, 113}}, {105, {85, 95, 115}},
      {119, {89, 99, 109}}, {79, {-999, -999, -999}}, {120, {-999, -999, -999}},
  };
  for (const Case& c : cases) EXPECT_EQ(BeatAgentPool::GetSiblingAgents(c.agent), c.siblings) << c.agent;
}

// The onset that stands for a sub-beat: the first three strictly within a
// tenth of a period and 60000 samples of it, the cheapest by P less its
// distance (so the farther of two equal ones) over half its level.
TEST(BeatAgents, TheSubBeatCandidateIsTheCheapestOfTheFirstThreeNearIt) {
  const int64_t target = 300000;
  struct Case {
    const char* name;
    double period;
    std::vector<int64_t> at;
    std::vector<float> level;
    int64_t chosen;  // 0: none
  } cases[] = {
      {"one on the sub-beat", 22050, {target}, {5}, target},
      {"of two equal ones the farther", 22050, {target + 100, target - 2000}, {5, 5}, target - 2000},
      {"the louder wins", 22050, {target + 100, target - 2000}, {50, 5}, target + 100},
      {"a tenth of a period off is out", 22050, {target + 2205, target - 2205}, {5, 5}, 0},
      {"only the first three count", 22050, {target - 1, target + 1, target + 2, target + 2000}, {5, 5, 5, 5},
       target + 2},
      {"60000 samples off is out however long the period", 700000, {target - 61000, target + 59000}, {5, 5},
       target + 59000},
      {"none near", 22050, {target - 11025, target + 11025}, {5, 5}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<OnsetRecord> onsets = Onsets(c.at);
    for (size_t i = 0; i < c.level.size(); ++i) onsets[i].level = c.level[i];
    BeatAgent lead;
    EXPECT_EQ(rx::ChooseSubBeatCandidate(lead, onsets.data(), static_cast<int>(c.at.size()), target, c.period),
              c.chosen);
  }
}

// Following a tempo the user set over the whole range, a set of four grid
// agents registers through its lead only: the lead keeps its quarters
// (the one whose click is missing as a prediction), its first sibling the
// eighth before each, the other two the sixteenths before each as
// predictions; none of the siblings keeps beats of its own. In the wizard
// mode every agent registers what it follows.
TEST(BeatAgents, TheLeadOfAGridSetRegistersItsSubBeatsInItsSiblings) {
  const int64_t first = 100000, P = 22050, E = P / 2;
  const int64_t missing = first + 6 * P;  // a quarter without its click
  std::vector<int64_t> at;
  for (int64_t t = first; t < first + 16 * P; t += E)
    if (t != missing) at.push_back(t);
  const int count = static_cast<int>(at.size());
  const auto sorted = [](std::vector<int64_t> v) {
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
    return v;
  };
  const auto ring = [&](const std::array<int64_t, 100>& r) {
    std::vector<int64_t> v;
    for (int64_t x : r)
      if (x != 0) v.push_back(x);
    return sorted(v);
  };
  struct Case {
    const char* name;
    int mode;
  } cases[] = {{"whole range", BeatAgentPool::kWholeRangeMode}, {"wizard", BeatAgentPool::kWizardMode}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<OnsetRecord> onsets = Onsets(at);
    // Quiet eighths: a quarter agent never takes one for its beat.
    for (int i = 0; i < count; ++i)
      if ((at[static_cast<size_t>(i)] - first) % P != 0) onsets[static_cast<size_t>(i)].level = 2.0f;
    BeatAgentPool pool;
    pool.steppingMode = c.mode;
    pool.KeepBeats(1000);
    const float tempo = 120.0f;
    ASSERT_EQ(pool.SpawnForTempos(&tempo, 1, onsets.data(), count), 1);
    ASSERT_EQ(pool.SpawnGridSet(121.0f, onsets.data(), count), 80);
    for (int n : {80, 90, 100, 110}) EXPECT_EQ(pool.Agents()[static_cast<size_t>(n)].lead, 80);
    // Grid agents at 120 BPM: the set's own tempo is only its start.
    for (int n : {80, 90, 100, 110}) {
      BeatAgent& a = pool.Agents()[static_cast<size_t>(n)];
      a.startTempo = 120.0f;
    }
    {
      // A step registers in the siblings without allocating.
      DspAllocProbe probe;
      pool.StepAll(onsets.data(), count, first + 16 * P + 120000);
      EXPECT_EQ(probe.Allocations(), 0u);
    }
    const auto& agents = pool.Agents();
    const BeatAgent& lead = agents[80];
    std::vector<int64_t> quarters, eighths, sixteenthsAfter, sixteenthsBefore;
    for (int64_t q = first + P; q <= first + 15 * P; q += P) {
      quarters.push_back(q);
      eighths.push_back(q - E);
      // (The period is not a multiple of four: the positions are cut to
      // whole samples.)
      sixteenthsAfter.push_back(static_cast<int64_t>(static_cast<double>(q) - P / 4.0));
      sixteenthsBefore.push_back(static_cast<int64_t>(static_cast<double>(q) - 3.0 * P / 4.0));
    }
    if (c.mode == BeatAgentPool::kWizardMode) {
      // Each agent registers what it follows: the eighth agents the eighths.
      EXPECT_FALSE(pool.BeatsOf(0).empty());
      for (int64_t b : pool.BeatsOf(90)) EXPECT_EQ((b - first) % P, E) << b;
      EXPECT_GE(pool.BeatsOf(90).size(), 10u);
      continue;
    }
    EXPECT_TRUE(pool.BeatsOf(0).empty());  // a tempo agent registers nothing
    // The lead: its start and the quarters with clicks marked, the missing
    // one predicted.
    std::vector<int64_t> marked = {first};
    for (int64_t q : quarters)
      if (q != missing) marked.push_back(q);
    EXPECT_EQ(ring(lead.marked), marked);
    EXPECT_EQ(ring(lead.predicted), std::vector<int64_t>{missing});
    EXPECT_EQ(sorted(pool.BeatsOf(80)), quarters);
    // The first sibling: the eighth before every quarter (its own start
    // among them), each on its click.
    EXPECT_EQ(ring(agents[90].marked), eighths);
    EXPECT_EQ(ring(agents[90].predicted), std::vector<int64_t>{});
    // The other two: no clicks there, the sixteenths as predictions; their
    // own starts are quarters and eighths they do not keep following.
    EXPECT_EQ(ring(agents[100].marked), std::vector<int64_t>{first + P});
    EXPECT_EQ(ring(agents[100].predicted), sixteenthsAfter);
    EXPECT_EQ(ring(agents[110].marked), std::vector<int64_t>{first + P + E});
    EXPECT_EQ(ring(agents[110].predicted), sixteenthsBefore);
    EXPECT_EQ(sorted(pool.BeatsOf(110)), sixteenthsBefore);
    EXPECT_TRUE(pool.RegistersOwnBeats(80));
    for (int n : {0, 90, 100, 110}) EXPECT_FALSE(pool.RegistersOwnBeats(n)) << n;
  }
}

TEST(BeatAgents, TheBestAgentItsNextTempiAndTheConfidence) {
  // Agents 3 and 7 share the best score; 12 runs 20 BPM away, 30 within a
  // BPM of the best and steadiest. Only tempi the candidates track count.
  struct Case {
    int bestConfident;  // times the best was already the confident winner
    int otherConfident;
    int accepted;
    float confidence;
    bool confident;
  } cases[] = {
      {24, 0, 10, 1.0f, true},   // 25 after this choice, none elsewhere
      {24, 20, 10, 0.6f, true},  // a lead of 5
      {10, 0, 10, 0.8f, true},   // 11
      {9, 0, 10, 0.7f, true},    // 10 is not above 10
      {6, 0, 10, 0.7f, true},    // 7
      {5, 0, 10, 0.6f, true},    // 6 is not above 6
      {0, 0, 4, 0.0f, false},    // four beats: not confident
  };
  for (const Case& c : cases) {
    BeatAgentPool pool;
    rx::AgentCandidates cand;
    cand.tempo[0] = 100.0f;
    cand.tempo[1] = 120.0f;
    auto set = [&](int i, float tempo, float score) {
      BeatAgent& a = pool.Agents()[static_cast<size_t>(i)];
      a.active = true;
      a.tempo = a.startTempo = tempo;
      a.score = score;
      a.accepted = c.accepted;
      a.startPosition = 1000 * i;
      a.periodDeviation = 50.0f;
    };
    set(7, 100.0f, 20.0f);
    set(3, 100.0f, 20.0f);
    set(12, 120.0f, 15.0f);
    set(30, 100.4f, 11.0f);
    // The highest score, at a tempo no candidate and no start tempo tracks.
    set(40, 60.0f, 30.0f);
    pool.Agents()[40].startTempo = 0.0f;
    pool.Agents()[30].periodDeviation = 10.0f;
    pool.Agents()[3].timesConfident = c.bestConfident;
    pool.Agents()[12].timesConfident = c.otherConfident;
    EXPECT_FLOAT_EQ(pool.ChooseBestBeatAgent(&cand), 100.4f);  // the steadiest within 1 BPM
    EXPECT_EQ(cand.bestAgent, 3);                               // equal scores: the lower number
    EXPECT_EQ(cand.startPosition, 30000);                       // the refined agent's start
    EXPECT_FLOAT_EQ(cand.second, 120.0f);
    EXPECT_EQ(cand.confident, c.confident);
    EXPECT_FLOAT_EQ(cand.confidence, c.confidence) << c.bestConfident;
    EXPECT_EQ(cand.locked != 0.0f, cand.confidence >= 0.7f);
  }
}

// Where a bar starts, from the latest beat before the position, at 120
// BPM (22050 samples a beat): the beat of the four of a bar that lies
// clearly nearest, the second and fourth swapped; a nearest beat less
// than a quarter nearer than the bar's first (0.75) or a tenth nearer
// than the others (0.9) gives none.
TEST(BeatAgents, TheBarPhaseIsTheClearlyNearestBeatOfTheBar) {
  struct Case {
    int64_t sinceBeat;
    int phase;
  } cases[] = {
      {0, 0},          {88200, 0},         {22050, 1},          {44100, 2},        {66150, 3},
      {11025, -999},   // halfway between two beats
      {10000, 0},      {10500, -999},      // 0.9 of the fourth beat's distance
      {22050 - 9400, 1}, {22050 - 9500, -999},  // 0.75 of the first beat's
  };
  for (const Case& c : cases) EXPECT_EQ(rx::BarPhaseAt(500000 + c.sinceBeat, 500000, 22050.0), c.phase) << c.sinceBeat;

  // Each agent with a tempo from its own latest beat before the position;
  // an agent without a beat before it, or without a tempo, has none.
  BeatAgentPool pool;
  auto& agents = pool.Agents();
  agents[3].tempo = 120.0f;
  agents[3].ring[0] = 400000;
  agents[3].ring[1] = 444100;   // the latest before the position
  agents[3].ring[2] = 600000;   // after it
  agents[90].tempo = 60.0f;     // 44100 a beat
  agents[90].ring[0] = 466150 - 3 * 44100;  // three of its beats before
  agents[91].tempo = 120.0f;
  agents[91].ring[0] = 600000;
  agents[92].ring[0] = 444100;  // no tempo
  agents[92].barPhase = 7;
  EXPECT_EQ(pool.EstimateBarPhase(3, 444100 + 22050), 1);
  EXPECT_EQ(agents[90].barPhase, 3);
  EXPECT_EQ(agents[91].barPhase, -999);
  EXPECT_EQ(agents[92].barPhase, 7);
  EXPECT_EQ(pool.EstimateBarPhase(90, 444100 + 22050), 3);
  EXPECT_EQ(pool.EstimateBarPhase(-1, 444100), -999);
}

}  // namespace

#include "effects/beats/tempo_alternatives.h"

namespace {

TEST(TempoAlternatives, RowsFollowTheFactorsInOrder) {
  BeatAgentPool pool;
  const float tempos[] = {40, 60, 80, 48, 90, 96, 102, 120, 150, 160, 180, 240, 300, 320, 70, 121.5f, 125};
  for (size_t i = 0; i < sizeof tempos / sizeof tempos[0]; ++i) {
    BeatAgent& a = pool.Agents()[i];
    a.active = true;
    a.tempo = tempos[i];
    a.score = tempos[i] == 121.5f ? 9.0f : 5.0f;
  }
  rx::TempoAlternatives alt;
  // The second tempo 60 is covered by a row; the third, 70, is not.
  const int rows = alt.Build(pool, 120.0f, 60.0f, 70.0f, 10.0f, -1);
  std::vector<float> got;
  for (int i = 0; i < rows; ++i) got.push_back(alt.Row(i).tempo);
  EXPECT_EQ(got, (std::vector<float>{40, 60, 80, 48, 90, 96, 102, 121.5f, 150, 160, 180, 240, 300, 320, 70}));
  EXPECT_EQ(alt.MainRow(), 7);
  // The main row holds both agents within 2 BPM of 120 and chose the
  // better one; 125 is too far.
  EXPECT_EQ(alt.Row(7).count, 2);
  EXPECT_TRUE(alt.Row(7).entries[static_cast<size_t>(alt.Row(7).chosen)].chosen);
  EXPECT_EQ(alt.Row(7).entries[static_cast<size_t>(alt.Row(7).chosen)].agent, 15);
  // Without agents there is nothing to offer.
  BeatAgentPool empty;
  EXPECT_EQ(alt.Build(empty, 120.0f, 0.0f, 0.0f, 10.0f, -1), 0);
}

// The phase search of a row against the run's first ten onsets: a start a
// whole number of bars after one of them (within half a beat) moves onto
// it, one a whole number of beats after it only from more than seven
// beats on; the lowest onset that fits wins.
TEST(TempoAlternatives, StartsAlignToTheFirstOnsetsByBarsOrBeats) {
  rx::AlternativeContext context;
  context.firstOnsets = {166925, 172438, 200000, 233075, 255125, 277175, 299225, 321275, 343325, 365375};
  context.firstLevels.fill(1.0f);
  context.firstBeat = -1;  // no entry matches
  struct Case {
    const char* name;
    int64_t start;
    int64_t aligned;
    int onset;  // the agent's own start onset (5) when not aligned
  } cases[] = {
      {"four bars after the third onset", 200000 + 16 * 22050, 200000, 2},
      {"four bars and 3000 samples after it", 200000 + 16 * 22050 + 3000, 200000, 2},
      {"five beats after it: no whole bar, too few beats", 200000 + 5 * 22050, 200000 + 5 * 22050, 5},
      {"nine beats after it", 200000 + 9 * 22050, 200000, 2},
      {"two bars after the first onset (and on the ninth)", 166925 + 8 * 22050, 166925, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BeatAgentPool pool;
    BeatAgent& a = pool.Agents()[7];
    a.active = true;
    a.tempo = 120.0f;
    a.score = 5.0f;
    a.startPosition = c.start;
    a.startOnset = 5;
    rx::TempoAlternatives alt;
    ASSERT_EQ(alt.Build(pool, 120.0f, 0.0f, 0.0f, 10.0f, -1, &context), 1);
    const rx::AlternativeEntry& e = alt.Row(0).entries[0];
    EXPECT_EQ(e.startPosition, c.start);
    EXPECT_EQ(e.alignedStart, c.aligned);
    EXPECT_EQ(e.startOnset, c.onset);
  }
}

// The choice of a row: the entry on the wizard's first beat and phase (the
// best of them), else the best score; a louder first onset takes it for
// the entry aligned to that onset; the second choice is the neighbour made
// one, on the chosen start 2000 samples later in phase.
TEST(TempoAlternatives, TheChoiceOfARowAndItsSecondChoice) {
  struct Case {
    const char* name;
    int64_t firstBeat;
    float firstLevel;  // of the first onset; the others 1
    bool rangeStart;
    int64_t startEstimate;
    int chosen, second;
  } cases[] = {
      {"no entry on the first beat: the best score", -1, 1.0f, false, -999, 1, 0},
      {"the entry on the first beat", 300000, 1.0f, false, -999, 2, 1},
      {"a louder first onset without a range start", -1, 5.0f, false, -999, 0, 1},
      {"a first onset as loud, less 2, with a range start", -1, -0.5f, true, 0, 0, 1},
      {"a quieter first onset with a range start", -1, -1.5f, true, 0, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rx::AlternativeContext context;
    context.firstOnsets = {100000, 122050, 144100, 166150, 188200, 210250, 232300, 254350, 276400, 298450};
    context.firstLevels.fill(1.0f);
    context.firstLevels[0] = c.firstLevel;
    context.firstBeat = c.firstBeat;
    context.rangeStart = c.rangeStart;
    context.startEstimate = c.startEstimate;
    BeatAgentPool pool;
    // Entry 0 starts four bars after the first onset, entry 1 (the best
    // score) three beats after it, entry 2 on 300000.
    const int64_t starts[3] = {100000 + 16 * 22050, 100000 + 3 * 22050, 300000};
    const float scores[3] = {4.0f, 9.0f, 2.0f};
    for (int i = 0; i < 3; ++i) {
      BeatAgent& a = pool.Agents()[static_cast<size_t>(i)];
      a.active = true;
      a.tempo = 120.0f;
      a.score = scores[i];
      a.startPosition = starts[i];
      a.startOnset = 3;
    }
    rx::TempoAlternatives alt;
    ASSERT_EQ(alt.Build(pool, 120.0f, 0.0f, 0.0f, 1.0f, -1, &context), 1);
    const rx::AlternativeRow& row = alt.Row(0);
    ASSERT_EQ(row.chosen, c.chosen);
    int marked = 0;
    for (const auto& e : row.entries) marked += e.chosen ? 1 : 0;
    EXPECT_EQ(marked, 1);
    const rx::AlternativeEntry& chosen = row.entries[static_cast<size_t>(c.chosen)];
    EXPECT_EQ(chosen.phaseType, 1);
    EXPECT_EQ(row.lead, c.chosen);
    EXPECT_EQ(row.gridEntries, (std::array<int, 4>{c.chosen, c.second, -999, -999}));
    const rx::AlternativeEntry& second = row.entries[static_cast<size_t>(c.second)];
    EXPECT_EQ(second.phaseType, 2);
    EXPECT_EQ(second.alignedStart, chosen.alignedStart);
    EXPECT_EQ(second.phasePosition, chosen.phasePosition + 2000);
    EXPECT_TRUE(row.valid);
    EXPECT_FLOAT_EQ(row.tempo, 120.0f);
  }
}

// Grid agents start from the rows: row r (numbered 91 + r) gives agent
// 81 + r its chosen entry and 91 + r its second choice, each at the row's
// tempo on the entry's aligned start, led by the chosen entry's agent; a
// busy agent is passed over, and the row numbered 100 starts its first
// agent only and ends the walk.
TEST(TempoAlternatives, GridAgentsStartFromTheRows) {
  struct Case {
    const char* name;
    int busy;     // an agent already running (-1: none)
    int started;  // agents started
  } cases[] = {{"all free", -1, 19}, {"agent 85 runs already", 85, 18}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BeatAgentPool pool;
    const float tempos[] = {40, 60, 80, 48, 90, 96, 102, 120, 150, 160, 180, 240, 300, 320, 70, 121.5f};
    for (size_t i = 0; i < sizeof tempos / sizeof tempos[0]; ++i) {
      BeatAgent& a = pool.Agents()[i];
      a.active = true;
      a.tempo = tempos[i];
      a.score = tempos[i] == 121.5f ? 9.0f : 5.0f;
      a.startPosition = 100000 + 1000 * static_cast<int64_t>(i);
      a.startOnset = 2;
    }
    if (c.busy >= 0) pool.Agents()[static_cast<size_t>(c.busy)].active = true;
    rx::TempoAlternatives alt;
    ASSERT_EQ(alt.Build(pool, 120.0f, 60.0f, 70.0f, 10.0f, -1), 15);
    {
      // The block that starts them allocates nothing.
      DspAllocProbe probe;
      EXPECT_EQ(pool.SpawnGridAgents(alt), c.started);
      EXPECT_EQ(probe.Allocations(), 0u);
    }
    for (int r = 0; r < alt.Count(); ++r) {
      SCOPED_TRACE(r);
      const rx::AlternativeRow& row = alt.Row(r);
      const int agents[2] = {81 + r, 91 + r};
      for (int g = 0; g < 2; ++g) {
        const rx::AlternativeEntry& e = row.entries[static_cast<size_t>(row.gridEntries[static_cast<size_t>(g)])];
        const bool expected = agents[g] != c.busy && (r < 9 || (r == 9 && g == 0));
        if (!expected) {
          EXPECT_EQ(e.gridAgent, -999);
          continue;
        }
        EXPECT_EQ(e.gridAgent, agents[g]);
        const BeatAgent& a = pool.Agents()[static_cast<size_t>(agents[g])];
        EXPECT_TRUE(a.active && a.alive && a.fresh);
        EXPECT_FLOAT_EQ(a.startTempo, row.tempo);
        EXPECT_EQ(a.startPosition, e.alignedStart);
        EXPECT_EQ(a.startOnset, e.startOnset);
        EXPECT_EQ(a.entryPhaseType, g + 1);
        EXPECT_EQ(a.lead, agents[0] == c.busy ? -999 : agents[0]);
      }
    }
    EXPECT_FALSE(pool.Agents()[100].active);
    // Started again, every agent runs already.
    EXPECT_EQ(pool.SpawnGridAgents(alt), 0);
  }
}

TEST(TempoAlternatives, ARowHoldsTwentyEntriesAtMost) {
  BeatAgentPool pool;
  for (int i = 0; i < 30; ++i) {
    BeatAgent& a = pool.Agents()[static_cast<size_t>(i)];
    a.active = true;
    a.tempo = 120.0f + 0.05f * i;
    a.score = 3.0f;
  }
  rx::TempoAlternatives alt;
  ASSERT_EQ(alt.Build(pool, 120.0f, 0.0f, 0.0f, 10.0f, -1), 1);
  EXPECT_EQ(alt.Row(0).count, 20);
}

}  // namespace

#include "effects/beats/tempo_lock.h"

namespace {

TEST(TempoLock, TappedTempoPicksTheFirstRowWithinReach) {
  struct Case {
    float rows[2];
    float tapped;
    int row;
  } cases[] = {
      {{118.2f, 121.0f}, 121.5f, 0},  // 3.3 away, and the first in order
      {{118.1f, 121.0f}, 121.5f, 1},  // 3.4 away: the second
      {{118.1f, 121.0f}, 0.0f, -1},   // nothing tapped
      {{60.0f, 90.0f}, 121.5f, -1},
  };
  for (const Case& c : cases) {
    BeatAgentPool pool;
    for (int i = 0; i < 2; ++i) {
      BeatAgent& a = pool.Agents()[static_cast<size_t>(i)];
      a.active = true;
      a.tempo = c.rows[i];
      a.score = 5.0f;
    }
    rx::TempoAlternatives alt;
    // Two rows: the found tempo's and the second tempo's.
    ASSERT_EQ(alt.Build(pool, c.rows[0], c.rows[1], 0.0f, 1.0f, -1), 2);
    EXPECT_EQ(rx::MatchTappedAlternative(alt, c.tapped), c.row) << c.rows[0] << " " << c.tapped;
  }
  BeatAgentPool pool;
  EXPECT_EQ(rx::LockedTempo(pool), 0.0f);
  pool.Agents()[4].chosen = true;
  pool.Agents()[4].startTempo = 120.0f;
  pool.Agents()[9].chosen = true;
  EXPECT_EQ(rx::LockedTempo(pool), 120.0f);
  char text[64];
  rx::FormatLockStatus(text, sizeof text, rx::LockedTempo(pool), 0.0f);
  EXPECT_STREQ(text, "Locked 120.0, Tapped - ");
}

}  // namespace
