#pragma once
// Beat-tracking agents: each follows one tempo hypothesis from an onset,
// predicts its next beat a period later, accepts the best onset near the
// prediction (0.9 to 1.1 periods after the last beat), adapts its period
// and keeps the statistics its score comes from. 120 agents: 0..79 tempo
// agents in sets of four (i, i + 20, i + 40, i + 60 start on four
// consecutive onsets), 80..119 grid agents. Positions are on the 44100 Hz
// time base (period = 2646000 / tempo). Two ways of stepping: the wizard
// mode (a window of 0.9 to 1.1 periods, the candidate nearest the period
// wins) for the analysis, and the whole-range mode (0.93 to 1.07, the
// cheapest candidate by its level and a beat four periods before it) for
// the pass that follows a tempo the user set. In that pass only the lead
// of a set of four grid agents registers its beats; its three siblings
// take the eighth and the two sixteenths before each beat (the onset
// there, else the position as a prediction).
//
// The analysis thread; fixed arrays, nothing allocates.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "effects/beats/onset_tracker.h"

namespace rx {

class TempoAlternatives;

// The beats a grid agent took for the wizard's beat grid, in the order
// they were taken (the block loop keeps it): the onsets it accepted (value
// 1, matched) and its predictions near no accepted onset (value 0).
struct GridBeatList {
  static constexpr int kSize = 100;
  std::array<int64_t, kSize> positions{};
  std::array<int, kSize> values{};
  int write = 0;
  int64_t lastTaken = -999;  // -999: none taken yet
};

// The beats the block loop emitted for an agent: the last 100 positions
// with the running number of each (its place in the agent's emitted
// beats), ascending.
struct EmittedBeatRing {
  static constexpr int kSize = 100;
  std::array<int64_t, kSize> positions{};
  std::array<int64_t, kSize> numbers{};
  int write = 0;
  int64_t count = 0;  // beats appended so far: the next running number
  // The latest position strictly before `position` (-999 when none) and
  // its running number.
  [[nodiscard]] int64_t LatestBefore(int64_t position, int64_t* number) const;
};

struct BeatAgent {
  float startTempo = 0.0f;
  int64_t startPosition = 0;
  int startOnset = 0;
  int singleMisses = 0, doubleMisses = 0, tripleMisses = 0;
  int accepted = 0;
  float tempo = 0.0f;  // current tempo
  float tempoDeviation = 0.0f, periodDeviation = 0.0f;
  float score = 0.0f, accent = 0.0f;
  float classSum = 0.0f, classChangeSum = 0.0f, levelSum = 0.0f, levelChangeSum = 0.0f;
  float offBeats = 0.0f;
  int late = 0, missesSinceBeat = 0, resume = 0;
  int intervals = 0;
  double intervalSum = 0.0;
  double period = 0.0, smoothed = 0.0, startPeriod = 0.0;
  int64_t lastBeat = 0;
  float previousLevel = -999.0f;
  int previousClass = -999;
  int64_t previousOnset = -1;
  int beats = 0;                  // wraps at 100
  std::array<int64_t, 100> ring{};  // the last beats
  int ringIndex = 0;
  bool active = false, alive = false, fresh = false, chosen = false, leader = false;
  int timesChosen = 0, timesConfident = 0;
  int number = -1;  // its place in the pool
  // A grid agent started from an alternatives entry: the entry's phase
  // position and phase, and the agent that registers for its set (-999:
  // none).
  int64_t entryPhasePosition = 0;
  int entryPhaseType = 0;
  int lead = -999;
  int barPhase = -999;  // where its bars start (0..3), -999 unknown
  // The running number of the emitted beat the bar phase was measured
  // from (-999: it came from the ring of registered beats).
  int64_t barPhaseBeat = -999;
  // The grid agents' onset bookkeeping: the onsets accepted as beats (the
  // agent's marks) and the beats it predicted, each a ring of 100.
  std::array<int64_t, 100> marked{};
  int markedIndex = 0;
  std::array<int64_t, 100> predicted{};
  int predictedIndex = 0;
  GridBeatList grid;
  // The emission: the beat-in-bar counter (0..3) of the next emitted beat,
  // the last emitted position and the ring of the emitted beats.
  int beatInBar = 0;
  int64_t lastEmitted = -999;
  EmittedBeatRing emitted;
};

// The bar phase of `position` for an agent whose latest beat before it is
// `beat`, at `period` samples a beat: which of the four beats of a bar
// laid from `beat` on lies clearly nearest to it (its distance under 0.75
// of the first beat's, for the first beat of the second's, and under 0.9
// of the two others'), with the second and the fourth swapped: 0, 3, 2
// or 1; -999 when none is clearly nearest.
[[nodiscard]] int BarPhaseAt(int64_t position, int64_t beat, double period);

// What the agents decided after a block: the candidate tempos they were
// started from (T1..T6 of the interval histogram), the reference tempo and
// its fallback, and the best agent's tempo with the next two distinct
// ones, its start, and how sure the pool is of it.
struct AgentCandidates {
  float tempo[6] = {};
  float reference = 0.0f, fallback = 0.0f;
  float best = 0.0f, second = 0.0f, third = 0.0f;
  int bestAgent = -1;
  int startOnset = 0;
  int64_t startPosition = 0;
  bool confident = false;
  float confidentTempo = 0.0f;
  int confidentAgent = -1;
  float confidence = 0.0f;
  float locked = 0.0f;
};

// The beat of the agent's ring (its first 99 places, the first match) that
// lies strictly within 0.1 P of candidate - 4 P, looked for only when that
// lies beyond 100000; 0 when none.
[[nodiscard]] int64_t AgentCandidateConfirmation(const BeatAgent& agent, int64_t candidate, double period);

// The onset that stands for a sub-beat at `target` of an agent of period
// P registering for its set: of the first three onsets (in list order)
// strictly within 0.1 P and 60000 samples of the target, the cheapest by
// the whole-range cost (P less its distance to the target, over half its
// level, divided by the confirmation factor of `registering`'s ring four
// periods before it). Its position, 0 when none lies near.
[[nodiscard]] int64_t ChooseSubBeatCandidate(const BeatAgent& registering, const rx::OnsetRecord* onsets, int count,
                                             int64_t target, double period);

class BeatAgentPool {
 public:
  static constexpr int kAgents = 120;
  static constexpr int kTempoAgents = 80;
  static constexpr int kWholeRangeMode = 0;
  static constexpr int kWizardMode = 1;

  // How the agents step (kept over Clear: the caller sets it per run).
  int steppingMode = kWizardMode;

  static constexpr int kFirstGridAgent = 80;
  static constexpr int kGridAgentsEnd = 120;

  // The three grid agents at the same place in the other three groups of
  // ten, in group order (grid agent 93: 83, 103, 113); -999 each for a
  // number outside 80..119.
  [[nodiscard]] static std::array<int, 3> GetSiblingAgents(int number);
  // Whether agent `number` registers beats of its own: every agent in the
  // wizard mode; in the whole-range mode only a grid agent that leads its
  // set (its siblings take the sub-beats it registers for them).
  [[nodiscard]] bool RegistersOwnBeats(int number) const;

  // Every agent back to free, the reference cleared (agent by agent: the
  // pool is too large for a temporary copy).
  void Clear();
  // A set of four tempo agents for each tempo no agent started with yet,
  // on the first four onsets of the ring; the number of sets started.
  int SpawnForTempos(const float* tempos, int count, const OnsetRecord* onsets, int onsetCount);
  // A set of four grid agents (80 + k, 90 + k, 100 + k, 110 + k, the first
  // k whose four are free) at the tempo, on the first four onsets given,
  // unless an agent started at that tempo already; the first agent (on the
  // first onset) leads the set. Its number, -1 when none was started.
  int SpawnGridSet(float tempo, const OnsetRecord* onsets, int onsetCount);
  // Grid agents from the alternatives' rows, row r numbered n = 91 + r:
  // agent n - 10 from the row's chosen entry, n, n + 10 and n + 20 from its
  // three other grid entries, each only while free and where the row names
  // an entry; a row from number 100 on ends the walk before its second
  // agent. An agent started takes the row's tempo, the entry's aligned start
  // and start onset and its phase, its lead the agent of the row's lead
  // entry; the entry keeps the agent's number. The number started.
  int SpawnGridAgents(TempoAlternatives& alternatives);
  // The grid beat list of agent `number` takes the beats of [lo, hi): the
  // onsets it accepted, in order, each more than a third of its period from
  // the last one taken (value 1), then its predicted beats after
  // `firstBeat` with no accepted onset within a quarter period and as far
  // from the last one taken (value 0). Positions on the 44100 Hz time base.
  void TrackAgentBeats(int number, int64_t lo, int64_t hi, int64_t firstBeat);
  // Adds the position to the agent's ring of emitted beats when it lies
  // after the last one (or the ring is empty), with its running number.
  void AppendAgentBeat(int number, int64_t position);
  // Every active agent over the onsets up to analysisPosition - 120000.
  void StepAll(const OnsetRecord* onsets, int onsetCount, int64_t analysisPosition);
  void Step(BeatAgent& agent, const OnsetRecord* onsets, int onsetCount, int64_t analysisPosition);
  // The agent's score; the accent figure is stored beside it.
  static float Score(BeatAgent& agent);
  // The best agent's current tempo (0 without one); the lowest number wins
  // a tie. `best` receives its number (-1).
  float ChooseBest(int* best);
  // The best agent among those whose tempo the candidates track: its tempo
  // (refined to the steadiest agent within 1 BPM scoring above 10), the
  // second and third distinct tempos, its start, the confident flag and the
  // confidence (0, 0.5 ... 1.0 by how often it was the confident winner
  // beyond any other agent; from 0.7 on the tempo is locked). The best
  // tempo, 0 when no agent qualifies.
  float ChooseBestBeatAgent(AgentCandidates* candidates);
  // True when the tempo lies strictly within 1 BPM of a candidate tempo, of
  // the fallback reference tempo or of an agent's start tempo.
  [[nodiscard]] bool IsTrackedTempo(float tempo, const AgentCandidates& candidates) const;
  // Every agent keeps the beats it registers (accepted and predicted), up
  // to `capacity` each, from now on; the room is made here so the steps
  // never allocate. 0 keeps none.
  void KeepBeats(size_t capacity);
  // The beats agent `number` registered since KeepBeats, in the order they
  // came (a predicted beat may precede a later accepted one).
  [[nodiscard]] const std::vector<int64_t>& BeatsOf(int number) const;
  // The current tempo of the best-scoring agent within 1.7 BPM, else the
  // tempo itself.
  [[nodiscard]] float SnapTempo(float tempo) const;
  // Every agent with a current tempo takes the bar phase of `position`
  // from the latest beat before it (none: -999): of its emitted beats once
  // it emitted some (barPhaseBeat then says which one), else of its ring;
  // the phase of agent `number` (-999 for no agent).
  int EstimateBarPhase(int number, int64_t position);
  // True when no agent started strictly within 1 BPM of the tempo (or it is 0).
  [[nodiscard]] bool IsNewTempo(float tempo) const;

  std::array<BeatAgent, kAgents>& Agents() { return agents_; }
  [[nodiscard]] const std::array<BeatAgent, kAgents>& Agents() const { return agents_; }
  float referenceTempo = 0.0f;
  int64_t referenceOnset = -1;

 private:
  void Keep(BeatAgent& agent, int64_t beat);
  // A beat the agent accepted (or predicted) goes to its rings and kept
  // beats. In the whole-range mode only the lead of a grid set registers:
  // its own beat, and the sub-beats half, a quarter and three quarters of
  // a period before it in its three siblings (each the onset there, else
  // the position as a prediction).
  void RegisterAgentBeat(BeatAgent& agent, int64_t beat, bool predicted, const OnsetRecord* onsets, int count);
  // True when the four agents first, first + stride, first + 2 stride and
  // first + 3 stride are all free.
  [[nodiscard]] bool IsSetFree(int first, int stride) const;
  // Starts those four agents afresh at the tempo, agent g of the set on
  // onset g, their kept beats cleared.
  void StartSet(int first, int stride, float tempo, const OnsetRecord* onsets);

  std::array<BeatAgent, kAgents> agents_{};
  std::array<std::vector<int64_t>, kAgents> beats_{};
};

}  // namespace rx
