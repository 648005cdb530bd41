/*
 * Turns the beats held in an agent's grid into an ordered run of emitted beats, one block window
 * at a time. In each block BeginEmissionBlock settles the bar phase; EmitAgentBeats then sorts the
 * window's grid beats and sends them, with the filled-in ones, through Emit. The agent's
 * `lastEmitted` links one window to the next: near duplicates are rejected against it and gaps are
 * measured from it. Reserve has to run before the first block, because Emit leaves out of `beats`
 * whatever exceeds the room made.
 */
#include "effects/beats/wizard_beat_emission.h"

#include <algorithm>
#include <cmath>

#include "effects/beats/beat_agents.h"
#include "effects/beats/beat_lists.h"

namespace rx {

void WizardOutputArrays::Append(int64_t position, int kind, int isMatched, int bar) {
  const auto i = static_cast<size_t>(write);
  positions[i] = position;
  kinds[i] = kind;
  matched[i] = isMatched;
  bars[i] = bar;
  write = (write + 1) % kSize;
}

void WizardEmission::BeginRun(double samplesPerTimeBase) {
  out.Clear();
  followed = -999;
  barPhaseMeasured = false;
  barNumber = 0;
  toSamples = samplesPerTimeBase > 0.0 ? samplesPerTimeBase : 1.0;
  beats.positions.clear();
  beats.words.clear();
  beats.numbers.clear();
  // With no previous agent, the first one followed in this run counts as a change and is measured
  // at a kept mark.
  taps.previousFollowed = -999;
}

void WizardEmission::Reserve(size_t count) {
  beats.positions.reserve(count);
  beats.words.reserve(count);
  beats.numbers.reserve(count);
  if (exportTo.positions != nullptr && exportTo.words != nullptr) {
    // The export arrays may already hold beats, so the room is added to their present size.
    exportTo.positions->reserve(exportTo.positions->size() + count);
    exportTo.words->reserve(exportTo.words->size() + count);
  }
}

void BeginEmissionBlock(BeatAgentPool& pool, WizardEmission& e, int followed) {
  if (e.barOffset >= 4) e.barOffset = 0;
  if (e.barOffset < 0) e.barOffset = 3;
  WizardTapMarks& t = e.taps;
  const bool valid = followed >= 0 && followed < BeatAgentPool::kAgents;
  bool changed = followed != t.previousFollowed && followed > 0 && t.keptMark != -999;
  t.previousFollowed = followed;
  if (valid) {
    // From four taps on this picks `newMark`, which is -999 unless a tap set it since the last
    // block, so the held mark is no longer measured.
    int64_t at = (t.newMark != -999 && t.tapCount == 0) || (t.previousMark != -999 && t.tapCount >= 4)
                     ? t.newMark
                     : t.previousMark;
    // A change of agent overrides the choice above, once: the kept mark is used up here and only a
    // later new mark fills it again.
    if (changed) {
      at = t.keptMark;
      t.keptMark = -999;
      changed = false;
    }
    if (at != -999) (void)pool.EstimateBarPhase(followed, at);
  }
  // A mark stays until a later tap replaces it: an analysis that reaches
  // the tapped bar only blocks later measures it then. Four taps and more
  // are a tempo, not a bar.
  if (t.newMark != -999) {
    // This also runs without a valid agent, so a bar tapped before any agent is followed is still
    // measured later.
    t.previousMark = t.newMark;
    if (t.keptMark == -999) t.keptMark = t.newMark;
  }
  t.newMark = -999;
  if (t.tapCount >= 4) t.previousMark = -999;
  if (!valid) return;
  BeatAgent& f = pool.Agents()[static_cast<size_t>(followed)];
  if (f.barPhase != -999) {
    // The phase counts beats from the emitted beat it was measured from;
    // the counter of a beat is its running number modulo 4.
    const int64_t from = f.barPhaseBeat != -999 ? f.barPhaseBeat : 0;
    // Measured from beat 10 with phase 3: 13 % 4 = 1, so beats with counter 1 start bars. The
    // added 4 keeps a negative sum in range: -1 gives 3.
    e.barPhase = static_cast<int>(((from + f.barPhase) % 4 + 4) % 4);
    e.barOffset = e.barPhase;
    e.barPhaseMeasured = true;
    // Cleared so that one measurement is applied once and cannot override the phase again in later
    // blocks.
    f.barPhase = -999;
  }
  e.barPhase = ((e.barPhase % 4) + 4) % 4;
}

namespace {

void Emit(BeatAgentPool& pool, BeatAgent& a, int64_t position, int isMatched, bool followed, WizardEmission& e) {
  const bool bar = a.beatInBar == e.barPhase;
  a.beatInBar = (a.beatInBar + 1) % 4;
  a.lastEmitted = position;
  const int64_t number = a.emitted.count;
  pool.AppendAgentBeat(a.number, position);
  if (!followed) return;
  // Only the followed agent counts bars; its beats before the first bar start carry bar number 0.
  if (bar) ++e.barNumber;
  e.out.Append(position, bar ? WizardOutputArrays::kBarStart : WizardOutputArrays::kBeat, isMatched, e.barNumber);
  const BeatInfoWord word = (bar ? kBeatInfoBarStart | kBeatInfoQuarter : kBeatInfoQuarter) | MakeBeatInfoBar(e.barNumber);
  const auto samples = static_cast<int64_t>(std::llround(static_cast<double>(position) * e.toSamples));
  // Only into the room made before the run.
  if (e.beats.positions.size() < e.beats.positions.capacity()) {
    e.beats.positions.push_back(samples);
    e.beats.words.push_back(word);
    e.beats.numbers.push_back(number);
  }
  if (e.exportTo.lists != nullptr && e.exportTo.positions != nullptr && e.exportTo.words != nullptr)
    (void)e.exportTo.lists->AppendExportedBeat(e.exportTo.positions, e.exportTo.words, samples, word);
}

}  // namespace

void EmitAgentBeats(BeatAgentPool& pool, int number, int64_t lo, int64_t hi, int64_t firstBeat, bool followed,
                    WizardEmission& e) {
  if (number < 0 || number >= BeatAgentPool::kAgents || hi <= lo) return;
  BeatAgent& a = pool.Agents()[static_cast<size_t>(number)];
  if (!a.active || a.tempo <= 0.0f) return;
  // Samples per beat on the 44100 Hz time base: tempo 120 gives 22050.
  const double T = 2646000.0 / a.tempo;
  // The block's taken beats in order.
  int64_t position[GridBeatList::kSize];
  int value[GridBeatList::kSize];
  int n = 0;
  for (int i = 0; i < GridBeatList::kSize; ++i) {
    const int64_t p = a.grid.positions[static_cast<size_t>(i)];
    if (p == 0 || p < lo || p >= hi || p < firstBeat) continue;
    // With T = 22050 and the last beat at 100000, a beat at 111000 is dropped (11000 is within
    // 11025), as is any earlier one.
    if (a.lastEmitted != -999 && static_cast<double>(p - a.lastEmitted) <= T / 2.0) continue;
    // Insertion sort, since the grid's slots need not be in time order.
    int j = n++;
    for (; j > 0 && position[j - 1] > p; --j) {
      position[j] = position[j - 1];
      value[j] = value[j - 1];
    }
    position[j] = p;
    value[j] = a.grid.values[static_cast<size_t>(i)];
  }
  for (int i = 0; i < n; ++i) {
    const int64_t p = position[i];
    // Tested again because `lastEmitted` moves with every beat this loop emits.
    if (a.lastEmitted != -999 && static_cast<double>(p - a.lastEmitted) <= T / 2.0) continue;
    if (a.lastEmitted != -999) {
      // Beats the agent missed since the last one emitted, at even spacing.
      const int64_t from = a.lastEmitted;
      // From 100000 to 165000 at T = 22050, k is 3, so beats go in at 121666 and 143333: the real
      // gap is divided, not stepped by T. With k = 1 nothing is added.
      const auto k = static_cast<int64_t>(std::llround(static_cast<double>(p - from) / T));
      for (int64_t j = 1; j < k; ++j) Emit(pool, a, from + (p - from) * j / k, 0, followed, e);
    }
    Emit(pool, a, p, value[i], followed, e);
  }
}

}  // namespace rx
