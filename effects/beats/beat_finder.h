#pragma once
// The beat analysis driver: the one analyzer a program holds for a beat
// analysis at a time. It reads a range of a wave project block by block,
// finds the onsets (OnsetTracker), reads candidate tempos from their
// intervals (IntervalHistogram, re-estimated every 60000 samples), starts
// beat-tracking agents on them (BeatAgentPool) and steps the agents after
// every block; the agent whose beats explain the onsets best gives the
// tempo and the beats, which become "Beat" markers. It
// also keeps the beat markers a wave had when a stretch dialog opened,
// collects those a stretch follows, checks that they cover a range closely
// enough and moves them after a destructive tempo change.
// User-interface thread only (the run reads the disk and shows messages).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "effects/beats/beat_agents.h"
#include "effects/beats/beat_lists.h"
#include "effects/beats/interval_histogram.h"
#include "effects/beats/onset_tracker.h"
#include "effects/beats/pitch_classes.h"
#include "effects/beats/tempo_alternatives.h"
#include "effects/beats/wizard_beat_emission.h"

namespace rx {
struct ProjektInfo;
}  // namespace rx

// What a run found: the tempo (BPM at the material's rate, 0 when none was
// found), the beats and the onsets, in sample positions.
struct BeatDetection {
  float tempo = 0.0f;
  std::vector<int64_t> beats;
  std::vector<int64_t> onsets;
  std::vector<float> strengths;  // each onset's rise
};

class BeatAnalyzer {
 public:
  // The most beat markers taken over at opening; with more none are kept.
  static constexpr size_t kMostLoadedMarkers = 100000;
  // The blocks a run reads, and the cadence of the tempo re-estimate.
  static constexpr int64_t kBlock = 16000;
  static constexpr int64_t kEstimateEvery = 60000;
  // A range analysed with the limit flag ends after this many seconds.
  static constexpr int64_t kLimitSeconds = 50;
  // Beat markers further apart than this leave a range uncovered.
  static constexpr int64_t kLargestBeatGap = 400000;
  // The period of the fastest tempo an agent follows (240 BPM, less a
  // tenth), on the agents' 44100 Hz time base.
  static constexpr double kFastestAgentPeriod = 2646000.0 / 240.0 * 0.9;
  // How far past the run's end the agents are stepped at its close: their
  // look-ahead of 120000 samples and a bar of the slowest tempo.
  static constexpr int64_t kAgentRunOut = 120000 + 4 * 2646000 / 40;

  // ---- the markers a stretch dialog keeps and follows
  // Points the driver at a project and keeps its beat markers.
  void Load(rx::ProjektInfo* project);
  [[nodiscard]] rx::ProjektInfo* Project() const { return project_; }
  [[nodiscard]] const std::vector<int64_t>& Loaded() const { return loaded_; }
  // The beat markers kept at Load back in place of the project's.
  void PutBackLoaded();
  // The first pass over the wave at a detection threshold (0..100).
  void FirstPass(rx::ProjektInfo* wave, float threshold);
  void FreeBuffers() { collected_.clear(); collected_.shrink_to_fit(); }
  // Detects the beats of [start, end] and adds a "Beat" marker at each one
  // strictly inside; the number added.
  int DetectBeats(rx::ProjektInfo* wave, int64_t start, int64_t end);
  // The positions of the project's beat markers, for the engine.
  const std::vector<int64_t>& Collect();
  // Before a beat-marker stretch of the loaded project: its marked range
  // (the whole project when none is marked) without three "Beat" markers
  // of its own is analysed and gets them. False refuses the stretch, with
  // message 36 (no beat marker) or 37 (gaps over 400000 samples) shown.
  [[nodiscard]] bool EnsureBeatMarkers();

  // ---- analysis runs
  // One analysis of a range of the project (its marked range, cut to the
  // first 50 s with `limit`, inside [*first, *last] when given). Kind 0
  // with `erase` replaces the range's "Beat" markers by those found
  // (marking the range's ends too); kind 1 only detects. Non-zero when
  // the run went through (not cancelled, a readable sample). `result`
  // (may be null) receives what was found.
  int AnalyseBeatRange(rx::ProjektInfo* project, bool erase, int kind, int value, const int64_t* first,
                       const int64_t* last, bool limit, BeatDetection* result = nullptr);

  // The block-by-block core, for material in memory as well: starts a run
  // at `start` (sample position) and `rate` over about `frames` frames (0:
  // up to ten minutes; the agents' beat lists get their room here), takes
  // interleaved floats in -1..1, and ends the run with what it found.
  void BeginRun(float rate, int64_t start, int64_t frames = 0);
  void FeedBlock(const float* samples, int64_t frames, int channels);
  [[nodiscard]] BeatDetection FinishRun();

  // The onset sensitivity (0..100) of the next runs; negative: the usual
  // threshold.
  void SetSensitivity(float sensitivity);
  // Whether the next runs also analyse pitch classes, and the lists that
  // receive the profiles (may be null).
  void SetPitchClasses(bool on, rx::BeatLists* lists) {
    pitchClasses_ = on;
    pitchLists_ = lists;
  }
  // A tempo the user set and the beat it starts on (sample positions of
  // the run): the next runs start agents only at that tempo, on the onsets
  // from that beat on, and give the beats of the one that follows them
  // best. A tempo of 0 goes back to the candidates of the intervals.
  void SetReference(float tempo, int64_t firstBeat) {
    reference_ = tempo > 0.0f ? tempo : 0.0f;
    referenceStart_ = firstBeat;
  }
  // The tempo alternatives of the analysis before, which the next runs
  // with a tempo the user set start grid agents from as well (null:
  // none; the rows keep the numbers of the agents started).
  void SetGridAlternatives(rx::TempoAlternatives* alternatives) { gridAlternatives_ = alternatives; }
  // The agents of the last run and what they decided (null before a run).
  [[nodiscard]] const rx::BeatAgentPool* Agents() const { return agents_.get(); }
  // The same for the wizard's block loop, which keeps the grid agents'
  // beats between the steps.
  [[nodiscard]] rx::BeatAgentPool* MutableAgents() { return agents_.get(); }
  // The beat emission of the wizard's block loop, with the tap marks it
  // reads (kept over BeginRun).
  [[nodiscard]] rx::WizardEmission& Emission() { return emission_; }
  // A sample position of the run on the agents' 44100 Hz time base.
  [[nodiscard]] int64_t TimeBaseOf(int64_t position) const { return ToTimeBase(position); }
  [[nodiscard]] float RunRate() const { return rate_; }
  [[nodiscard]] const rx::AgentCandidates& Candidates() const { return candidates_; }
  // The agent whose beats the last run gave (-1: none).
  [[nodiscard]] int FollowedAgent() const { return followed_; }
  // The positions (on the 44100 Hz time base) and levels of the run's
  // first ten onsets, taken once the tenth place of the onset ring holds
  // one; empty (the second position 0) until then and after BeginRun.
  struct FirstOnsets {
    std::array<int64_t, 10> position{};
    std::array<float, 10> level{};
  };
  [[nodiscard]] const FirstOnsets& FirstOnsetsRecord() const { return firstOnsets_; }
  // Takes the first ten onsets into the record once they are there (the
  // wizard's block loop asks after every block).
  void TakeFirstOnsets();
  // The start search over the onset ring (FindRegularStart): a sample
  // position of the run where regular onsets begin, -999 when none.
  [[nodiscard]] int64_t RegularStart() const;
  // Where the last start search found regular onsets to begin (a sample
  // position; -999 when it found none, 0 before the first search). Kept
  // over BeginRun: the alternatives read it after the run.
  int64_t startEstimate = 0;
  // The beat lists that the wizard's block loop hands the onsets and the
  // agents' tempo results to after every block (null: none). The records
  // are made here, before the run: the blocks themselves make none.
  void SetBlockFeed(rx::BeatLists* lists);
  [[nodiscard]] rx::BeatLists* BlockFeed() const { return feed_; }
  // The onset ring's onsets after `base` and every agent's record (its
  // start tempo, start onset as key, score, its ring of beats) into the
  // block feed's lists, offsets from `base`.
  void FeedBeatLists(int64_t base);

  // The run's pitch-class analyzer (null unless asked for).
  [[nodiscard]] const rx::PitchClassAnalyzer* PitchClasses() const { return pitch_.get(); }

  // ---- beat-marker bookkeeping around runs
  // True when the project's beat markers cover [start, end] with gaps under
  // 400001 samples; otherwise false with message 36 (no beat marker at all,
  // always shown) or 37 (too sparse, with `showMessages`).
  bool CheckBeatMarkerSpacing(rx::ProjektInfo* project, int64_t start, int64_t end, bool showMessages);
  // The beat markers of [start, end) into a table of `capacity` + 10
  // places, ended by `end`; at most 15001 of them and never more than fit.
  // The project length goes at place (beat markers of the project) + 3 only
  // when that place lies inside the table.
  const std::vector<int64_t>& CollectBeatMarkerTable(rx::ProjektInfo* project, int64_t start, int64_t end,
                                                     int capacity);

 private:
  void Estimate();
  void StepAgents(int64_t analysisPosition);
  int OrderedOnsets(rx::OnsetRecord* ordered) const;
  [[nodiscard]] int64_t ToTimeBase(int64_t position) const;
  [[nodiscard]] int64_t FromTimeBase(int64_t position) const;

  rx::ProjektInfo* project_ = nullptr;
  std::vector<int64_t> loaded_;
  std::vector<int64_t> collected_;
  std::vector<int64_t> table_;
  float sensitivity_ = -1.0f;
  bool pitchClasses_ = false;
  rx::BeatLists* pitchLists_ = nullptr;
  std::unique_ptr<rx::PitchClassAnalyzer> pitch_;
  int pitchChannels_ = 0;

  // The run.
  rx::OnsetTracker tracker_;
  rx::IntervalHistogram histogram_;
  float rate_ = 44100.0f;
  int64_t runStart_ = 0, fed_ = 0, sinceEstimate_ = 0;
  float tempo_ = 0.0f;
  rx::HistogramPeaks cumulative_;
  std::vector<int64_t> onsets_;
  std::vector<float> strengths_;
  std::unique_ptr<rx::BeatAgentPool> agents_;
  rx::AgentCandidates candidates_;
  int followed_ = -1;
  rx::WizardEmission emission_;
  float reference_ = 0.0f;
  int64_t referenceStart_ = 0;
  FirstOnsets firstOnsets_;
  rx::TempoAlternatives* gridAlternatives_ = nullptr;
  rx::BeatLists* feed_ = nullptr;
  std::unique_ptr<std::array<rx::TempoResultRecord, rx::BeatAgentPool::kAgents>> records_;

 public:
  int stretchMode = 1;
  int options[3] = {1, 1, 0};
  double pitchRatio = 1.0, pitchRatioCopy = 1.0;
  double formantFactor = 1.0;
  double timeFactor = 1.0;
  int bufferLength = 0;
  bool findBeatMarkers = false;
  bool useEighthMarkers = false;
  bool correctionOff = false;
  float threshold = 50.0f;
};

// What a run found, into the wizard's beat lists: the onsets (with their
// strengths) and one sequence of the beats under the tempo, then the
// evaluation that selects it. The analysis start becomes `start`.
void HandDetectionToBeatLists(const BeatDetection& found, rx::BeatLists* lists, int64_t start);

// The beat list of an agent, made whole over [start, end]: the beats in
// order with those closer than half a period to the one before dropped,
// the gaps of more than 1.5 periods filled at even spacing, and beats at
// the period added before the first and after the last as far as the
// range reaches, each drawn to an onset within a tenth of a period.
[[nodiscard]] std::vector<int64_t> CompleteAgentBeats(std::vector<int64_t> beats, const std::vector<int64_t>& onsets,
                                                      double period, int64_t start, int64_t end);

// After a destructive tempo change of the project's marked range (the
// whole project when none is marked) that made it `factor` times as long:
// the range's "Beat" markers are scaled about the range start and moved by
// `offset`, those after it follow the length change; each marker moves
// once, negative positions are dropped. `newEnd` (may be null) gives the
// range's new end (else start + length x factor).
void RescaleBeatMarkers(rx::ProjektInfo* project, double factor, int64_t offset, const int64_t* newEnd);
// The same for the range [start, end] given, for a caller that already
// changed the project's length.
void RescaleBeatMarkersInRange(rx::ProjektInfo* project, int64_t start, int64_t end, double factor, int64_t offset,
                               const int64_t* newEnd);

// Gives a wave project without three "Beat" markers automatic ones: sets
// loop-record flag 0x400 and, when the grid has none either and the
// project is at most `limitSeconds` long (0: any length), analyses it.
// True when an analysis ran.
bool EnsureBeatMarkers(rx::ProjektInfo* project, int limitSeconds);

// The program's one analyzer.
BeatAnalyzer& GetBeatAnalyzer();
