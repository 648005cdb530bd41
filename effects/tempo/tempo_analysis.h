#pragma once
// The input analysis of the tempo/pitch engine: one spectral analysis block
// per engine whose sizes follow the sample rate. The engine runs it over
// every stretch of input it takes into its ring: selector 1 the beat
// analysis, whose onsets fill the engine's position ring; selector 2 the
// pitch analysis of the monophone voice, which writes pitch marks.
//
// InitPitchAnalysis allocates and plans (not on the audio thread, or only on
// the block that makes the engine); the analyses themselves allocate
// nothing while the input stays within what the block was made for.
#include <cstdint>

#include "effects/beats/interval_histogram.h"
#include "effects/beats/onset_tracker.h"
#include "effects/dsp/real_fft_holders.h"
#include "effects/tempo/mono_voice.h"

namespace rx::tempo {

// Option bits of the analysis block.
enum : uint32_t {
  kAnalysisOnsetRing = 1,
  kAnalysisFine = 2,       // finer tracking: -90 dB silence, spacing from the mark time, frequency history
  kAnalysisLevelGate = 4,  // set when a pitch-detector version above 0 is given
};

// Input selectors of RunInputAnalysis.
enum : int32_t { kNoInputAnalysis = 0, kBeatInputAnalysis = 1, kPitchInputAnalysis = 2 };

// The pitch marks the analysis has written (64000 bytes of marks).
inline constexpr int32_t kPitchMarkCapacity = 4000;
inline constexpr int32_t kFrequencyHistoryLength = 20;

struct PitchAnalysisSettings {
  uint32_t options = 0;
  int32_t sampleRate = 44100;
  int32_t pdaVersion = 0;
};

// A level control of the analysis input in 16-bit units: quiet material
// is brought to a steady level so that the pitch tracker and the voicing
// decision see the same signal whatever the recording level; what lies
// below the silence level is silenced.
struct LevelGate {
  double silenceLevel = 0.0;  // 16-bit units
  double secondLevel = 0.0;
  double attack = 0.0;   // gain rising toward its target
  double release = 0.0;  // gain falling toward its target
  double smoothing = 0.0;
  double meanSquare = 0.0;
  double gain = 1.0;
  double target = 1.0;
  int64_t quietSamples = 0;
  int64_t silenceLimit = 0;  // quiet samples before the gate closes in
  int32_t updateInterval = 64;
  int32_t updateCountdown = 0;
  bool on = true;     // the level control works (material has stayed quiet)
  bool fresh = true;  // no block has passed yet
};

// The pitch tracker's state between blocks.
struct PitchTracker {
  float* frame = nullptr;  // the frame being assembled, q values
  int32_t frameFill = 0;
  float* work = nullptr;     // q + 2 values: the frame's transform
  float* resampled = nullptr;  // ring of the input at the analysis rate
  float* output = nullptr;     // ring of the resynthesised fundamental
  int32_t ringLength = 0;      // both rings, a power of two
  int64_t resampledFinal = 0;  // resampled samples that no frame adds to any more
  int64_t analysed = 0;        // start of the next analysis segment (resampled)
  int64_t pendingFrom = 0;     // resynthesised samples not yet searched for marks
  int64_t pendingTo = 0;
  float* segment = nullptr;   // p + 2 values
  float* spectrum = nullptr;  // p + 2: the current segment's transform
  float* previous = nullptr;  // p + 2: the transform one hop earlier
  bool havePrevious = false;
  float* power = nullptr;  // p / 2 + 1 squared magnitudes
  float* history = nullptr;  // the analysis input at the input rate
  int32_t historyLength = 0;  // a power of two
  int64_t inputCount = 0;     // input samples taken since the start
  int64_t origin = 0;         // stream position of the first input sample
  bool haveOrigin = false;
  // The fundamental of the previous segment, in bins (0: none), and how
  // many segments in a row found it again.
  double period = 0.0;
  int32_t consecutive = 0;
  double frequency = 0.0;  // Hz, of the last voiced segment
  // The band kept holds this harmonic of the fundamental (1: the
  // fundamental itself; more where the fundamental is missing, as on a
  // telephone line): only every harmonic-th crossing sets a mark.
  int32_t harmonic = 1;
  int32_t crossings = 0;
  double bandWidth = 0.0;  // relative width of the last band kept
  // Mark tracking.
  double lastOutput = 0.0;
  double markTime = 0.0;
  int64_t lastMark = 0;
  double lastSpacing = 0.0;
  int32_t countdown = 0;
  bool marking = false;
  VoicingState voicing;
  // Frequency history of the fine analysis.
  float frequencies[kFrequencyHistoryLength] = {};
  float storedFrequency = 0.0f;
  int32_t frequencyCalls = 0;
};

struct SpectralAnalysisBlock {
  SpectralAnalysisBlock() = default;
  ~SpectralAnalysisBlock();  // FreePitchAnalysis
  SpectralAnalysisBlock(const SpectralAnalysisBlock&) = delete;
  SpectralAnalysisBlock& operator=(const SpectralAnalysisBlock&) = delete;

  uint32_t options = 0;
  int32_t pdaVersion = 0;
  int32_t sampleRate = 44100;
  int32_t longLength = 0;   // q: the frame length at the input rate
  int32_t shortLength = 0;  // p: the frame and segment length at the analysis rate
  int32_t hop = 0;          // analysis hop at the analysis rate
  double decimation = 1.0;  // q / p: input samples per analysis sample
  double thresholdDb = -50.0;
  float* window = nullptr;  // Hann of p points
  CRealFFT longFft;
  CRealFFT shortFft;
  LevelGate gate;
  PitchTracker tracker;
  // The pitch-mark ring: mark i at marks[i % kPitchMarkCapacity].
  PitchMark* marks = nullptr;
  int64_t markCount = 0;
  bool ready = false;  // every buffer and both transforms are there
};

// Sets the block up for a sample rate (buffers already there stay). Without
// settings or a rate nothing happens (false). False when memory or a transform is missing:
// the analyses then skip what needs it.
bool InitPitchAnalysis(SpectralAnalysisBlock* block, const PitchAnalysisSettings* settings);
// Frees every buffer and both transforms.
void FreePitchAnalysis(SpectralAnalysisBlock* block);
// The stream starts again: marks, tracker and gate back to their start.
void ResetPitchAnalysis(SpectralAnalysisBlock* block);

// The marks as the monophone block reads them.
void PitchMarksForBlock(const SpectralAnalysisBlock& block, MonophoneBlockArgs* args);

// What the beat analysis hands the engine: the onsets in the position ring
// (ascending source positions, 0 ends them), how strongly each rose
// (beside its position, where there is room for it), and the beat the
// onsets keep so far, from which the multi-process code filters them to a
// grid.
// What the beat analysis keeps of one engine's stream between blocks: the
// onset tracker, where the stream should go on, and, to read its tempo, the
// newest onsets and the histogram of their intervals. The engine holds it
// (made with the engine, started afresh with its stream), so it is there
// only while an engine is, and not in the storage of every thread.
struct BeatInputState {
  static constexpr int kRecent = 20;  // spans of up to 19 onsets end at the newest
  OnsetTracker tracker;
  int64_t next = -1;  // the stream position the next block should start at; -1 starts afresh
  IntervalHistogram histogram;
  int64_t recent[kRecent] = {};
  int32_t recentCount = 0;
};

struct BeatInputRings {
  int64_t* positions = nullptr;
  float* strengths = nullptr;  // may be null; else as long as the positions
  int32_t length = 0;
  // The analysis' own state; without it nothing is analysed.
  BeatInputState* state = nullptr;
  double beatFrames = 0.0;  // source frames per beat; 0 while no tempo was found
};

// The beat analysis of the beat detection: writes the onsets it finds in a
// block into the rings. Installed by the beat detection; without it no
// onsets are found.
using BeatInputAnalysis = void (*)(const float* input, const int16_t* input16, int32_t frames, int64_t blockStart,
                                   BeatInputRings* rings);
void SetBeatInputAnalysis(BeatInputAnalysis analysis);

// Runs the engine's input analysis over interleaved stereo frames (float
// or 16-bit, one of them) that begin at stream position blockStart. The
// engine runs it over every stretch its ring takes in; its monophone mode
// keeps the pitch analysis ahead of the voices itself (MonophoneModeBlock),
// so selector 2 serves callers that analyse their own fill.
void RunInputAnalysis(SpectralAnalysisBlock* block, int32_t selector, const float* input, const int16_t* input16,
                      int32_t frames, int64_t blockStart, BeatInputRings* rings);

// The level control of option bit 4 over mono samples in 16-bit units, in
// place.
void LevelGateAnalysisInput(SpectralAnalysisBlock* block, float* samples, int32_t count);

}  // namespace rx::tempo
