#pragma once
// The tempo/pitch engine behind a tempo/pitch effect: it pulls the effect's
// input through its ring, cuts it into grains by the stretch mode of its
// algorithm code (standard segments, slicing, marker stretching, the
// monophone voice, multi-process segments), sums the grains into a
// stretched stream and, except for the monophone voice, which shifts its
// grains itself, reads that stream faster or slower in its output stage to
// shift the pitch. One engine per fill context; made before play when the
// effect starts for a stream, and remade when the tempo or pitch range
// needs a longer stream. Runs on the thread of the effect's block
// operation and has no lock of its own.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "effects/resample/resample_buffer.h"
#include "effects/tempo/engine_ring.h"
#include "effects/tempo/grain_engine.h"
#include "effects/tempo/marker_frames.h"
#include "effects/tempo/monophone_mode.h"
#include "effects/tempo/multi_process.h"
#include "effects/tempo/pitch_envelope.h"
#include "effects/tempo/process_slots.h"
#include "effects/tempo/tempo_analysis.h"
#include "effects/tempo/standard_stretch.h"
#include "effects/tempo/stretched_length.h"
#include "effects/tempo/tempo_setup.h"

class CAudioEffect;
struct TAFXFillContext;

namespace rx::tempo {

// The algorithm codes the engine runs (the effect's "algorithm" parameter
// maps to them; 1 and 256 are the resample effect's and not run here).
enum StretchAlgorithmCode : int32_t {
  kStretchResample = 1,
  kStretchFollowMarkers = 2,     // multi-process on the beat markers (two or more)
  kStretchStandard = 4,
  kStretchSlicing = 8,
  kStretchMonophone = 16,
  kStretchSmoothed = 32,
  kStretchMarkersSmoothed = 128,  // the output stage alone changes the speed
  kStretchResampleSecond = 256,
  kStretchMarkers = 512,
  kStretchStandardHq = 2048,
};

// Switch bits of the engine job.
enum : uint32_t {
  kJobAutoPatchedMarkers = 1,
  kJobFormantCorrection = 2,
  kJobAutomation = 4,
  kJobSliceResampling = 8,
  kJobHqGrains = 16,
};

// The settings an engine run is configured from (the resample dialog keeps
// a program-wide record of the same shape for its offline runs).
struct StretchSettings {
  float pitch = 0.0f;   // semitones
  int32_t modeWord = 1;  // 1..5
  int32_t smoothing = 0;
  double speedRatio = 1.0;  // new length / old length
  double speedRatioCopy = 1.0;
  int32_t processingMode = 1;
  int32_t resamplerKind = 0;  // 0 linear, 24 polyphase
  int32_t previewResamplerKind = 0;
  int32_t grainBase = 1000;
  int32_t algorithmCode = 0;
  int32_t sampleRate = 0;  // none until the engine's rate is taken over
  int32_t blockLength = 44100;
  int32_t detectorVersion = 1;
};

// Flag bits of the job word the effect keeps with the engine: a block was
// processed; play started with a valid code; the source object asks for
// long transitions (its long-transition hint).
enum : uint32_t {
  kJobFlagBlockDone = 1,
  kJobFlagPlayStarted = 4,
  kJobFlagLongTransition = 8,
};

// The values the effect hands the engine for one block.
struct TempoPitchJob {
  int32_t code = 0;
  float tempo = 1.0f;
  float pitch = 0.0f;
  float formant = 0.0f;
  uint32_t switches = 0;
  bool kind16 = false;
  int32_t sampleRate = 44100;
  int32_t quality = 0;     // the effect's "quality": 24 polyphase output stage, 0 linear
  int32_t beatCount = 0;   // beat markers the source announces
  int32_t smooth = 3;      // the effect's "smooth": the frame quality of marker stretching
  int32_t detectorVersion = 1;  // the effect's "pda version" (monophone voice)
  int32_t harmonizer = 0;  // the effect's harmonizer setting (monophone voice)
  bool longTransition = false;  // the effect's "flag long transition" (codes 32 and 2048)
  uint32_t jobFlags = 0;        // kJobFlag...
  // Played in real time, where the settings may change from block to block
  // and no block may allocate: the engine keeps room for what a change may
  // need (the other output stage, grains of the longest the range allows).
  // Offline the engine makes that room when a change needs it.
  bool realTime = true;

  bool operator==(const TempoPitchJob&) const = default;
};

struct TempoPitchEngine {
  std::unique_ptr<EngineRingBuffer> ring;
  std::unique_ptr<RingMarkerSink> markers;
  EngineRangeState range;
  int32_t ringLength = 0;  // at the last build
  int32_t code = 0;        // the code as the effect asked for it
  int32_t runCode = 0;     // the code that runs (2 without beats runs as 8)
  int32_t sampleRate = 0;  // the stream's, set when the engine is made
  bool kind16 = false;
  bool realTime = true;    // made for a real-time stream (TempoPitchJob)
  bool configured = false;
  bool firstBlock = true;
  // Set when the engine was made and its run configured before play, for
  // preparedJob; the first block then runs as prepared, or configures the
  // run again when its settings changed since.
  bool preparedRun = false;
  TempoPitchJob preparedJob;
  // Made off the audio thread for a pitch that follows its lane, with room
  // for the lane's whole reach: its first block keeps the prepared run and
  // moves to the lane's pitch as any later block does (set up again there,
  // the grains would grow on the audio thread).
  bool preparedForLane = false;
  // Which side of an octave the lane's pitch lay at the last block (-1:
  // not followed yet).
  int8_t laneBeyondOctave = -1;
  // Frames played in this engine while the engine another algorithm,
  // sample kind or rate needs was not handed over yet.
  int64_t awaitedFrames = 0;
  StretchSettings settings;
  // The factors the last block ran with (a block that waits for the engine
  // a change of range needs keeps them).
  float runTempo = 1.0f;
  float runPitch = 0.0f;
  // Grain mode of the mode word (1 slicing, 0 standard, 2 marker
  // stretching); any other than 1 runs the engine in its final state, in
  // which a slot done at the data end restarts the whole stream.
  int32_t grainMode = 1;
  bool InFinalState() const { return grainMode != 1; }
  // Source position of the "Data end" the slots end at (-1: none).
  int64_t dataEndSource = -1;

  // Mode and its options, chosen by the code on a fresh run.
  int32_t mode = 0;
  int32_t grainSlots = 100;
  bool patchedMarkers = false;
  bool hq = false;
  bool shortGrains = false;
  bool code128 = false;
  double analysisConstant = 5.0;

  // Ratios: the speed ratio of the whole engine, the read ratio of the
  // output stage (output frames per stretched frame) and the stretch of
  // the grain modes (stretched frames per source frame).
  double speedRatio = 1.0;
  double resampleRatio = 1.0;
  double stretchRatio = 1.0;
  GrainLengths grains;

  // The stretched stream: frames the modes have been asked for so far,
  // and how far their grains are laid (and with which output gain).
  int64_t stretchedDone = 0;
  int64_t laidUpTo = 0;
  float writeGain = 1.0f;
  int64_t consumed = 0;  // input frames the effect delivered (blocks)
  int64_t produced = 0;  // output frames handed back
  int32_t drift = 5;
  int32_t resamplerDelay = 0;
  int32_t activeResamplerKind = 0;
  double previousResampleRatio = 0.0;

  GrainProcessor grainTable;
  ProcessSlots slots;
  StandardStretchState standard;
  MultiProcessState multi;
  // Source positions that cut the segments (onsets of the input analysis;
  // 0 ends them).
  std::array<int64_t, kPositionRingLength> positions{};
  // Beside the positions: each onset's strength, the beat the analysis
  // found (frames, 0 while none), and the onsets that fit its grid, which
  // the multi-process codes cut at with the patched-marker flag.
  std::array<float, kPositionRingLength> positionStrengths{};
  BeatInputState beatInput;
  double analysisBeatFrames = 0.0;
  GridPositions grid;
  // Splice windows of the slicing modes (mono) and their stereo reads.
  SliceScratch slice;
  // Marker stretching: slot 0's state for the mode itself, one per process
  // slot for the high-quality segments of the multi-process mode.
  std::array<MarkerStretchState, kProcessSlotCount> markerStates{};
  // The transforms and working buffers those slots share: they run in turn
  // on the block thread.
  CRealFFTBank vocoderFfts;
  MarkerStretchScratch markerScratch;
  int32_t frameQuality = 2;
  // The input analysis: the beat analysis over every stretch the ring
  // takes in (onsets into the position ring); the monophone voice's pitch
  // analysis, which that mode keeps ahead of its voices itself.
  SpectralAnalysisBlock analysis;
  int32_t analysisSelector = kNoInputAnalysis;
  // The monophone voice's state (its voices' records, some 300 KB): made
  // with the buffers of an engine whose mode is that voice, absent otherwise.
  std::unique_ptr<MonophoneModeState> monophone;
  int32_t voiceCount = 1;
  bool automationOn = false;

  // Output stage.
  ResampleOutputFifo fifo;
  LinearResampleState linear;
  PolyphaseState poly;
  PolyphaseBuffers polyBuffers;
  // The read ratio the polyphase design in polyBuffers was made for (0:
  // none); a fresh run at that ratio restarts it instead of designing it.
  double polyphaseRatio = 0.0;
  // The table a new ratio is designed into during play, so that the block
  // thread neither allocates nor waits for the shared tables' lock; made
  // with the engine's buffers when its stage is the polyphase one. The
  // shared design the stage was prepared with stays held here, so that the
  // block thread never drops its last reference.
  std::shared_ptr<PolyphaseTable> polyRoom;
  std::shared_ptr<const PolyphaseTable> polyPrepared;
  // The stretched stream of one block (float stereo).
  float* stretched = nullptr;
  int32_t stretchedFrames = 0;
  // A block's output before it goes back to the caller's format.
  float* output = nullptr;
  int32_t outputFrames = 0;

  // The pitch lane's read ratios while "flag automation" is on, which the
  // output stage reads frame by frame; its ring is made with the engine.
  PitchAutomation automation;
  int32_t idleBlocks = 0;
  bool active = false;

  // Where the ring reads its frames: the effect's input, or an array for an
  // offline run.
  RingSource input;
  // Frames of the lead-in still to read when the input is a stream played
  // in place (-1: the run has not read in place yet).
  int64_t inPlaceLeadLeft = -1;
  // Frames a replaced engine had read but not yet played, which this one's
  // ring starts with (so they still play, and the lead-in is that much
  // shorter).
  int64_t carriedFrames = 0;
  CAudioEffect* effect = nullptr;       // the input of the current block
  TAFXFillContext* context = nullptr;   // its fill context
  std::array<RingMarker, 64> blockMarkers{};
  bool inputFailed = false;

  ~TempoPitchEngine();
};

// Where an engine made off the audio thread for a change of range in play
// waits for the block thread, and where the engine it replaced waits to be
// freed. The block thread publishes what its running engine was made for,
// so the settings thread makes the engine the block would make. Neither
// side waits for the other: the settings thread alone may spin, for the
// short check of a block taking an offered engine.
class EngineHandOver {
 public:
  // What the block thread's engine was made for.
  struct Running {
    int32_t code = 0;
    bool kind16 = false;
    int32_t sampleRate = 0;
    int32_t ringLength = 0;
    EngineRangeState range;
  };
  EngineHandOver() = default;
  ~EngineHandOver() { Clear(); }
  EngineHandOver(const EngineHandOver&) = delete;
  EngineHandOver& operator=(const EngineHandOver&) = delete;

  // --- not on the audio thread: these free ---
  // Offers `engine` to the block thread; an offered one not taken yet and
  // the one a block handed back are freed.
  void Offer(std::unique_ptr<TempoPitchEngine> engine);
  // Frees the offered engine and the handed-back one, and forgets what ran
  // (play stops; the block thread is not in a block of this effect). With
  // neither there it frees nothing and takes no lock, so a looped pass that
  // starts again inside the mix's block may clear.
  void Clear();
  // What the block thread ran at its last block; false before its first.
  [[nodiscard]] bool ReadRunning(Running* out) const;

  // --- the block thread: allocates and frees nothing, never waits ---
  // The offered engine when it was made for `code`, the sample kind and
  // rate, `ringLength` and the multiplier of `range`; `replaced` is kept
  // for the settings thread to free. Null (nothing moves) otherwise.
  [[nodiscard]] TempoPitchEngine* Take(const TempoPitchJob& job, int32_t ringLength, const EngineRangeState& range,
                                       TempoPitchEngine* replaced);
  void Publish(const TempoPitchEngine* engine);

 private:
  enum : int { kEmpty = 0, kOffered = 1, kChecking = 2, kTaken = 3 };
  void FreeHandedBack();
  // Offer and Clear come from the settings thread and from a chain's local
  // stop, which may run on another thread at the same moment: both free
  // the handed-back engine, so one at a time. The block thread never takes it.
  std::mutex offerMutex_;
  std::atomic<int> state_{kEmpty};
  TempoPitchEngine* offered_ = nullptr;
  TempoPitchEngine* handedBack_ = nullptr;
  // A sequence lock over the published record: odd while it is written.
  std::atomic<uint32_t> sequence_{0};
  std::atomic<int32_t> code_{0}, sampleRate_{0}, ringLength_{0}, multiplier_{0}, octave_{1};
  std::atomic<bool> kind16_{false};
  std::atomic<float> tempoAtRebuild_{1.0f}, pitchAtRebuild_{0.0f};
};

// --- not on the audio thread: this allocates ---

// The engine a block running `running` would remake for `request` (the
// effect's settings as its block operation hands them on), made and set up
// for its first block: a fresh one for another algorithm, sample kind or
// rate, a longer one for a range the settings left; null when the settings
// stay within the running engine's range, or without memory. A pitch that
// follows its lane is taken at the farthest the lane can reach.
[[nodiscard]] std::unique_ptr<TempoPitchEngine> MakeEngineForRangeChange(CAudioEffect* effect,
                                                                         const TempoPitchJob& request,
                                                                         const EngineHandOver::Running& running,
                                                                         int32_t blockFrames);

// A fresh engine for `request`, made and set up for its first block, for a
// pitch that follows its lane: where the lane's pitch crosses an octave the
// block starts a fresh stream on it, as a new run would (null when the
// pitch follows no lane, or without memory).
[[nodiscard]] std::unique_ptr<TempoPitchEngine> MakeEngineAheadForLane(CAudioEffect* effect,
                                                                       const TempoPitchJob& request,
                                                                       int32_t blockFrames);

// --- before play, on the preparing thread: this allocates ---

// Makes the context's engine for the first block of `request` (the effect's
// settings as its block operation hands them on, blockFrames frames) and
// configures that run, so that the first block makes nothing but grain
// buffers (planning the transforms alone takes up to a few hundred ms).
// A context that already holds an engine keeps it. False when the engine
// could not be made; the first block then tries again.
[[nodiscard]] bool PrepareTempoPitchEngine(TAFXFillContext* context, CAudioEffect* effect,
                                           const TempoPitchJob& request, int32_t blockFrames);

// --- any thread: moves pointers only ---

// Hands the engine prepared in `spare` (a context the effect keeps for it
// while its fill context does not exist yet) to `context` when it was
// prepared for this job and the context holds none. False (the spare keeps
// its engine) otherwise.
[[nodiscard]] bool AdoptTempoPitchEngine(TAFXFillContext* context, TAFXFillContext* spare, CAudioEffect* effect,
                                         const TempoPitchJob& request);
// Moves the engine of a context whose run stops into `keeper` (a context
// the effect keeps), when that holds none: the effect's next local start
// reuses it (ReuseKeptTempoPitchEngine) instead of making one. False
// (nothing moved) otherwise.
[[nodiscard]] bool KeepTempoPitchEngine(TAFXFillContext* context, TAFXFillContext* keeper);

// --- the local start's thread (the playing thread, for an object's chain
// that starts inside the mix): allocates nothing ---

// Gives `context` (holding no engine) the engine kept in `keeper`, reset
// for a fresh run and set up for the first block of `request` as
// PrepareTempoPitchEngine sets up a new one, so its run plays what a new
// engine plays. False when it was made for another sample kind, code,
// rate or ring, or could not be set up; `keeper` then still holds it.
[[nodiscard]] bool ReuseKeptTempoPitchEngine(TAFXFillContext* context, TAFXFillContext* keeper,
                                             CAudioEffect* effect, const TempoPitchJob& request,
                                             int32_t blockFrames);

// --- any thread: reads only ---

// Whether the effect's input is a stream played in place (a track's
// real-time chain, which holds only the blocks that came so far).
bool PlaysInPlace(CAudioEffect* effect);
// That stream (the effect itself or the chain it fills from); null off
// that path.
CAudioEffect* InPlaceStreamOf(CAudioEffect* effect);
// How far such a stream must be ahead of the output, in source frames: the
// depth the ring reads ahead (0 without a ring). The effect reports it as
// its latency.
int32_t InPlaceLeadFrames(const TempoPitchEngine* e);
// The same for the engine a run of `code` at these factors makes (0 for a
// code the engine does not run).
int32_t PlannedInPlaceLeadFrames(int32_t code, float tempo, float pitch);

// --- the block operation's thread ---

// Processes one block of interleaved stereo in place (bytes of 16-bit or
// float frames). Returns the sample values of the block, 0 when there is no
// context or the engine could not be made (the block passes unchanged), -1
// when the input could not be read (the block is silence). A real-time job
// with `handOver` takes the engine a change of range, algorithm, sample
// kind or rate needs from it, and until that is offered runs at the
// factors of its last block in the engine it has (silence where that
// cannot read the block's samples); without it the block remakes the
// engine itself.
int32_t ProcessTempoPitchBlock(TAFXFillContext* context, CAudioEffect* effect, const TempoPitchJob& job,
                               uint8_t* block, int32_t bytes, EngineHandOver* handOver = nullptr);
// Makes the engine of a context (ring of ringLength + multiplier x play
// buffer frames); false without memory or without a sample rate in the job
// (traced).
bool CreateTempoPitchEngine(TAFXFillContext* context, const TempoPitchJob& job, int32_t ringLength,
                            int32_t multiplier);
void DestroyTempoPitchEngine(TAFXFillContext* context);
TempoPitchEngine* GetTempoPitchEngine(TAFXFillContext* context);

// How often, program-wide, a real-time block remade its engine itself
// because a change of algorithm, sample kind or rate was never handed over
// within ten seconds of play (the last resort for a change no settings call
// announced). Every path that changes these announces it, so this stays 0;
// a rise shows a path that does not. Any thread; counted without a lock.
uint64_t UnannouncedEngineRemakes();

// Stretches and shifts a whole interleaved stereo float signal exactly as
// the engine plays it, in blocks of blockFrames; out receives outFrames
// frames (StretchedLength gives the code's length). Beat markers (stream
// frames, ascending) drive the marker codes; a "Data end" marker comes
// with the input at dataEnd when that is not negative. False without a
// sample rate.
bool StretchInterleaved(const float* in, int64_t frames, int32_t sampleRate, const TempoPitchJob& job,
                        float* out, int64_t outFrames, int32_t blockFrames = 4096,
                        const int64_t* beats = nullptr, int32_t beatCount = 0, int64_t dataEnd = -1);

}  // namespace rx::tempo
