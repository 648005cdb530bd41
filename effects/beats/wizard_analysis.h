#pragma once
// The tempo wizard's analysis run: the stream of the analysed range (the
// channel layout of the wave's first sample: interleaved stereo, a mono
// sample with its partner, or one mono sample) read block by block into
// the beat analyzer, with a progress report after every block that may
// cancel the run (Esc in the wizard). What the run found goes to the
// wizard's beat lists (HandDetectionToBeatLists).
//
// User-interface thread (it reads the disk and the wizard shows its
// progress between the blocks). Positions are 64-bit samples.
#include <cstdint>

#include "effects/beats/beat_finder.h"

namespace rx {

struct ProjektInfo;
struct SampleInfo;
class BeatWizardState;

struct BeatAnalyzerStream {
  SampleInfo* left = nullptr;   // the stereo sample, or the left of a mono pair
  SampleInfo* right = nullptr;  // the right of a mono pair
  int channels = 0;
  int64_t start = 0, end = 0;   // the range, inside the project
  float rate = 44100.0f;
};

// The stream of [start, end) of the project; false without a readable
// first sample, for another layout or an empty range.
bool SetupBeatAnalyzerStream(ProjektInfo* project, int64_t start, int64_t end, BeatAnalyzerStream* stream);

// The progress range of a pass: its blocks, (end - start) / n + 3 with n
// = BeatAnalyzer::kBlock (the last ones those the agents run out over the
// range's end), less one.
[[nodiscard]] int64_t WizardAnalysisSteps(const BeatAnalyzerStream& stream);

// `count` frames of the stream from `position` into `block` (room for
// count x 2 floats: interleaved pairs, a mono stream's frames one after
// the other), at 16-bit scale; false when a cursor could not be opened or
// the user stopped the read (the rest of the block is no audio).
[[nodiscard]] bool ReadStreamFrames(const BeatAnalyzerStream& stream, int64_t position, int64_t count, float* block);

// Told before each block b (step b from 0 to steps); false cancels the run.
using WizardAnalysisProgress = bool (*)(void* user, int64_t step, int64_t steps);

// The block loop of a pass over the stream: every block goes to the
// analyzer (onsets, tempo, agents); after a warm-up of 210000 samples the
// grid agents (80 to 119) take their beats 25000 samples ahead of the
// emission, which hands the followed agent's on (the analyzer's
// Emission()); the beats from `firstBeat` on count. After the last block
// the agents run out over the range's end and the rest is emitted. True
// with `found` filled when it went through; false when it was cancelled or
// a block could not be read (`found` then stays as it was).
// With the analyzer's block feed set, the beat lists take the onsets and
// the agents' tempo results after each of those steps.
bool AnalyseBlocks(BeatAnalyzer& analyzer, const BeatAnalyzerStream& stream, int64_t firstBeat,
                   WizardAnalysisProgress progress, void* user, BeatDetection* found);
// The same from the stream's start.
bool RunWizardAnalysisBlocks(BeatAnalyzer& analyzer, const BeatAnalyzerStream& stream,
                             WizardAnalysisProgress progress, void* user, BeatDetection* found);
// The start search: the blocks go to the onset tracker until, from the
// end of the warm-up on, the onset ring shows where regular onsets begin
// (FindRegularStart: more than 8 onsets within 120000 samples). That
// sample position (0 when it lies in the first 100000), or -999 when the
// range ends without one; kept as the analyzer's start estimate.
// False when it was cancelled or a block could not be read.
bool FindWizardStart(BeatAnalyzer& analyzer, const BeatAnalyzerStream& stream, WizardAnalysisProgress progress,
                     void* user, int64_t* start);

// What an analysis pass of the wizard found (kept in the state's
// `analysisStatus`).
enum WizardAnalysisStatus : int {
  kAnalysisFollowed = 0,        // an agent followed the beats
  kAnalysisFallback = 1,        // none did: the histogram's tempo, or the tapped tempo's own grid
  kAnalysisDefault = 2,         // no tempo at all: 120
  kAnalysisNothingToFollow = 3, // a second pass without an analysis before
  kAnalysisCancelled = 4,       // cancelled, or a block could not be read
};

// The wizard's tempo analysis of the stream. Mode 1 runs the block loop
// (RunWizardAnalysisBlocks); the quick analysis (mode 4, and any other)
// runs nothing. Without a range start (the state's `rangeStart` 0) a start
// search goes first: where it finds regular onsets the main pass begins,
// and the wizard's position goes there. With `analysisMode` bit 2 the
// state's beat lists take the onsets and tempo results block by block
// (bit 1 while the main pass runs) and, at the end, the agents' sequences
// as those of the alternatives. The tempo is the followed agent's; without
// one the histogram's (status 1), else none is found: status 2, and the tempo 120
// goes to `tempo` only (`found` keeps 0). The followed agent is -999
// without one. The state's alternatives are built from the agents (none
// without a followed agent); the main row's chosen entry gives the state's
// first beat and phase. False when the run was cancelled (the state then
// stays).
bool RunTempoAnalysis(BeatAnalyzer& analyzer, const BeatAnalyzerStream& stream, BeatWizardState& state, int mode,
                      WizardAnalysisProgress progress, void* user, BeatDetection* found, float* tempo);

// A bar start the user tapped (a sample position of the project; negative:
// none) with the tap count before it, for the next ApplyWizardTempo.
void SetWizardBarMark(BeatAnalyzer& analyzer, int64_t position, int tapCount);

// The second pass with the tempo the user set: grid agents at `tempo`,
// started on the onsets from the state's `firstBeat` on, follow the range
// again, with grid agents started from the state's alternatives besides; the leader's emitted beats (completed to the range's ends,
// exported into the state's grid arrays while it runs) become a new
// selected sequence of the state's beat lists, and it the followed agent.
// The bars start on the beat whose beat-in-bar count the emission measured
// at the tapped bar mark (SetWizardBarMark; the beat nearest the mark when
// it could not), else on the beat nearest `firstBeat`; the state's bar
// phase and offset say which of the first four.
// Nothing changes unless an analysis ran before (the state's followed
// agent is not -999). When no agent follows, the beats go on at the
// tempo's period through `firstBeat`, from the stream's start to its end.
// The status is kept in the state; user-interface thread.
WizardAnalysisStatus ApplyWizardTempo(BeatAnalyzer& analyzer, const BeatAnalyzerStream& stream, BeatWizardState& state,
                                   float tempo, WizardAnalysisProgress progress, void* user);

}  // namespace rx
