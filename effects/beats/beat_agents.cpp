/*
 * Follows detected onsets with a pool of competing agents, each stepping from beat to beat at its
 * own tempo. The spawn functions start agents in sets of four, and StepAll then lets each active
 * one accept an onset, interpolate a beat in a gap or predict the next, adjusting its period and
 * score as it goes. In whole-range mode one lead agent registers beats for its set and writes the
 * subdivisions into its siblings' rings. The marked and predicted rings feed TrackAgentBeats,
 * which fills the grid lists, while the choosing functions compare scores to pick the tempo.
 * Agents must be spawned before they are stepped, and stepped before their scores mean anything.
 */
#include "effects/beats/beat_agents.h"

#include <algorithm>
#include <cmath>

#include "effects/beats/tempo_alternatives.h"

namespace rx {

namespace {

// Divided by a tempo this gives a period in samples, and divided by a period it gives the tempo:
// 120 corresponds to 22050.
constexpr double kTimeBase = 2646000.0;
// Step waits until the position is this far plus 1.2 periods past the last beat, so the onsets
// around the expected beat and several periods after it can be searched at once.
constexpr int64_t kLookAhead = 120000;

// The first of up to three candidates whose deviation is not above the
// others' (a missing one never wins); -1 when none.
int Choose(const int* place, const double* deviation, int count) {
  for (int i = 0; i < count; ++i) {
    bool wins = true;
    // Equal deviations do not beat each other, so in a tie the earlier candidate is returned.
    for (int j = 0; j < count; ++j)
      if (j != i && deviation[i] > deviation[j]) wins = false;
    if (wins) return place[i];
  }
  return -1;
}

// The factor a candidate's cost is divided by when a beat of the agent's
// ring lies four periods before it: the nearer, the larger (1 without).
double ConfirmationFactor(const BeatAgent& a, int64_t candidate, double P) {
  // The match lies within 0.1 P of the expected place, so a short period cannot reach the lower
  // steps. With P = 22050, a candidate at 188700 and a ring beat at 100200, D is 300 and the
  // factor 8.
  const int64_t match = AgentCandidateConfirmation(a, candidate, P);
  if (match == 0) return 1.0;
  const double D = std::fabs(4.0 * P + static_cast<double>(match) - static_cast<double>(candidate));
  if (D < 500) return 8.0;
  if (D < 1000) return 6.0;
  if (D < 2000) return 4.0;
  if (D < 3000) return 3.0;
  if (D < 5000) return 2.0;
  if (D < 15000) return 1.5;
  return 1.0;
}

// The whole-range cost of a candidate: its deviation over half its onset
// level (0 and -999 count as 1), divided by the confirmation factor of the
// beat four periods before it in `ring`'s agent.
double WholeRangeCost(const BeatAgent& ring, const OnsetRecord& onset, double deviation, double P) {
  // A strong onset may win over a nearer weak one: deviation 1000 at level 4 with factor 8 costs
  // 62.5, while the same deviation at level 0 without confirmation costs 2000.
  const float level = onset.level;
  const double weight = level == 0.0f || level == -999.0f ? 1.0 : static_cast<double>(level);
  return deviation / (weight * 0.5) / ConfirmationFactor(ring, onset.position, P);
}

// The first three onsets whose interval after `last` lies strictly within
// (low, high); the winner's place. Wizard mode compares their deviation
// from `target`; whole-range mode their cost: the deviation over half the
// onset's level, divided by the confirmation factor.
int Candidates(const BeatAgent& a, const OnsetRecord* onsets, int count, int64_t last, double low, double high,
               double target, bool wholeRange) {
  int place[3];
  double value[3];
  int n = 0;
  // The search stops after three hits in array order, so a fourth onset in the window is not
  // considered even if it is closer to the target.
  for (int i = 0; i < count && n < 3; ++i) {
    // A negative position marks a record without an onset.
    if (onsets[i].position < 0) continue;
    const double interval = static_cast<double>(onsets[i].position - last);
    if (interval > low && interval < high) {
      place[n] = i;
      double v = std::fabs(interval - target);
      if (wholeRange) v = WholeRangeCost(a, onsets[i], v, a.period);
      value[n++] = v;
    }
  }
  return Choose(place, value, n);
}

// True when an entry of the ring lies strictly within 5000 samples.
bool NearEntry(const std::array<int64_t, 100>& ring, int64_t beat) {
  // Zero stands for an empty slot here and in the other ring searches, so a beat at position 0 is
  // not seen by them.
  for (int64_t r : ring)
    if (r != 0 && std::llabs(r - beat) < 5000) return true;
  return false;
}

void Mark(BeatAgent& a, int64_t onset) {
  // Unlike Predict, this makes no nearness test, so an onset is stored even beside an existing
  // entry. After 100 entries the oldest is overwritten.
  a.marked[static_cast<size_t>(a.markedIndex)] = onset;
  a.markedIndex = (a.markedIndex + 1) % 100;
}

// False when the prediction was dropped (one lies near in its ring).
bool Predict(BeatAgent& a, int64_t beat) {
  // The same missing beat may be predicted again on a later step. This test keeps it from filling
  // the ring with near copies, and the result tells the caller whether to go on registering it.
  if (NearEntry(a.predicted, beat)) return false;
  a.predicted[static_cast<size_t>(a.predictedIndex)] = beat;
  a.predictedIndex = (a.predictedIndex + 1) % 100;
  return true;
}

// False when a predicted beat was dropped (one of the ring lies near).
bool Register(BeatAgent& a, int64_t beat, bool predicted) {
  // Accepted onsets skip the nearness test, so a real onset is still stored beside an earlier
  // prediction of it.
  if (predicted)
    for (int64_t r : a.ring)
      if (r != 0 && std::llabs(r - beat) < 5000) return false;
  a.ring[static_cast<size_t>(a.ringIndex)] = beat;
  a.ringIndex = (a.ringIndex + 1) % 100;
  // What the grid bookkeeping reads: an accepted beat marks its onset, a
  // predicted one goes to the predicted ring.
  if (predicted) {
    a.predicted[static_cast<size_t>(a.predictedIndex)] = beat;
    a.predictedIndex = (a.predictedIndex + 1) % 100;
  } else {
    a.marked[static_cast<size_t>(a.markedIndex)] = beat;
    a.markedIndex = (a.markedIndex + 1) % 100;
  }
  return true;
}

void Take(GridBeatList& g, int64_t position, int value) {
  g.positions[static_cast<size_t>(g.write)] = position;
  g.values[static_cast<size_t>(g.write)] = value;
  g.write = (g.write + 1) % GridBeatList::kSize;
  // TrackAgentBeats measures its minimum spacing from this position, also across calls, so it must
  // follow each write.
  g.lastTaken = position;
}

// The nonzero entries of a ring of 100 in [lo, hi), ascending, into `out`;
// their number.
int InWindow(const std::array<int64_t, 100>& ring, int64_t lo, int64_t hi, int64_t* out) {
  // The caller's buffer needs room for 100 entries, as the whole ring may lie in the window.
  int n = 0;
  for (int64_t p : ring)
    if (p != 0 && p >= lo && p < hi) out[n++] = p;
  std::sort(out, out + n);
  return n;
}

}  // namespace

// Returns 0 for no onset, which the caller takes as the sign to predict the sub-beat instead. The
// registering agent, not the sibling that receives the sub-beat, supplies the ring for the
// confirmation.
int64_t ChooseSubBeatCandidate(const BeatAgent& registering, const OnsetRecord* onsets, int count, int64_t target,
                               double P) {
  // Written as a negated comparison so that a NaN period is refused along with zero and negative
  // ones.
  if (onsets == nullptr || !(P > 0.0)) return 0;
  int place[3];
  double value[3];
  int n = 0;
  for (int i = 0; i < count && n < 3; ++i) {
    if (onsets[i].position < 0) continue;
    const double distance = std::fabs(static_cast<double>(onsets[i].position - target));
    // The tolerance is a tenth of the period, capped at 60000 samples. With P = 22050 an onset
    // must lie less than 2205 from the target.
    if (distance >= 0.1 * P || distance >= 60000.0) continue;
    place[n] = i;
    value[n++] = WholeRangeCost(registering, onsets[i], P - distance, P);
  }
  const int winner = Choose(place, value, n);
  return winner >= 0 ? onsets[winner].position : 0;
}

// A set has the same place in each of four groups of ten. For offset 23 from the first grid agent
// the place is 3 and the own group 2, giving the offsets 3, 13 and 33. The array holds just three
// numbers, so the grid range must not exceed 40 agents.
std::array<int, 3> BeatAgentPool::GetSiblingAgents(int number) {
  if (number < kFirstGridAgent || number >= kGridAgentsEnd) return {-999, -999, -999};
  const int place = (number - kFirstGridAgent) % 10, own = (number - kFirstGridAgent) / 10;
  std::array<int, 3> out{};
  int k = 0;
  for (int group = 0; group < 4; ++group)
    if (group != own) out[static_cast<size_t>(k++)] = kFirstGridAgent + 10 * group + place;
  return out;
}

// In whole-range mode an agent that is not its own lead still steps and is scored, but its rings
// are filled by the lead's beats.
bool BeatAgentPool::RegistersOwnBeats(int number) const {
  if (steppingMode != kWholeRangeMode) return true;
  return number >= kFirstGridAgent && number < kGridAgentsEnd && agents_[static_cast<size_t>(number)].lead == number;
}

// The agent's period is read here, so Step's choice to call this before or after adjusting the
// period decides where the sub-beats fall.
void BeatAgentPool::RegisterAgentBeat(BeatAgent& a, int64_t beat, bool predicted, const OnsetRecord* onsets,
                                      int count) {
  if (steppingMode != kWholeRangeMode) {
    if (Register(a, beat, predicted)) Keep(a, beat);
    return;
  }
  if (!RegistersOwnBeats(a.number)) return;
  if (predicted) {
    // A dropped prediction ends here, so it adds neither a ring entry nor a second round of
    // sub-beats in the siblings.
    if (!Predict(a, beat)) return;
  } else {
    Mark(a, beat);
  }
  // The ring of its beats confirms its later candidates (and its siblings'
  // sub-beats) four periods on.
  a.ring[static_cast<size_t>(a.ringIndex)] = beat;
  // This ring holds accepted and predicted beats alike, so a predicted beat can also confirm a
  // later candidate.
  a.ringIndex = (a.ringIndex + 1) % 100;
  Keep(a, beat);
  // The set's other agents hold the beat's eighth and the sixteenths about
  // it, so that the grid finds the subdivisions of the beat the set
  // follows.
  const double P = a.period;
  // Distances back from the beat. With P = 22050 and a beat at 100000 the targets are 88975, 94487
  // and 83462 after truncation.
  const double before[3] = {P / 2.0, P / 4.0, 3.0 * P / 4.0};
  // The check in RegistersOwnBeats guarantees a grid number here, so no -999 is used as an index
  // below. Siblings come in ascending group order, and the first of them gets the eighth.
  const std::array<int, 3> siblings = GetSiblingAgents(a.number);
  for (size_t k = 0; k < 3; ++k) {
    BeatAgent& s = agents_[static_cast<size_t>(siblings[k])];
    if (!s.active) continue;
    const auto target = static_cast<int64_t>(static_cast<double>(beat) - before[k]);
    // Near the beginning a subdivision can fall before position 0, where no beat can lie.
    if (target < 0) continue;
    const int64_t onset = ChooseSubBeatCandidate(a, onsets, count, target, P);
    if (onset != 0) {
      Mark(s, onset);
      Keep(s, onset);
    } else if (Predict(s, target)) {
      Keep(s, target);
    }
  }
}

// Finds a beat about four periods before the candidate and returns its position, or 0 for none.
// The first slot within a tenth of the period is taken, which need not be the nearest beat.
int64_t AgentCandidateConfirmation(const BeatAgent& a, int64_t candidate, double P) {
  const double before = static_cast<double>(candidate) - 4.0 * P;
  // Candidates whose earlier beat would lie at or before 100000 get no confirmation.
  if (before <= 100000.0) return 0;
  for (size_t i = 0; i < 99; ++i) {
    const int64_t r = a.ring[i];
    if (r != 0 && std::fabs(static_cast<double>(r) - before) < 0.1 * P) return r;
  }
  return 0;
}

// Returns how many beats, 0 to 3, the position lies after the given beat within a bar of four, or
// -999 when no beat is clearly nearest. A position midway between two beats gives -999, since both
// distances are equal.
int BarPhaseAt(int64_t position, int64_t beat, double h) {
  if (!(h > 0.0)) return -999;
  const double L = 4.0 * h;
  double d[4];
  for (int k = 0; k < 4; ++k) {
    // The remainder keeps the sign of the dividend, so a position before the beat is brought into
    // 0 to L first. The next line then folds the value to the distance from the nearest bar line.
    double v = std::fmod(static_cast<double>(position - beat) + k * h, L);
    if (v < 0.0) v += L;
    d[k] = v > L / 2.0 ? L - v : v;
  }
  // Beat k is nearest when its distance is under 0.75 of the first beat's
  // (the first beat's under 0.75 of the second's) and under 0.9 of the two
  // others'; a later test wins.
  int phase = -999;
  for (int k = 0; k < 4; ++k) {
    const int next = k == 0 ? 1 : 0;
    bool nearest = d[k] < 0.75 * d[next];
    for (int j = 0; j < 4 && nearest; ++j)
      if (j != k && j != next) nearest = d[k] < 0.9 * d[j];
    if (nearest) phase = k;
  }
  // Adding k periods reaches a bar line when the position is 4 - k beats in, so 1 and 3 change
  // places. With h = 22050 and a position 22050 after the beat, k = 3 has distance 0 and the
  // result is 1.
  if (phase == 1) return 3;
  if (phase == 3) return 1;
  return phase;
}

int64_t EmittedBeatRing::LatestBefore(int64_t position, int64_t* number) const {
  int64_t latest = -999, n = -999;
  // The count runs on past the ring's size because it also numbers the beats, so it is capped
  // before it serves as the number of filled slots.
  const int filled = count < kSize ? static_cast<int>(count) : kSize;
  for (int i = 0; i < filled; ++i)
    if (positions[static_cast<size_t>(i)] < position && positions[static_cast<size_t>(i)] > latest) {
      latest = positions[static_cast<size_t>(i)];
      n = numbers[static_cast<size_t>(i)];
    }
  if (number != nullptr) *number = n;
  return latest;
}

void BeatAgentPool::Clear() {
  for (BeatAgent& a : agents_) a = BeatAgent{};
  // Assigning a new vector gives up the reserved storage too. Keep stores within capacity alone,
  // so KeepBeats must run again before beats are kept.
  for (std::vector<int64_t>& kept : beats_) kept = std::vector<int64_t>{};
  referenceTempo = 0.0f;
  referenceOnset = -1;
}

// Updates the phase of each agent that has a tempo, then returns that of the one asked for, or
// -999 for a number out of range.
int BeatAgentPool::EstimateBarPhase(int number, int64_t position) {
  for (BeatAgent& a : agents_) {
    if (a.tempo <= 0.0f) continue;
    // The beats the agent emitted are those the grid shows, so a bar
    // counted from them lands on a shown beat.
    int64_t latest = -1;
    a.barPhaseBeat = -999;
    if (a.emitted.count > 0) {
      // Once an agent has emitted beats its ring is no longer consulted. If none of the emitted
      // beats lies before the position, the phase becomes -999.
      int64_t n = -999;
      const int64_t e = a.emitted.LatestBefore(position, &n);
      if (e != -999) {
        latest = e;
        a.barPhaseBeat = n;
      }
    } else {
      for (int64_t r : a.ring)
        if (r != 0 && r < position && r > latest) latest = r;
    }
    a.barPhase = latest < 0 ? -999 : BarPhaseAt(position, latest, 2646000.0 / a.tempo);
  }
  return number >= 0 && number < kAgents ? agents_[static_cast<size_t>(number)].barPhase : -999;
}

// Compares with the tempo agents started from, not the one they have drifted to, so a drifted
// agent still blocks new sets near its start.
bool BeatAgentPool::IsNewTempo(float tempo) const {
  if (tempo == 0.0f) return true;
  for (const BeatAgent& a : agents_)
    if (a.active && std::fabs(a.startTempo - tempo) < 1.0f) return false;
  return true;
}

bool BeatAgentPool::IsSetFree(int first, int stride) const {
  for (int g = 0; g < 4; ++g)
    if (agents_[static_cast<size_t>(first + stride * g)].active) return false;
  return true;
}

// Needs four onset records, as each agent of the set starts from a different one of the first
// four. The fresh flag leaves the tempo and period to be set up on the first Step.
void BeatAgentPool::StartSet(int first, int stride, float tempo, const OnsetRecord* onsets) {
  for (int g = 0; g < 4; ++g) {
    BeatAgent& a = agents_[static_cast<size_t>(first + stride * g)];
    a = BeatAgent{};
    a.startTempo = tempo;
    a.startOnset = g;
    a.startPosition = onsets[g].position;
    a.number = first + stride * g;
    a.active = a.alive = a.fresh = true;
    beats_[static_cast<size_t>(a.number)].clear();
  }
}

int BeatAgentPool::SpawnGridSet(float tempo, const OnsetRecord* onsets, int onsetCount) {
  if (!onsets || onsetCount < 4 || tempo <= 0.0f || !IsNewTempo(tempo)) return -1;
  for (int k = 0; k < 10; ++k) {
    const int first = kFirstGridAgent + k;
    if (!IsSetFree(first, 10)) continue;
    StartSet(first, 10, tempo, onsets);
    // StartSet resets the agents, so the lead is assigned afterwards. The first agent leads the
    // set and registers its beats.
    for (int g = 0; g < 4; ++g) agents_[static_cast<size_t>(first + 10 * g)].lead = first;
    return first;
  }
  return -1;
}

// Row r uses the agents 81 + r, 91 + r, 101 + r and 111 + r, one for each of its grid entries.
// Returns the number started; agents already active are left as they are.
int BeatAgentPool::SpawnGridAgents(TempoAlternatives& alternatives) {
  int started = 0;
  for (int r = 0; r < alternatives.Count(); ++r) {
    AlternativeRow& row = alternatives.MutableRow(r);
    const int n = 91 + r;
    const int numbers[4] = {n - 10, n, n + 10, n + 20};
    bool ended = false;
    for (int g = 0; g < 4; ++g) {
      const int entry = row.gridEntries[static_cast<size_t>(g)];
      const int number = numbers[g];
      if (entry == -999 || number >= kAgents) continue;
      if (g == 0 && entry >= 120) continue;
      if (entry < 0 || entry >= AlternativeRow::kEntries) continue;
      BeatAgent& a = agents_[static_cast<size_t>(number)];
      if (a.active) continue;
      // From row 100 on agent n lies among the first rows' third agents.
      if (g > 0 && n >= 100) {
        // This leaves the inner loop alone, so the row's lead is still handed to its agents before
        // the outer loop ends.
        ended = true;
        break;
      }
      AlternativeEntry& e = row.entries[static_cast<size_t>(entry)];
      a = BeatAgent{};
      a.startTempo = row.tempo;
      a.startPosition = e.alignedStart;
      a.startOnset = e.startOnset;
      a.entryPhasePosition = e.phasePosition;
      a.entryPhaseType = e.phaseType;
      a.number = number;
      a.active = a.alive = a.fresh = true;
      beats_[static_cast<size_t>(number)].clear();
      // Stored in the entry because the lead lookup below finds the agent through it.
      e.gridAgent = number;
      ++started;
    }
    // The lead entry's agent registers for the row's set.
    const int leadAgent = row.lead >= 0 && row.lead < AlternativeRow::kEntries
                              ? row.entries[static_cast<size_t>(row.lead)].gridAgent
                              : -999;
    for (int g = 0; g < 4; ++g) {
      const int entry = row.gridEntries[static_cast<size_t>(g)];
      if (entry < 0 || entry >= AlternativeRow::kEntries) continue;
      const int number = row.entries[static_cast<size_t>(entry)].gridAgent;
      // The entry must name the agent of this very column, so an entry tied to an agent elsewhere
      // does not change that agent's lead.
      if (number >= kFirstGridAgent && number < kAgents && numbers[g] == number)
        agents_[static_cast<size_t>(number)].lead = leadAgent;
    }
    if (ended) break;
  }
  return started;
}

// Adds the window's onsets to the grid list with value 1, then the predictions without an onset
// with value 0. The two passes run one after the other, so the list is not sorted by position.
void BeatAgentPool::TrackAgentBeats(int number, int64_t lo, int64_t hi, int64_t firstBeat) {
  if (number < 0 || number >= kAgents || hi <= lo) return;
  BeatAgent& a = agents_[static_cast<size_t>(number)];
  if (!a.active || a.tempo <= 0.0f) return;
  const double T = kTimeBase / a.tempo;
  GridBeatList& g = a.grid;
  const auto farFromLast = [&](int64_t p) {
    // A third of a period is the minimum spacing: 7350 samples at tempo 120. The value -999 means
    // nothing has been taken yet.
    return g.lastTaken == -999 || std::fabs(static_cast<double>(p - g.lastTaken)) > T / 3.0;
  };
  int64_t onsets[100], predictions[100];
  const int n = InWindow(a.marked, lo, hi, onsets);
  for (int i = 0; i < n; ++i)
    if (farFromLast(onsets[i])) Take(g, onsets[i], 1);
  // A prediction stands for a beat whose onset is missing: one near an
  // accepted onset is that onset's beat already.
  int64_t all[100];
  const int m = InWindow(a.predicted, lo, hi, predictions);
  // The window is widened by a period on both sides, so that an onset just outside it still
  // suppresses a prediction just inside.
  const int marks = InWindow(a.marked, lo - static_cast<int64_t>(T), hi + static_cast<int64_t>(T), all);
  for (int i = 0; i < m; ++i) {
    const int64_t p = predictions[i];
    if (p <= firstBeat || !farFromLast(p)) continue;
    bool nearMark = false;
    // At tempo 120 an onset less than 5512.5 samples away replaces the prediction.
    for (int j = 0; j < marks && !nearMark; ++j) nearMark = std::fabs(static_cast<double>(all[j] - p)) < T / 4.0;
    if (!nearMark) Take(g, p, 0);
  }
}

// Emitted positions must increase, so a repeated or earlier one is ignored; the exception is a
// position 0 following a 0. Each beat gets a running number that continues when the ring wraps.
void BeatAgentPool::AppendAgentBeat(int number, int64_t position) {
  if (number < 0 || number >= kAgents) return;
  EmittedBeatRing& r = agents_[static_cast<size_t>(number)].emitted;
  const int64_t last = r.count > 0 ? r.positions[static_cast<size_t>((r.write + EmittedBeatRing::kSize - 1) %
                                                                     EmittedBeatRing::kSize)]
                                   : 0;
  if (r.count > 0 && position <= last && !(position == 0 && last == 0)) return;
  r.positions[static_cast<size_t>(r.write)] = position;
  r.numbers[static_cast<size_t>(r.write)] = r.count++;
  r.write = (r.write + 1) % EmittedBeatRing::kSize;
}

int BeatAgentPool::SpawnForTempos(const float* tempos, int count, const OnsetRecord* onsets, int onsetCount) {
  if (!tempos || !onsets || onsetCount < 4) return 0;
  int sets = 0;
  for (int c = 0; c < count; ++c) {
    const float t = tempos[c];
    // Sets started earlier in this loop are active already, so two listed tempos less than 1 apart
    // yield one set.
    if (t <= 0.0f || !IsNewTempo(t)) continue;
    int slot = -1;
    // Twenty sets fit, with set i made of the agents i, i + 20, i + 40 and i + 60.
    for (int i = 0; i < 20 && slot < 0; ++i)
      if (IsSetFree(i, 20)) slot = i;
    // With no slot free the remaining tempos are dropped.
    if (slot < 0) return sets;
    StartSet(slot, 20, t, onsets);
    ++sets;
  }
  return sets;
}

float BeatAgentPool::Score(BeatAgent& a) {
  const double A = a.accepted, T = a.tempo;
  // An agent without accepted beats or without any accumulated deviation scores 0, which also
  // avoids dividing by zero below.
  if (A == 0 || T == 0 || a.tempoDeviation == 0.0f || 0.01f * a.periodDeviation == 0.0f) {
    a.score = 0.0f;
    return 0.0f;
  }
  // Beats without single misses earn up to 10: 30 accepted with 3 misses give 9.
  const double G = 10.0 * (A - a.singleMisses) / A;
  const double X = a.classChangeSum != 0.0f ? A / a.classChangeSum : 0.0;
  const double L = a.classSum / A, R = a.levelSum / A, F = a.offBeats / A;
  // Between 2 and 3.2 strong onsets per beat in the gaps cost 1.5.
  const double H = F > 2.0 && F < 3.2 ? 1.5 : 0.0;
  double M = 0.0;
  if (T < 75 || T > 150)
    M = 4.0;
  else if (a.startTempo < 75 || a.startTempo > 150)
    M = 3.0;
  a.accent = static_cast<float>(1.5 * L + 0.25 * R);
  // The root lets the score grow with the beats accepted while favouring slower tempos. With A =
  // 30, T = 120, G = 9 and the other terms 0, the score is 0.5 x 9 = 4.5.
  a.score = static_cast<float>(std::sqrt(A / T) * (G + 1.5 * (X + L) + 0.5 * R - H - M));
  return a.score;
}

// Advances one agent as far as the position allows. Each pass of the loop either accepts a beat
// after the last one or returns, so one call may take in several beats.
void BeatAgentPool::Step(BeatAgent& a, const OnsetRecord* onsets, int count, int64_t position) {
  if (a.fresh) {
    // The reset clears everything not copied back, so a field set at spawn or by the lead before
    // this step must be listed here to survive.
    const BeatAgent kept = a;
    a = BeatAgent{};
    a.startTempo = kept.startTempo;
    a.startPosition = kept.startPosition;
    a.startOnset = kept.startOnset;
    a.number = kept.number;
    // What the spawn gave it from its alternatives entry, and the sub-beats
    // its set's lead registered in it before its first step, stay.
    a.entryPhasePosition = kept.entryPhasePosition;
    a.entryPhaseType = kept.entryPhaseType;
    a.lead = kept.lead;
    a.marked = kept.marked;
    a.markedIndex = kept.markedIndex;
    a.predicted = kept.predicted;
    a.predictedIndex = kept.predictedIndex;
    a.active = a.alive = true;
    a.period = a.startPeriod = kTimeBase / a.startTempo;
    a.tempo = a.startTempo;
    a.lastBeat = a.startPosition;
    a.leader = std::fabs(a.startTempo - referenceTempo) < 1.5f && a.startPosition == referenceOnset;
    a.fresh = false;
    // Following a tempo over the whole range, the start onset is the
    // agent's first beat.
    if (steppingMode == kWholeRangeMode) Mark(a, a.startPosition);
  }
  for (;;) {
    const int64_t since = std::max<int64_t>(0, position - a.lastBeat);
    // At period 22050 the position must be at least 146460 samples past the last beat.
    if (1.2 * a.period > static_cast<double>(since - kLookAhead)) return;
    const double P = a.period;
    const bool whole = steppingMode == kWholeRangeMode;
    const double low = whole ? 0.93 : 0.9, high = whole ? 1.07 : 1.1;
    int winner = Candidates(a, onsets, count, a.lastBeat, low * P, high * P, P, whole);
    int64_t beat = winner >= 0 ? onsets[winner].position : -1;
    // Without an onset one period on, longer gaps of k periods are tried in turn, up to 20, or 200
    // for a whole-range leader.
    if (winner < 0) {
      const int most = whole && a.leader ? 200 : 20;
      for (int k = a.resume + 1;; ++k) {
        if (k > most) {
          if (static_cast<double>(since) > P) ++a.late;
          return;
        }
        // The position does not reach far enough to judge k periods, so the next beat is predicted
        // and the search pauses.
        if (static_cast<double>(since) < (k + 1.1) * P) {
          RegisterAgentBeat(a, a.lastBeat + static_cast<int64_t>(P), true, onsets, count);
          if (static_cast<double>(since) > P) ++a.late;
          // The next call starts again at this k, whose miss has not been counted, so earlier
          // misses are not counted twice.
          a.resume = k - 1;
          return;
        }
        if (k == 1) ++a.singleMisses;
        if (k == 2) ++a.doubleMisses;
        if (k == 3) ++a.tripleMisses;
        ++a.missesSinceBeat;
        // Window and target grow with k: for k = 2 at period 22050 the normal window runs from
        // 39690 to 48510.
        const int w = Candidates(a, onsets, count, a.lastBeat, low * k * P, high * k * P, k * P, whole);
        if (w >= 0) {
          // The gap is divided evenly and its first beat taken: an onset 66150 samples on with k =
          // 3 puts the beat 22050 on. The following pass continues from there towards the onset.
          beat = a.lastBeat + (onsets[w].position - a.lastBeat) / k;
          RegisterAgentBeat(a, beat, true, onsets, count);
          // With no winner, the registration of accepted onsets below is skipped, as this beat has
          // just been registered as predicted.
          winner = -1;
          break;
        }
      }
    }
    // Accepting the beat.
    a.missesSinceBeat = a.late = a.resume = 0;
    a.beats = (a.beats + 1) % 100;
    a.alive = true;
    // Must precede the update of lastBeat at the end of the pass, or the interval would be zero.
    a.intervalSum += static_cast<double>(beat - a.lastBeat);
    ++a.intervals;
    const double mean = a.intervalSum / a.intervals;
    const double measured = kTimeBase / mean;
    const double current = kTimeBase / a.period;
    const double d = measured - current;
    const double Q = a.period - mean;
    if (d > 0) {
      // The period moves a fifth of the way to the mean interval. From 22050 with mean 22000 it
      // becomes 22040, and the smoothed period 22030, which gives a tempo of about 120.11.
      a.period -= 0.2 * Q;
      // A speeding tempo is adopted just when the agent still runs near its start tempo or has 13
      // intervals, whereas a slowing one is adopted at once.
      if (std::fabs(a.startTempo - current) < 0.5 || a.intervals >= 13) a.smoothed = a.period - 0.2 * Q;
    } else if (d < 0) {
      a.period -= 0.2 * Q;
      a.smoothed = a.period - 0.2 * Q;
    }
    // Zero means no smoothed period has been set yet, so the start tempo stays.
    if (a.smoothed != 0.0) a.tempo = static_cast<float>(kTimeBase / a.smoothed);
    // Both deviations are sums over the beats, not averages, so they grow as the agent goes on.
    a.tempoDeviation += static_cast<float>(std::fabs(d));
    a.periodDeviation += static_cast<float>(std::fabs(a.period - a.startPeriod));
    // Comes after the period update, so the siblings' sub-beats are placed with the corrected
    // period.
    if (winner >= 0) RegisterAgentBeat(a, beat, false, onsets, count);
    // Onset statistics of the beat.
    int place = -1;
    for (int i = 0; i < count; ++i)
      if (onsets[i].position == beat) place = i;
    if (place > 0) {
      const OnsetRecord& o = onsets[place];
      // The classes 0 and -999 carry no information and leave the previous class in place.
      if (o.zeroClass != -999 && o.zeroClass != 0) {
        a.classSum += static_cast<float>(o.zeroClass);
        if (a.previousClass != -999) a.classChangeSum += static_cast<float>(std::abs(o.zeroClass - a.previousClass));
        a.previousClass = o.zeroClass;
      }
      a.levelSum += o.level;
      if (a.previousLevel != -999.0f) a.levelChangeSum += std::fabs(o.level - a.previousLevel);
      // Counts onsets between the previous matched onset and this beat, at least 1000 samples
      // clear of both and no more than 1 below the previous level. It must run before
      // previousLevel and previousOnset are replaced.
      for (int i = 0; i < count && i < 99; ++i) {
        const OnsetRecord& x = onsets[i];
        if (a.previousOnset >= 0 && x.position > a.previousOnset + 1000 && x.position < beat - 1000 &&
            x.level >= a.previousLevel - 1.0f)
          a.offBeats += 1.0f;
      }
      a.previousLevel = o.level;
      a.previousOnset = o.position;
    }
    a.lastBeat = beat;
    ++a.accepted;
    Score(a);
  }
}

// Agents step in number order, so a lead may write sub-beats into a sibling that has not taken its
// first step.
void BeatAgentPool::StepAll(const OnsetRecord* onsets, int count, int64_t position) {
  for (BeatAgent& a : agents_)
    if (a.active) Step(a, onsets, count, position);
}

// Takes the highest score, the lower number winning a tie, and returns 0 with the number -1 when
// no agent runs.
float BeatAgentPool::ChooseBest(int* best) {
  int b = -1;
  for (int i = 0; i < kAgents; ++i) {
    const BeatAgent& a = agents_[static_cast<size_t>(i)];
    if (!a.active || a.tempo <= 0.0f) continue;
    if (b < 0 || a.score > agents_[static_cast<size_t>(b)].score) b = i;
  }
  if (best) *best = b;
  if (b < 0) return 0.0f;
  BeatAgent& a = agents_[static_cast<size_t>(b)];
  a.chosen = true;
  ++a.timesChosen;
  return a.tempo;
}

void BeatAgentPool::Keep(BeatAgent& a, int64_t beat) {
  if (a.number < 0 || a.number >= kAgents) return;
  std::vector<int64_t>& kept = beats_[static_cast<size_t>(a.number)];
  // Storage is not allowed to grow here; beats beyond the reserved capacity are dropped.
  if (kept.size() < kept.capacity()) kept.push_back(beat);
}

// Discards what was kept so far. A capacity of 0 turns keeping off.
void BeatAgentPool::KeepBeats(size_t capacity) {
  for (std::vector<int64_t>& kept : beats_) {
    kept.clear();
    if (capacity == 0) {
      kept.shrink_to_fit();
    } else {
      kept.reserve(capacity);
    }
  }
}

const std::vector<int64_t>& BeatAgentPool::BeatsOf(int number) const {
  static const std::vector<int64_t> kNone;
  return number >= 0 && number < kAgents ? beats_[static_cast<size_t>(number)] : kNone;
}

// Zero entries are empty. An agent's own start tempo counts too, so one that has drifted by 1 or
// more needs another match to remain eligible.
bool BeatAgentPool::IsTrackedTempo(float tempo, const AgentCandidates& c) const {
  for (float t : c.tempo)
    if (t != 0.0f && std::fabs(t - tempo) < 1.0f) return true;
  if (c.fallback != 0.0f && std::fabs(c.fallback - tempo) < 1.0f) return true;
  for (const BeatAgent& a : agents_)
    if (a.active && std::fabs(a.startTempo - tempo) < 1.0f) return true;
  return false;
}

// Ranks agents by score, then reports the tempo of the steadiest good agent near each pick.
// Confidence is built up over calls from how often the winner has qualified compared with its
// rivals.
float BeatAgentPool::ChooseBestBeatAgent(AgentCandidates* c) {
  if (c == nullptr) return 0.0f;
  const auto tracked = [&](const BeatAgent& a) { return a.active && a.tempo != 0.0f && IsTrackedTempo(a.tempo, *c); };
  // The steadiest agent (smallest period deviation) running strictly within
  // `window` of the tempo with a score above 10; -1 when none.
  const auto steadiest = [&](float tempo, float window) {
    int found = -1;
    for (int i = 0; i < kAgents; ++i) {
      const BeatAgent& a = agents_[static_cast<size_t>(i)];
      if (!a.active || a.tempo == 0.0f || std::fabs(a.tempo - tempo) >= window || a.score <= 10.0f) continue;
      if (found < 0 || a.periodDeviation < agents_[static_cast<size_t>(found)].periodDeviation) found = i;
    }
    return found;
  };
  int best = -1;
  for (int i = 0; i < kAgents; ++i) {
    const BeatAgent& a = agents_[static_cast<size_t>(i)];
    if (tracked(a) && (best < 0 || a.score > agents_[static_cast<size_t>(best)].score)) best = i;
  }
  c->bestAgent = best;
  if (best < 0) {
    // The locked, reference and confident tempos keep their earlier values.
    c->best = c->second = c->third = 0.0f;
    c->confident = false;
    c->confidence = 0.0f;
    return 0.0f;
  }
  BeatAgent& b = agents_[static_cast<size_t>(best)];
  float first = b.tempo;
  // The next distinct tempo below a score: the highest-scoring agent under
  // it whose tempo differs from those taken by more than 1 BPM.
  const auto next = [&](float below, float t1, float t2) {
    int found = -1;
    for (int i = 0; i < kAgents; ++i) {
      const BeatAgent& a = agents_[static_cast<size_t>(i)];
      // The score must be strictly lower, so an agent tying with the previous pick is passed over.
      if (!tracked(a) || a.score >= below || std::fabs(a.tempo - t1) <= 1.0f ||
          (t2 != 0.0f && std::fabs(a.tempo - t2) <= 1.0f))
        continue;
      if (found < 0 || a.score > agents_[static_cast<size_t>(found)].score) found = i;
    }
    return found;
  };
  float second = 0.0f, third = 0.0f;
  float secondScore = b.score;
  if (const int s = next(b.score, first, 0.0f); s >= 0) {
    second = agents_[static_cast<size_t>(s)].tempo;
    // Taken before second is refined, so the search for the third continues below the ranked
    // agent's score rather than the steadier one's.
    secondScore = agents_[static_cast<size_t>(s)].score;
    if (const int r = steadiest(second, 1.0f); r >= 0) second = agents_[static_cast<size_t>(r)].tempo;
    if (const int t = next(secondScore, first, second); t >= 0) {
      third = agents_[static_cast<size_t>(t)].tempo;
      if (const int r = steadiest(third, 1.1f); r >= 0) third = agents_[static_cast<size_t>(r)].tempo;
    }
  }
  c->startOnset = b.startOnset;
  c->startPosition = b.startPosition;
  b.chosen = true;
  ++b.timesChosen;
  // Tempo and start position may come from another agent here, while bestAgent, startOnset and the
  // counters stay with the highest scorer.
  if (const int r = steadiest(first, 1.0f); r >= 0) {
    first = agents_[static_cast<size_t>(r)].tempo;
    c->startPosition = agents_[static_cast<size_t>(r)].startPosition;
  }
  c->best = first;
  c->second = second;
  c->third = third;
  if (b.accepted > 4 && b.score > 12.0f) {
    c->confident = true;
    ++b.timesConfident;
    c->confidentTempo = first;
    c->confidentAgent = best;
  } else {
    c->confident = false;
  }
  int others = 0;
  for (int i = 0; i < kAgents; ++i)
    if (i != best) others = std::max(others, agents_[static_cast<size_t>(i)].timesConfident);
  // The margin over the strongest rival sets the confidence: 9 confident calls against 2 give 7,
  // hence 0.7, just enough to lock the tempo.
  const int lead = b.timesConfident - others;
  float confidence = 0.0f;
  if (lead > 20)
    confidence = 1.0f;
  else if (lead > 10)
    confidence = 0.8f;
  else if (lead > 6)
    confidence = 0.7f;
  else if (lead > 4)
    confidence = 0.6f;
  else if (lead > 2)
    confidence = 0.5f;
  c->confidence = confidence;
  if (confidence >= 0.7f) {
    c->locked = first;
    // The reference is set once and kept, while the locked tempo follows each later call that
    // reaches 0.7.
    if (c->reference == 0.0f) c->reference = first;
  }
  return first;
}

float BeatAgentPool::SnapTempo(float tempo) const {
  const BeatAgent* best = nullptr;
  for (const BeatAgent& a : agents_)
    if (a.active && std::fabs(a.tempo - tempo) < 1.7f && (!best || a.score > best->score)) best = &a;
  // The tempo is returned unchanged when no active agent runs within 1.7 of it or the best one
  // there has no positive score.
  return best && best->score > 0.0f ? best->tempo : tempo;
}

}  // namespace rx
