#pragma once
// What the tempo analysis found about one piece of audio while the tempo
// and bar wizard is open: the onset events, the tempo candidates, for each
// one or more beat sequences (phases of the beat grid) and their beats. The
// lists choose and remember the selected tempo and sequence, take over taps
// and edits, export the selection as beat positions and BeatInfoWords, and
// add metronome clicks to the wizard's playback.
//
// Threads: filling, evaluation, taps, edits and queries on the
// user-interface thread; RenderMetronomeBlock on the playback thread. The
// lock guards the export and every change to the tree while the playback
// may read it; the playback only tries it and skips the clicks of a block
// it could not take, so it never waits. Positions are 64-bit samples.
#include <array>
#include <cstdint>
#include <list>
#include <mutex>
#include <vector>

#include "effects/beats/beat_info.h"

namespace rx {

class TempoAlternatives;

// Event flags.
inline constexpr uint32_t kEventOnset = 0x1;    // a detected onset
inline constexpr uint32_t kEventForBeat = 0x2;  // made for a beat
inline constexpr uint32_t kEventPitch = 0x8;    // a pitch-class profile entry

struct OnsetEvent {
  int64_t position = 0;
  uint32_t flags = 0;
  int32_t strength = 0, second = 0;
  int32_t batchIndex = 0;
  float profile[12] = {};  // pitch-class profile entries only
};

// Beat flags.
inline constexpr uint32_t kBeatInserted = 0x1;
inline constexpr uint32_t kBeatAdjusted = 0x4;
inline constexpr uint32_t kBeatEdited = 0x8;

struct BeatNode {
  int64_t position = 0;
  OnsetEvent* event = nullptr;
  uint32_t flags = 0;
  uint8_t root = 0, chord = 0;
};

// Sequence and tempo flags.
inline constexpr uint32_t kListRunning = 0x1;    // tempo: the running candidate of a live analysis
inline constexpr uint32_t kListSelected = 0x10;
inline constexpr uint32_t kListAutomatic = 0x20;
inline constexpr uint32_t kSequenceExported = 0x80;
inline constexpr uint32_t kSequenceExportFlags = 0xC0;

struct SequenceNode {
  int id = 0;
  int key = 0;
  uint32_t flags = 0;
  int barOffset = 0;
  float score = 0.0f;
  std::vector<BeatNode> beats;  // in time order
};

struct TempoNode {
  int id = 0;
  float tempo = 0.0f;  // BPM; kNoTempo when none resulted
  uint32_t flags = 0;
  int preferred = -1;
  std::list<SequenceNode> sequences;
};

inline constexpr float kNoTempo = 999.9f;

// One agent's record as the analysis hands it over after a block: the
// tempo it started from (BPM on the 44100 Hz time base), the key of its
// sequence (its start onset), its score, its last beats as offsets from
// the base in the order of its ring (negative: an empty place), and
// whether it runs at all.
struct TempoResultRecord {
  static constexpr int kOffsets = 100;
  float tempo = 0.0f;
  int key = 0;
  float score = 0.0f;
  std::array<int64_t, kOffsets> offsets{};
  bool valid = false;
};

// Where RenderMetronomeBlock reads the wizard's playback and adds clicks.
struct ClickBlock {
  // Reads `frames` frames from `position` as floats in -1..1, interleaved
  // `channels`; the frames read. Null: silence.
  int64_t (*readSource)(void* user, int64_t position, float* out, int64_t frames) = nullptr;
  void* user = nullptr;
  int64_t position = 0;  // the unit's read position
  int64_t end = 0;       // the playback's end
  int64_t frames = 0;    // block length
  int channels = 2;
  int16_t* out16 = nullptr;  // one of the two
  float* outFloat = nullptr;
  int sourceBits = 16;       // 8, 16 or 32 (float) for the 16-bit scaling
};

class BeatLists {
 public:
  explicit BeatLists(float rate);
  BeatLists(const BeatLists&) = delete;
  BeatLists& operator=(const BeatLists&) = delete;

  [[nodiscard]] float Rate() const { return rate_; }
  int64_t analysisStart = -1;

  // ---- filling (user-interface thread)
  // Each entry at base + offset, taken only after the last detected onset;
  // a first offset equal to the base stands for the base itself and is
  // skipped when a detected onset exists. The number of entries given.
  int AddOnsets(const int64_t* offsets, const int32_t* strengths, const int32_t* seconds, int64_t base, int count);
  void AddPitchProfile(const float profile[12], int64_t position);
  // A tempo candidate with one sequence of beats (each linked to its event,
  // made with kEventForBeat when none is there); the new sequence.
  SequenceNode* AddSequence(float tempo, int sequenceId, float score, const std::vector<int64_t>& beats);

  // The agents' records of a block, record i the sequence with id i. In a
  // live run (not `newRun`) the sequences hang under the running candidate
  // (a tempo node with kListRunning and id -1, made in front when there is
  // none): a record whose key changed starts its sequence again, an
  // invalid one loses it. In a new run a sequence with the id found
  // anywhere takes the score; otherwise the last tempo within 1 BPM of the
  // record's (made when none) gets a new sequence in front. Then the
  // record's beats after the sequence's last one are appended, from the
  // smallest of them round the ring. A base of 0 or more becomes the
  // analysis start. The number of beats appended.
  int AddTempoResults(const TempoResultRecord* records, int64_t base, int count, int offsetsPerRecord, bool newRun);

  // The tempo node `tempoId` (appended at `tempo` when there is none) takes
  // the running candidate's sequence `sourceId` as its sequence
  // `sequenceId` (one it had with that id goes); the new sequence, null
  // when the running candidate has no such sequence.
  SequenceNode* AddAlternativeTempo(int tempoId, int sequenceId, int sourceId, float tempo);
  // Every entry of every row of the alternatives with a tempo: the row's
  // tempo node (id the row) takes the sequence of the entry's agent as
  // sequence (id the entry) with the entry's score; then the evaluation
  // keeping the ranks selects row `selectedRow` and its chosen entry.
  void AddAlternativeTempi(const TempoAlternatives& alternatives, int selectedRow);

  // The selected sequence takes the beats of `beats` (sample positions)
  // that lie three quarters of its period or more from every beat it has
  // (marked inserted, on their events), when its tempo lies within 1 BPM
  // of `tempo`: the beats the analysis completed a sequence with where its
  // agent's ring began too late. The number added.
  int CompleteSelectedSequence(const std::vector<int64_t>& beats, float tempo);

  // ---- evaluation after an analysis run
  // Ranks tempos (ascending) and sequences (score descending) unless told
  // to keep them, drops the running candidate, fills gaps of more than 1.8
  // periods, drops unreferenced onsets and selects the pair (negative ids:
  // the best score).
  void EvaluateBeatLists(int tempoId, int sequenceId, bool keepRanks);
  // The tempo of a node of these lists as measured after the evaluation.
  void SetListTempo(TempoNode& node, float tempo);

  // The first beats of every sequence checked against the analysis start:
  // the second and first set one period apart where they are off by a
  // fifth of one, and a beat put in front while one fits after `minimum`.
  void FixFirstBeats(int64_t minimum);
  // Every beat moved to where its next 15 beats fit it, when off by more
  // than 1 % of a period (to an onset near there when there is one).
  void RefineBeats(SequenceNode& sequence, float tempo);
  // The position the beat and up to 14 following ones fit, with the local
  // period from the beat 15 steps ahead.
  [[nodiscard]] int64_t FittedBeatPosition(const SequenceNode& sequence, size_t beat, float tempo) const;

  // ---- selection and queries
  bool SelectSequence(int sequenceId);
  void SelectPair(TempoNode* tempo, SequenceNode* sequence);
  void ClearSelection();
  [[nodiscard]] float GetSelectedTempo() const;  // 120 when none
  [[nodiscard]] int GetSelectedSequenceId() const;
  [[nodiscard]] int BeatsPerBar() const { return beatsPerBar_; }
  // Takes 1..4 only; always forces a new export.
  void SetBeatsPerBar(int n);
  void SetSequenceBarOffset(int offset);
  [[nodiscard]] int GetSequenceBarOffset() const;
  // Sequences of the selected tempo minus one (-1 without one).
  [[nodiscard]] int GetSequenceCount() const;
  // Among the tempos less than 1 BPM from `tempo` the best sequence (a
  // tempo's preferred one ends the search) is selected; none found clears
  // the selection.
  void SelectTempoNear(float tempo);
  // factor x the selected tempo: true when a tempo lies within tolerance x
  // that of it; with apply the last such one is selected.
  bool FindTempoByFactor(float factor, bool apply, float tolerance);
  // The pair of the last evaluation's automatic choice again.
  void SelectAutomaticChoice();
  // The smallest tempo above `tempo`; false when none.
  bool NextHigherTempo(float tempo, float* next) const;

  // ---- taps
  // rate x 60 / mean interval; 0 for fewer than two or not increasing.
  [[nodiscard]] float TempoFromTaps(const std::vector<int64_t>& positions) const;
  // A new selected tempo and sequence from tapped positions; the event
  // words' bar bits give the beats per bar and the bar offset.
  SequenceNode* AddTapSequence(const std::vector<int64_t>& positions, const std::vector<BeatInfoWord>& words,
                               uint32_t tempoFlags, uint32_t sequenceFlags);
  // Selects the sequence whose beats, from the one nearest the first tap,
  // pair with every tap within a quarter period, the smallest mean
  // deviation first. True when one was found or fewer than two taps given.
  bool MatchTaps(const std::vector<int64_t>& positions);
  // The beat nearest the first tap (between two beats of the selected
  // sequence; the later on a tie) starts a bar.
  void SetBarOffsetFromTaps(const std::vector<int64_t>& positions);
  // MatchTaps (unless skipped) and the bar offset; `tempo` the selected
  // tempo after a match, else the taps' own. True when matched.
  bool TapToTempo(const std::vector<int64_t>& positions, bool skipMatching, float* tempo);
  // A tapped beat (or, in bar mode, a bar ending at the tap) put into the
  // selected sequences in place of the beats there; true when one was put.
  bool InsertBeatsAtTap(const std::vector<int64_t>& positions, bool barMode);

  // ---- edits from the wizard's display (words with kBeatInfoEdited)
  // The first edited entry that changes the selected sequence: a beat
  // removed (remove) or inserted; exported again when it changed.
  bool ApplyDisplayEdits(std::vector<int64_t>* positions, std::vector<BeatInfoWord>* words, bool remove);
  // Beat i moves to position i for every edited word i, when that lies
  // strictly between its neighbours; the edited bits are cleared.
  void ApplyMovedBeats(const std::vector<int64_t>& positions, std::vector<BeatInfoWord>* words);

  // ---- export
  // The selected sequence's beats at 0 or more with their words (bar start,
  // grid, bar number, weight); nothing when it is exported and unchanged.
  // True when a selected sequence exists.
  bool ExportBeats(std::vector<int64_t>* positions, std::vector<BeatInfoWord>* words);
  bool ExportSelectedBeats(std::vector<int64_t>* positions, std::vector<BeatInfoWord>* words);
  // Every beat of every selected sequence appended with its kind and bar
  // number (no weight); tempo and sequence get 0x4.
  void ExportAllSelectedBeats(std::vector<int64_t>* positions, std::vector<BeatInfoWord>* words);
  // One beat a running analysis emitted, appended under the lock to export
  // arrays whose room the caller made; false (nothing appended) when there
  // is no room left or the position does not follow the last one.
  bool AppendExportedBeat(std::vector<int64_t>* positions, std::vector<BeatInfoWord>* words, int64_t position,
                          BeatInfoWord word);

  // ---- metronome (playback thread)
  float gain = 1.0f, clickAmplitude = 1.0f;
  bool mute = false, accent = true;
  // Reads the block (scaled by the gain), adds the clicks of the selected
  // sequence and returns the advanced read position. Never allocates and
  // never waits.
  int64_t RenderMetronomeBlock(const ClickBlock& block, float* scratch, int64_t scratchFrames);
  // The 125-sample click of a beat into a float block at `blockStart`.
  void AddClicks(float* out, int channels, int64_t blockStart, int64_t frames);

  // ---- events
  // The nearest event carrying a flag of the mask; the later of two equally
  // near; null when none.
  OnsetEvent* FindNearestEvent(int64_t position, uint32_t mask);
  void LinkBeatToEvent(BeatNode* beat);
  [[nodiscard]] const std::list<OnsetEvent>& Events() const { return events_; }
  [[nodiscard]] std::list<TempoNode>& Tempos() { return tempos_; }
  [[nodiscard]] SequenceNode* SelectedSequence(TempoNode** tempo = nullptr);

 private:
  OnsetEvent* InsertEvent(int64_t position, uint32_t flags);
  void FillGaps(TempoNode& tempo);
  [[nodiscard]] bool StartsBar(const SequenceNode& s, size_t index) const;

  float rate_;
  int beatsPerBar_ = 4;
  std::list<TempoNode> tempos_;
  std::list<OnsetEvent> events_;  // sorted by position
  OnsetEvent* lastDetected_ = nullptr;
  mutable std::mutex lock_;
};

}  // namespace rx
