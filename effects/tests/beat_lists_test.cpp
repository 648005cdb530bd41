// The beat lists: tempo from taps, the exported beat words, the metronome
// clicks added to the wizard's playback, and the gap filling of the
// evaluation (which must come to an end where no event lies in a gap).
#include "effects/beats/beat_lists.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <vector>

#include "platform/testing/realtime_scope.h"

namespace {

using rx::BeatInfoWord;
using rx::BeatLists;

TEST(BeatLists, TempoFromTaps) {
  BeatLists lists(44100.0f);
  EXPECT_FLOAT_EQ(lists.GetSelectedTempo(), 120.0f);  // nothing selected yet
  struct Case {
    std::vector<int64_t> taps;
    float tempo;
  } cases[] = {
      {{1000, 23050}, 120.0f},                             // 22050 apart
      {{0, 22050, 44100, 66150, 88200}, 120.0f},           // five taps over 88200
      {{0, 20000, 50000, 88200}, 90.0f},                   // the mean interval counts, not each one
      {{3000000000LL, 3000022050LL}, 120.0f},              // 64-bit positions
      {{500}, 0.0f},                                       // one tap
      {{500, 500}, 0.0f},                                  // not increasing
      {{}, 0.0f},
  };
  for (const Case& c : cases) EXPECT_NEAR(lists.TempoFromTaps(c.taps), c.tempo, 1e-3) << c.taps.size();
}

TEST(BeatLists, ExportedWordsFollowBarOffsetAndBeatsPerBar) {
  struct Case {
    int barOffset, perBar;
    std::vector<BeatInfoWord> kinds;  // bits 0..1
    std::vector<int> bars;
  } cases[] = {
      {1, 4, {2, 3, 2, 2, 2, 3}, {0, 1, 1, 1, 1, 2}},
      {0, 4, {3, 2, 2, 2, 3, 2}, {1, 1, 1, 1, 2, 2}},
      {0, 3, {3, 2, 2, 3, 2, 2}, {1, 1, 1, 2, 2, 2}},
      {2, 5, {2, 2, 3, 2, 2, 2}, {0, 0, 1, 1, 1, 1}},  // 5 is refused: 4 stays
  };
  for (const Case& c : cases) {
    BeatLists lists(44100.0f);
    std::vector<int64_t> beats;
    for (int i = 0; i < 6; ++i) beats.push_back(1000 + 22050 * i);
    rx::SequenceNode* s = lists.AddSequence(120.0f, 0, 5.0f, beats);
    lists.SelectPair(&lists.Tempos().front(), s);
    lists.SetBeatsPerBar(c.perBar);
    lists.SetSequenceBarOffset(c.barOffset);
    std::vector<int64_t> positions;
    std::vector<BeatInfoWord> words;
    ASSERT_TRUE(lists.ExportSelectedBeats(&positions, &words));
    ASSERT_EQ(positions, beats);
    for (size_t i = 0; i < words.size(); ++i) {
      EXPECT_EQ(words[i] & 3u, c.kinds[i]) << c.barOffset << "/" << c.perBar << " beat " << i;
      EXPECT_EQ(rx::GetBeatInfoBar(words[i]), c.bars[i]) << c.barOffset << "/" << c.perBar << " beat " << i;
      EXPECT_EQ(rx::GetBeatInfoWeight(words[i]), 0);  // made for the beat, not adjusted
    }
  }
  BeatLists empty(44100.0f);
  std::vector<int64_t> positions{7};
  std::vector<BeatInfoWord> words;
  EXPECT_FALSE(empty.ExportSelectedBeats(&positions, &words));
}

TEST(BeatLists, TapSequenceTakesBeatsPerBarFromTheBarWords) {
  struct Case {
    std::vector<BeatInfoWord> words;
    int perBar, offset;
  } cases[] = {
      {{1, 2, 2, 1, 2, 2}, 3, 0},
      {{2, 1, 2, 1}, 2, 1},
      {{2, 2, 2, 2}, 4, 0},        // no bar word: 4, offset = the count mod 4
      {{1, 2, 2, 2, 2, 2, 1}, 4, 0},  // a count above 4: 4
  };
  for (const Case& c : cases) {
    BeatLists lists(44100.0f);
    std::vector<int64_t> taps;
    for (size_t i = 0; i < c.words.size(); ++i) taps.push_back(static_cast<int64_t>(i) * 22050);
    rx::SequenceNode* s = lists.AddTapSequence(taps, c.words, rx::kListSelected, rx::kListSelected);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(lists.BeatsPerBar(), c.perBar);
    EXPECT_EQ(s->barOffset, c.offset);
    EXPECT_NEAR(lists.GetSelectedTempo(), 120.0f, 1e-3);
  }
}

// A 16-bit silent source: the clicks alone come out.
TEST(BeatLists, MetronomeClicksStartInOrBeforeTheBlock) {
  constexpr int64_t kBlock = 512;
  struct Case {
    int64_t beat;     // relative to the block start
    int64_t first, count;  // frames of the block the click fills
    bool accented;
  } cases[] = {
      {-60, 0, 65, false},     // 60 samples before: its last 65 samples
      {-125, 0, 0, false},     // ended just before the block
      {100, 100, 125, false},
      {450, 450, 62, false},   // runs past the block's end
      {0, 0, 125, true},       // the first beat of a bar: 1000 Hz
  };
  for (const Case& c : cases) {
    BeatLists lists(44100.0f);
    const int64_t start = 10000;
    std::vector<int64_t> beats{start + c.beat, start + c.beat + 22050};
    rx::SequenceNode* s = lists.AddSequence(120.0f, 0, 1.0f, beats);
    lists.SelectPair(&lists.Tempos().front(), s);
    if (!c.accented) lists.SetSequenceBarOffset(1);  // the first beat is no bar start
    std::vector<int16_t> out(kBlock * 2, 99);
    std::vector<float> scratch(kBlock * 2);
    rx::ClickBlock block;
    block.position = start;
    block.end = start + 100000;
    block.frames = kBlock;
    block.out16 = out.data();
    int64_t next = 0;
    {
      rx::testing::RealtimeScope rt;
      next = lists.RenderMetronomeBlock(block, scratch.data(), kBlock);
      EXPECT_EQ(rt.Violations(), 0u) << c.beat;
    }
    EXPECT_EQ(next, start + kBlock);
    const double w = 2 * M_PI * (c.accented ? 1000.0 : 500.0) / 44100.0;
    for (int64_t f = 0; f < kBlock; ++f) {
      const bool inside = f >= c.first && f < c.first + c.count;
      const int64_t k = f - c.beat;
      const double want = inside ? std::lround(std::sin(w * static_cast<double>(k)) * 32767.0) : 0.0;
      ASSERT_NEAR(out[f * 2], want, 1.0) << c.beat << " frame " << f;
      ASSERT_EQ(out[f * 2 + 1], out[f * 2]);
    }
  }
}

TEST(BeatLists, GapFillingComesToAnEnd) {
  // Beats 0, 22050 and then one 10 periods later: no event in the gap, so
  // the nearest event to every inserted beat is the previous one.
  struct Case {
    std::vector<int64_t> beats;
    std::vector<int64_t> onsets;  // detected onsets besides the beats' events
    size_t beatsAfter;
    bool even;  // every gap left within 1.8 periods
  } cases[] = {
      {{0, 22050, 242550}, {}, 12, true},  // 9 beats inserted, one per period
      {{0, 22050, 44100}, {}, 3, true},    // no gap
      // An onset in the gap: the filling goes on from it (44100 is linked to
      // 66000), then from the beat at 88050 whose nearest event is 66000.
      {{0, 22050, 110250}, {66000}, 5, false},
  };
  for (const Case& c : cases) {
    BeatLists lists(44100.0f);
    if (!c.onsets.empty()) {
      std::vector<int64_t> offsets = c.onsets;
      lists.AddOnsets(offsets.data(), nullptr, nullptr, 0, static_cast<int>(offsets.size()));
    }
    lists.AddSequence(120.0f, 0, 3.0f, c.beats);
    lists.EvaluateBeatLists(-1, -1, false);
    rx::SequenceNode* s = lists.SelectedSequence();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->beats.size(), c.beatsAfter);
    for (size_t i = 1; i < s->beats.size(); ++i) {
      EXPECT_GT(s->beats[i].position, s->beats[i - 1].position);
      if (c.even) {
        EXPECT_LE(s->beats[i].position - s->beats[i - 1].position, 39690 + 1) << i;
      }
    }
    EXPECT_FLOAT_EQ(lists.GetSelectedTempo(), 120.0f);
  }
}

}  // namespace

namespace {

// Two sequences at 120 BPM (beats 22050 apart), one on the beat and one a
// half beat later, and a third sequence at 60 BPM.
struct Grids {
  BeatLists lists{44100.0f};
  rx::SequenceNode* on = nullptr;
  rx::SequenceNode* off = nullptr;
  Grids() {
    std::vector<int64_t> a, b, c;
    for (int i = 0; i < 40; ++i) {
      a.push_back(22050 * i);
      b.push_back(22050 * i + 11025);
    }
    for (int i = 0; i < 20; ++i) c.push_back(44100 * i);
    on = lists.AddSequence(120.0f, 0, 5.0f, a);
    off = lists.AddSequence(120.0f, 1, 4.0f, b);
    lists.AddSequence(60.0f, 0, 3.0f, c);
  }
};

TEST(BeatLists, TapsSelectTheSequenceTheyMatch) {
  struct Case {
    int64_t phase;     // of the taps
    int64_t spacing;
    int64_t jitter;    // added to every other tap
    bool matched;
    bool onBeat;
    float tempo;
  } cases[] = {
      {300, 22050, 0, true, true, 120.0f},
      {11025 + 400, 22050, 900, true, false, 120.0f},
      {0, 20000, 0, false, false, 132.3f},  // drifting off every grid: the taps' own tempo
  };
  for (const Case& c : cases) {
    Grids g;
    std::vector<int64_t> taps;
    for (int i = 0; i < 6; ++i) taps.push_back(44100 * 3 + c.spacing * i + c.phase + (i % 2 ? c.jitter : 0));
    float tempo = 0.0f;
    EXPECT_EQ(g.lists.TapToTempo(taps, false, &tempo), c.matched) << c.phase;
    if (c.matched) {
      EXPECT_EQ(g.lists.SelectedSequence(), c.onBeat ? g.on : g.off) << c.phase;
    }
    EXPECT_NEAR(tempo, c.tempo, 0.01f) << c.phase;
  }
}

TEST(BeatLists, TheFirstTapStartsABar) {
  struct Case {
    int64_t tap;
    int offset;
  } cases[] = {{22050 * 3 + 5000, 3}, {22050 * 5 + 16000, 2}, {22050 * 6 + 11025, 3}};  // a tie: the later beat
  for (const Case& c : cases) {
    Grids g;
    g.lists.SelectPair(&g.lists.Tempos().front(), g.on);
    g.lists.SetBarOffsetFromTaps({c.tap});
    EXPECT_EQ(g.lists.GetSequenceBarOffset(), c.offset) << c.tap;
  }
}

TEST(BeatLists, ATapReplacesTheBeatNearIt) {
  Grids g;
  g.lists.SelectPair(&g.lists.Tempos().front(), g.on);
  const int64_t tap = 22050 * 2 + 3000;
  EXPECT_TRUE(g.lists.InsertBeatsAtTap({tap}, false));
  std::vector<int64_t> first;
  for (size_t i = 0; i < 4; ++i) first.push_back(g.on->beats[i].position);
  EXPECT_EQ(first, (std::vector<int64_t>{0, 22050, tap, 66150}));
  EXPECT_EQ(g.on->beats.size(), 40u);
  EXPECT_FALSE(g.lists.InsertBeatsAtTap({}, false));
}

TEST(BeatLists, DisplayEditsMoveInsertAndRemoveBeats) {
  Grids g;
  g.lists.SelectPair(&g.lists.Tempos().front(), g.on);
  std::vector<int64_t> positions;
  std::vector<BeatInfoWord> words;
  ASSERT_TRUE(g.lists.ExportSelectedBeats(&positions, &words));
  // Moved: beat 2 within its neighbours moves, beat 3 past beat 4 does not.
  positions[2] += 1000;
  positions[3] = 22050 * 4 + 10;
  rx::SetBeatInfoEdited(&words[2], true);
  rx::SetBeatInfoEdited(&words[3], true);
  g.lists.ApplyMovedBeats(positions, &words);
  EXPECT_EQ(g.on->beats[2].position, 44100 + 1000);
  EXPECT_EQ(g.on->beats[3].position, 66150);
  EXPECT_FALSE(rx::IsBeatInfoEdited(words[2]));
  // Removing the first beat steps the bar offset back; inserting one in
  // front steps it on again.
  ASSERT_TRUE(g.lists.ExportSelectedBeats(&positions, &words));
  rx::SetBeatInfoEdited(&words[0], true);
  EXPECT_TRUE(g.lists.ApplyDisplayEdits(&positions, &words, true));
  EXPECT_EQ(g.on->beats.front().position, 22050);
  EXPECT_EQ(g.lists.GetSequenceBarOffset(), 3);
  EXPECT_EQ(positions.front(), 22050);  // exported again
  std::vector<int64_t> add{100};
  std::vector<BeatInfoWord> edited{rx::kBeatInfoEdited};
  EXPECT_TRUE(g.lists.ApplyDisplayEdits(&add, &edited, false));
  EXPECT_EQ(g.on->beats.front().position, 100);
  EXPECT_EQ(g.lists.GetSequenceBarOffset(), 0);
  std::vector<int64_t> none{5};
  std::vector<BeatInfoWord> noneWords{rx::kBeatInfoEdited};
  EXPECT_FALSE(g.lists.ApplyDisplayEdits(&none, &noneWords, true));  // no beat at 5
}

TEST(BeatLists, TempoByFactorAndTheNextTempo) {
  Grids g;
  g.lists.EvaluateBeatLists(-1, -1, false);  // 120 BPM, the best score, is the automatic choice
  EXPECT_FLOAT_EQ(g.lists.GetSelectedTempo(), 120.0f);
  EXPECT_TRUE(g.lists.FindTempoByFactor(0.5f, false, 0.02f));
  EXPECT_FALSE(g.lists.FindTempoByFactor(2.0f, true, 0.02f));
  EXPECT_TRUE(g.lists.FindTempoByFactor(0.5f, true, 0.02f));
  EXPECT_FLOAT_EQ(g.lists.GetSelectedTempo(), 60.0f);
  g.lists.SelectAutomaticChoice();
  EXPECT_FLOAT_EQ(g.lists.GetSelectedTempo(), 120.0f);
  EXPECT_EQ(g.lists.GetSequenceCount(), 1);
  float next = 0.0f;
  EXPECT_TRUE(g.lists.NextHigherTempo(60.0f, &next));
  EXPECT_FLOAT_EQ(next, 120.0f);
  EXPECT_FALSE(g.lists.NextHigherTempo(120.0f, &next));
  std::vector<int64_t> all;
  std::vector<BeatInfoWord> words;
  g.lists.ExportAllSelectedBeats(&all, &words);
  EXPECT_EQ(all.size(), 40u);
  EXPECT_EQ(words[0] & 3u, 3u);
}

}  // namespace

namespace {

TEST(BeatLists, EvaluationFixesTheFirstBeatsAndRefinesTheRest) {
  struct Case {
    int64_t analysisStart;
    std::vector<int64_t> displaced;  // beat index, samples
    size_t beats;                     // after the evaluation
    int64_t first;
  } cases[] = {
      {0, {}, 31, 7950},              // a beat put in front (30000 - 22050)
      {20000, {}, 30, 30000},         // 7950 lies before the analysis: none
      {25000, {}, 30, 30000},
      {0, {1, 5000}, 31, 7950},       // the second beat set one period before the third
      {0, {10, 2000}, 31, 7950},      // a stray beat drawn towards the fit of the next 15
  };
  for (const Case& c : cases) {
    BeatLists lists(44100.0f);
    std::vector<int64_t> beats;
    for (int i = 0; i < 30; ++i) beats.push_back(30000 + 22050 * i);
    if (!c.displaced.empty()) beats[static_cast<size_t>(c.displaced[0])] += c.displaced[1];
    lists.analysisStart = c.analysisStart;
    lists.AddSequence(120.0f, 0, 3.0f, beats);
    lists.EvaluateBeatLists(-1, -1, false);
    rx::SequenceNode* s = lists.SelectedSequence();
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->beats.size(), c.beats) << c.analysisStart;
    EXPECT_EQ(s->beats.front().position, c.first) << c.analysisStart;
    const size_t shift = c.beats - 30;
    for (size_t i = 0; i < 30; ++i) {
      // The fit includes the stray beat itself: it comes back about half way.
      const bool stray = c.displaced.size() == 2 && c.displaced[0] == 10 && i == 10;
      EXPECT_NEAR(s->beats[i + shift].position, 30000 + 22050 * static_cast<int64_t>(i), stray ? 1200 : 221)
          << c.analysisStart << " beat " << i;
    }
  }
}

}  // namespace

namespace {

// A record whose ring holds `beats` (offsets) from place `from` on, the
// rest of its places empty.
rx::TempoResultRecord Record(float tempo, int key, float score, std::vector<int64_t> beats, int from = 0) {
  rx::TempoResultRecord r;
  r.tempo = tempo;
  r.key = key;
  r.score = score;
  r.valid = true;
  r.offsets.fill(-1);
  for (size_t i = 0; i < beats.size(); ++i) r.offsets[(static_cast<size_t>(from) + i) % r.offsets.size()] = beats[i];
  return r;
}

std::vector<int64_t> Positions(const rx::SequenceNode& s) {
  std::vector<int64_t> out;
  for (const rx::BeatNode& b : s.beats) out.push_back(b.position);
  return out;
}

rx::TempoNode* Running(BeatLists& lists) {
  for (rx::TempoNode& t : lists.Tempos())
    if (t.flags & rx::kListRunning) return &t;
  return nullptr;
}

rx::SequenceNode* SequenceOf(rx::TempoNode& t, int id) {
  for (rx::SequenceNode& s : t.sequences)
    if (s.id == id) return &s;
  return nullptr;
}

}  // namespace

// The live analysis hands its agents' records over after every block: each
// agent's sequence under the running candidate grows by the beats its ring
// took since, in time order even where the ring wrapped, and starts again
// when the agent was started anew (its key changed).
TEST(BeatLists, TempoResultsOfALiveRunGrowTheRunningCandidate) {
  struct Block {
    rx::TempoResultRecord record;
    std::vector<int64_t> beats;  // the sequence's beats after the block (absolute)
  };
  struct Case {
    const char* name;
    std::vector<Block> blocks;
  } cases[] = {
      {"beats come in block by block",
       {{Record(120.0f, 3, 5.0f, {22050, 44100}), {122050, 144100}},
        {Record(120.0f, 3, 6.0f, {22050, 44100, 66150, 88200}), {122050, 144100, 166150, 188200}}}},
      {"a wrapped ring is taken from its oldest beat on",
       {{Record(120.0f, 3, 5.0f, {22050, 44100}, 98), {122050, 144100}},
        {Record(120.0f, 3, 5.0f, {22050, 44100, 66150, 88200}, 98), {122050, 144100, 166150, 188200}}}},
      {"from the ring's earliest beat on, a beat going back in time is not taken",
       {{Record(120.0f, 3, 5.0f, {44100, 22050, 66150}), {122050, 166150}}}},
      {"an agent started anew starts its sequence again",
       {{Record(120.0f, 3, 5.0f, {22050, 44100}), {122050, 144100}},
        {Record(90.0f, 7, 1.0f, {29400, 58800}), {129400, 158800}}}},
      {"an empty ring gives no beats", {{Record(120.0f, 3, 5.0f, {0, 0}), {}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BeatLists lists(44100.0f);
    for (const Block& b : c.blocks) {
      // Agent 0 runs; agent 1 never did.
      rx::TempoResultRecord records[2] = {b.record, rx::TempoResultRecord{}};
      (void)lists.AddTempoResults(records, 100000, 2, rx::TempoResultRecord::kOffsets, false);
      rx::TempoNode* running = Running(lists);
      ASSERT_NE(running, nullptr);
      EXPECT_EQ(running->id, -1);
      EXPECT_EQ(running->sequences.size(), 1u);
      rx::SequenceNode* s = SequenceOf(*running, 0);
      ASSERT_NE(s, nullptr);
      EXPECT_EQ(s->key, b.record.key);
      EXPECT_FLOAT_EQ(s->score, b.record.score);
      EXPECT_EQ(Positions(*s), b.beats);
      // Every beat is linked to an event at its place.
      for (const rx::BeatNode& beat : s->beats) {
        ASSERT_NE(beat.event, nullptr);
        EXPECT_EQ(beat.event->position, beat.position);
      }
    }
    EXPECT_EQ(lists.analysisStart, 100000);
    EXPECT_EQ(lists.Tempos().size(), 1u);  // one running candidate, made once
  }
}

// An agent that stops running loses its sequence; the evaluation after the
// run drops the running candidate with what it held.
TEST(BeatLists, TempoResultsOfAStoppedAgentAndTheEvaluationDropTheirSequences) {
  BeatLists lists(44100.0f);
  rx::TempoResultRecord records[2] = {Record(120.0f, 0, 5.0f, {22050, 44100}), Record(60.0f, 1, 2.0f, {44100})};
  EXPECT_EQ(lists.AddTempoResults(records, 0, 2, rx::TempoResultRecord::kOffsets, false), 3);
  ASSERT_NE(Running(lists), nullptr);
  EXPECT_EQ(Running(lists)->sequences.size(), 2u);
  records[1].valid = false;
  EXPECT_EQ(lists.AddTempoResults(records, 0, 2, rx::TempoResultRecord::kOffsets, false), 0);
  EXPECT_EQ(Running(lists)->sequences.size(), 1u);
  EXPECT_NE(SequenceOf(*Running(lists), 0), nullptr);
  lists.EvaluateBeatLists(-1, -1, false);
  EXPECT_EQ(Running(lists), nullptr);
}

// A new run puts each record under the tempo node of its tempo (at the
// lists' rate), one made where none lies within 1 BPM; a sequence id seen
// before only takes the new score.
TEST(BeatLists, TempoResultsOfANewRunGoUnderTheirTempo) {
  BeatLists lists(48000.0f);
  rx::TempoResultRecord records[3] = {Record(120.0f, 1, 4.0f, {22050}), Record(120.5f, 2, 3.0f, {22100}),
                                      Record(90.0f, 3, 2.0f, {29400})};
  (void)lists.AddTempoResults(records, 0, 3, rx::TempoResultRecord::kOffsets, true);
  ASSERT_EQ(lists.Tempos().size(), 2u);
  const rx::TempoNode& fast = lists.Tempos().front();
  EXPECT_NEAR(fast.tempo, 120.0f * 48000.0f / 44100.0f, 1e-3);
  EXPECT_EQ(fast.flags, 0u);
  ASSERT_EQ(fast.sequences.size(), 2u);
  EXPECT_EQ(fast.sequences.front().id, 1);  // the later one goes in front
  EXPECT_NEAR(lists.Tempos().back().tempo, 90.0f * 48000.0f / 44100.0f, 1e-3);
  records[0].score = 9.0f;
  (void)lists.AddTempoResults(records, 0, 1, rx::TempoResultRecord::kOffsets, true);
  EXPECT_EQ(lists.Tempos().size(), 2u);
  EXPECT_EQ(lists.Tempos().front().sequences.size(), 2u);
  EXPECT_FLOAT_EQ(lists.Tempos().front().sequences.back().score, 9.0f);
}

#include "effects/beats/beat_agents.h"
#include "effects/beats/tempo_alternatives.h"

namespace {

// The sequences of a live run become those of the tempo alternatives: each
// row's tempo node (id the row) takes the sequence of each entry's agent
// (id the entry) with the entry's score, the running candidate goes, and
// the main row's chosen entry is selected.
// The selected sequence takes the beats it lacks from a completed list at
// its tempo: those more than a quarter period (5512 samples at 120 BPM)
// from all of its own, in order, marked inserted and exported again; at
// another tempo, or without a selection, none.
TEST(BeatLists, TheSelectedSequenceIsCompletedWithTheBeatsItLacks) {
  const std::vector<int64_t> own = {44100, 66150, 88200, 110250};
  const std::vector<int64_t> completed = {0, 22050, 44200, 66150, 88000, 110250, 132300};
  // Beats off the sequence's phase (the period is 22050): one a little
  // more than a quarter period after a beat of its own would put a fifth
  // beat into the bar; before its first beat it would make a beat 0.7
  // periods long.
  const std::vector<int64_t> offPhase = {28500, 72000, 93700, 132300};
  struct Case {
    const char* name;
    const std::vector<int64_t>& completed;
    float tempo;  // of the completed list
    bool select;
    std::vector<int64_t> after;
  } cases[] = {
      {"the beats before and after it", completed, 120.4f, true, {0, 22050, 44100, 66150, 88200, 110250, 132300}},
      {"a list at another tempo", completed, 121.0f, true, own},
      {"no selection", completed, 120.0f, false, own},
      {"beats off its phase", offPhase, 120.0f, true, {44100, 66150, 88200, 110250, 132300}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rx::BeatLists lists(44100.0f);
    rx::SequenceNode* s = lists.AddSequence(120.0f, 0, 5.0f, own);
    if (c.select) lists.SelectPair(&lists.Tempos().front(), s);
    std::vector<int64_t> positions;
    std::vector<rx::BeatInfoWord> words;
    if (c.select) {
      ASSERT_TRUE(lists.ExportBeats(&positions, &words));
    }
    const int added = lists.CompleteSelectedSequence(c.completed, c.tempo);
    EXPECT_EQ(static_cast<size_t>(added), c.after.size() - own.size());
    std::vector<int64_t> now;
    for (const rx::BeatNode& b : s->beats) {
      now.push_back(b.position);
      ASSERT_NE(b.event, nullptr);
      EXPECT_EQ(b.event->position, b.position);
      const bool inserted = std::find(own.begin(), own.end(), b.position) == own.end();
      EXPECT_EQ((b.flags & rx::kBeatInserted) != 0, inserted) << b.position;
    }
    EXPECT_EQ(now, c.after);
    if (c.select && added > 0) {
      ASSERT_TRUE(lists.ExportBeats(&positions, &words));
      EXPECT_EQ(positions, c.after);
    }
  }
}

TEST(BeatLists, TheAlternativesTakeTheAgentsSequences) {
  BeatLists lists(44100.0f);
  // Agents 3 (at 120) and 7 (at 60) ran; agent 9 never had a sequence.
  rx::TempoResultRecord records[10];
  records[3] = Record(120.0f, 1, 5.0f, {22050, 44100, 66150});
  records[7] = Record(60.0f, 2, 3.0f, {22050, 66150});
  (void)lists.AddTempoResults(records, 0, 10, rx::TempoResultRecord::kOffsets, false);
  rx::BeatAgentPool pool;
  const float tempos[3] = {120.0f, 60.0f, 121.0f};
  const int numbers[3] = {3, 7, 9};
  const float scores[3] = {8.0f, 6.0f, 1.0f};
  for (int i = 0; i < 3; ++i) {
    rx::BeatAgent& a = pool.Agents()[static_cast<size_t>(numbers[i])];
    a.active = true;
    a.tempo = tempos[i];
    a.score = scores[i];
  }
  rx::TempoAlternatives alt;
  ASSERT_EQ(alt.Build(pool, 120.0f, 0.0f, 0.0f, 1.0f, -1), 2);  // 60 first, then 120
  ASSERT_EQ(alt.MainRow(), 1);
  lists.AddAlternativeTempi(alt, alt.MainRow());
  EXPECT_EQ(Running(lists), nullptr);
  ASSERT_EQ(lists.Tempos().size(), 2u);
  struct Want {
    int id;
    float tempo;
    std::vector<std::pair<int, std::vector<int64_t>>> sequences;  // id, beats
  } wants[] = {{0, alt.Row(0).tempo, {{0, {22050, 66150}}}},
               // (the evaluation puts a beat in front a period before the first)
               {1, alt.Row(1).tempo, {{0, {0, 22050, 44100, 66150}}}}};
  for (const Want& w : wants) {
    SCOPED_TRACE(w.id);
    const rx::TempoNode* node = nullptr;
    for (const rx::TempoNode& t : lists.Tempos())
      if (t.id == w.id) node = &t;
    ASSERT_NE(node, nullptr);
    EXPECT_FLOAT_EQ(node->tempo, w.tempo);
    ASSERT_EQ(node->sequences.size(), w.sequences.size());
    const rx::SequenceNode& s = node->sequences.front();
    EXPECT_EQ(s.id, w.sequences[0].first);
    EXPECT_EQ(Positions(s), w.sequences[0].second);
    EXPECT_FLOAT_EQ(s.score, alt.Row(w.id).entries[0].score);
    EXPECT_EQ(s.barOffset, 0);
  }
  // The main row's chosen entry: agent 3's sequence at 120.
  EXPECT_FLOAT_EQ(lists.GetSelectedTempo(), alt.Row(1).tempo);
  EXPECT_EQ(lists.GetSelectedSequenceId(), alt.Row(1).chosen);
  // Once taken, a source is gone: the same entry taken again finds none
  // and leaves the target as it was.
  EXPECT_EQ(lists.AddAlternativeTempo(1, 0, 3, 120.0f), nullptr);
  EXPECT_EQ(lists.Tempos().size(), 2u);
}

}  // namespace
