#pragma once
// The processing object of the engine-based effects and of the offline
// analysis: one per effect instance, made for an engine kind with the stage
// records of that kind.
//
// Threads: construction, destruction, buffer families, stage set-up and the
// format and channel setters run on the user-interface thread while the
// engine's processing is stopped; the block transfer and delay lines run on
// the audio thread and only read what those made.
#include <atomic>
#include <cstdint>
#include <functional>
#include <utility>

#include "effects/dsp/brilliance.h"
#include "effects/dsp/delay_lines.h"
#include "effects/dsp/denoiser_state.h"
#include "effects/dsp/designer_edits.h"
#include "effects/dsp/dsp_engine_records.h"
#include "effects/dsp/frame_layout.h"
#include "effects/dsp/offline_fft_modes.h"
#include "effects/dsp/published_slots.h"
#include "effects/dsp/real_fft_holders.h"
#include "effects/dsp/restoration_records.h"
#include "effects/dsp/sample_analysis_range.h"
#include "effects/dsp/noise_curve_slots.h"
#include "effects/dsp/vocoder.h"
#include "effects/compute/dynamics_block_kernel.h"

namespace rx {
struct ProjektInfo;
}  // namespace rx
class CAudioEffect;
class CDSPEngine;
class CDSPParamBridge;
class SpectrumGraph;
struct BandTransferRecord;
struct DeclipEngineState;
struct MultibandState;

// The effect an engine serves, as the engine sees it. The engine interfaces
// adapt their effect to it.
struct ChannelBufferSet {
  int32_t count = 0;
  void* channels[kEngineMaxChannels] = {};
};
class EngineEffectLink {
 public:
  virtual ~EngineEffectLink() = default;
  // The effect's block length in samples; 0 when it has none.
  virtual int32_t GetEffectBlockSamples() = 0;
  // Audio thread: `samples` samples per channel of the effect's input, 4
  // bytes each (float) or 2 (16-bit). False when none came.
  virtual bool ReadFillInput(int32_t samples, int32_t bytesPerSample, bool reset, ChannelBufferSet* out) = 0;
  // UI thread: the engine asks for an update (16 channels, 32 sample format).
  virtual void RequestEngineUpdate(uint32_t reason) = 0;
  // UI thread: the effect applies its pending parameter changes (flags 4:
  // those the engine reads).
  virtual void ApplyParameterChanges(uint32_t /*flags*/) {}
  // Parameter values by id as the engine reads them: id 8 answers 1 while
  // the effect is bypassed. Any thread; single values, no lock. Unknown ids
  // answer 0 and take nothing.
  virtual float GetEngineParameter(int32_t /*id*/) { return 0.0f; }
  virtual void SetEngineParameter(int32_t /*id*/, float /*value*/) {}
  // Whether the effect's stream runs in real time (it waits for its input
  // instead of reading ahead).
  virtual bool RunsInRealTime() { return false; }
  // The effect's sample rate; 0 when it has none (the playback project's
  // then serves).
  virtual int32_t GetSampleRate() { return 0; }
  // The effect's statistics buffer of the dynamics meter; null without.
  virtual DynamicsStatistics* Statistics() { return nullptr; }
  // Whether the effect is bypassed where the kind has no parameter id for
  // it (the multiband dynamics).
  virtual bool IsEffectBypassed() { return false; }
};

// The dynamics parameters as the engine reads and writes them (ids of the
// advanced dynamics effect; integers truncated on reading, written back as
// floats, "volband" only read).
void ReadDynamicsParameters(EngineEffectLink* effect, AdvancedDynamicsSettings* settings);
void WriteDynamicsParameters(EngineEffectLink* effect, const AdvancedDynamicsSettings& settings);
// The portions in which a reset block of n frames reads n + e frames
// (e the look-ahead read ahead): the count written, at most maxPortions.
int32_t DynamicsResetPortions(int32_t n, int32_t e, int32_t* portions, int32_t maxPortions);

// The stream state of the newest engine, published program-wide by every
// construction; an engine's destruction clears it when it is still its own,
// so nobody reads a freed record. Null when there is none.
const void* NewestEngineStreamState();

// The engine's dialogs come from the user interface; without one the factory
// answers null and the slots stay empty.
class EngineDialog {
 public:
  virtual ~EngineDialog() = default;
  virtual bool HasWindow() const = 0;
  virtual bool IsVisible() const = 0;
  virtual void ConfirmOk() = 0;       // as if OK was pressed
  virtual void DestroyWindow() = 0;
  // The effect of its add-on part; the part keeps the first it is given.
  virtual bool AttachEffect(CAudioEffect* effect) = 0;
  virtual int DoModal() = 0;  // 1 = OK
  // The layout template the dialog was made on (0 when it has none).
  virtual int32_t TemplateId() const { return 0; }
  // The arrangement it shows (the mixer's project); may be null.
  virtual void SetProject(rx::ProjektInfo*) {}
  virtual rx::ProjektInfo* Project() const { return nullptr; }
  // Who asked for it: the request's caller code and second value.
  virtual void SetCaller(int32_t /*code*/, int32_t /*second*/) {}
  virtual int32_t CallerCode() const { return -1; }
};
enum EngineDialogSlot : int32_t { kDialogDenoiser = 0, kDialogFFT = 1, kDialogEnhancer = 2, kDialogBrilliance = 3 };
using EngineDialogFactory = EngineDialog* (*)(EngineDialogSlot slot, CDSPEngine* engine);
// Installed by the user interface at start; null restores "no dialogs".
void SetEngineDialogFactory(EngineDialogFactory factory);

// Record groups of the engine kinds.
enum EngineGroup : uint32_t {
  kGroupFFT = 1u << 0,
  kGroupStream = 1u << 1,
  kGroupSpectral = 1u << 2,
  kGroupSecondPath = 1u << 3,
  kGroupDynamics = 1u << 4,
  kGroupRecord39 = 1u << 5,
  kGroupEnhancer = 1u << 6,
  kGroupDynamicsSettings = 1u << 7,
  kGroupBand = 1u << 8,
  kGroupBrilliance = 1u << 9,
  kGroupRecord22 = 1u << 10,
  kGroupRecord25 = 1u << 11,
  kGroupHistories = 1u << 12,
  kGroupDeclipper = 1u << 13,
};
inline constexpr int kEngineGroupCount = 14;

// The effects an engine serves, by role; the interfaces bind them.
enum EngineEffectRef : int32_t {
  kRefCompound = 0,
  kRefDenoiser,
  kRefDehisser,
  kRefFFTFilter,
  kRefVocoder,
  kRefBandFilter,
  kRefDynamics,
  kRefMultibandDynamics,
  kRefEnhancer,
  kRefBrilliance,
  kRefSpectrum,
  kEngineRefCount
};

// The block pipeline's run state: counts, ring positions and destinations.
struct BlockPipelineState {
  int32_t deliverCount;  // values this call delivers (samples per frame x block length)
  int32_t target;        // samples that must exist after this call
  int64_t produced;      // samples made since the start of the run
  int32_t startDelay;    // D: discarded at the start, and where the input restarts
  int32_t restartRequest;
  int32_t pendingStart;  // the start value until the first frame consumed it
  int32_t sourceFormat;  // 0 16-bit, 1 float
  int32_t singleSource;
  int32_t printSelector;  // single-source: 0 print 11, 1 print 12, 4 the engine's own
  int64_t inputWrite;
  int64_t accumulatorRead;
  int64_t outputRead;
  int64_t outputWrite;
  int16_t* destination16;
  float* destinationFloat;
};
uint32_t EngineGroupsOfKind(int32_t kind);

namespace rx {
struct ProjektInfo;
struct SampleInfo;
}  // namespace rx

// What the restoration dialogs hand the engine when their settings apply.
struct DialogFFTSettings {
  int32_t fftLength = 2048;
  int32_t frameMode = 3;
  int16_t morphKind = 1;
  int16_t channelSelector = 1;
  int16_t displayScales[2] = {1, 1};
  int32_t morphSubMode = 1;
  float morphSetting = 0.0f;
};
struct DialogSpectralStage {
  int32_t displayLength = 2048;
  int16_t analysisSwitch = 1;
  int16_t graphRelease = 0;
};

// One pass of an offline run: the samples (a stereo sample alone, or the
// two samples of a pair of mono tracks) over frames [start, end).
struct OfflinePass {
  rx::SampleInfo* first = nullptr;
  rx::SampleInfo* second = nullptr;
  int64_t start = 0;
  int64_t end = 0;
  int32_t samplesPerFrame = 1;
  int32_t channel = 0;  // the range analysis: 0 first, 1 second channel
};
// Streams a pass through the engine's stored processing mode: what the
// dialogs install (they own the block stream); without one, a pass runs
// ProcessStoredMode once. True when the pass completed.
class CDSPEngine;
using OfflinePassRunner = std::function<bool(CDSPEngine& engine, const OfflinePass& pass)>;

// What the last offline run applied.
struct OfflineRunRecord {
  int32_t fftLength = 0;
  int32_t morphSubMode = 0;
  int32_t frameMode = 0;
  int32_t morphKind = 0;
  float morphSetting = 0.0f;
};

class CDSPEngine {
 public:
  // Every interface passes channel count 1, mono 0 and FFT length 2048.
  CDSPEngine(int32_t kind, int32_t channelCount, int32_t mono, int32_t fftLength);
  ~CDSPEngine();
  CDSPEngine(const CDSPEngine&) = delete;
  CDSPEngine& operator=(const CDSPEngine&) = delete;

  // ---- life cycle and format (user-interface thread) ----
  // Format 4 mono 16-bit, 5 mono float, 6 stereo 16-bit, 7 stereo float.
  // False for 0 or a format of the current mono-ness; otherwise the effect
  // (when given) is asked for an update with reason 32.
  bool SetSampleFormat(int32_t format, EngineEffectLink* effect);
  // False below 1, above 32 or unchanged; otherwise reason 16.
  bool SetChannelCount(int32_t count, EngineEffectLink* effect);
  bool SetChannelPointers(float** floatPointers, int16_t** wordPointers, int32_t channelCount, bool asFloat,
                          void* data, void** channelSet, float** givenPointers, int32_t offset);
  // Runs a dialog modally: 1 when it was left with OK, else 2 (also without
  // a dialog). A dialog still shown is confirmed and closed first.
  int RunEngineDialog(EngineDialog* dialog, bool addOnPart, int32_t templateId, int32_t request,
                      CAudioEffect* effect, EngineDialog** outSlot);
  static int32_t GetMaxEngineFFTSize() { return 16384; }

  // ---- frame configuration ----
  bool SetEngineMode(int32_t quality);
  int SetupFFTMode(int32_t frameMode, int32_t variant);
  bool StageSettingsChanged() const;

  // ---- buffer families (user-interface thread, processing stopped) ----
  void Reconfigure();
  void AllocBasicSpectralBuffers();
  void AllocSpectralWorkBuffers();
  void AllocBrillianceBuffers();
  void AllocAnalysisBuffers();
  void FreeAnalysisBuffers();
  // Zeroes the analysis buffers that exist (user-interface thread).
  void ClearAnalysisBuffers();
  void FreeStageBuffers();
  void AllocSpectralScratch();
  void FreeSpectralScratch();
  void AllocBandResponseBuffers();
  void FreeBandResponseBuffers();
  void AllocMultibandBuffers();
  void AllocMultibandBuffersReduced();
  void FreeMultibandBuffers(bool keepTaps);
  void AllocDynamicsBuffers();
  void FreeDynamicsBuffers();
  void AllocDeclipperBuffers();
  void FreeBandSplitBuffers();
  void AllocEnhancerBuffers();
  void FreeEnhancerBuffers(bool keepFilters);
  void AllocEnhancerFilterBuffers();
  void FreeEnhancerFilterBuffers();
  // Sets the ring length of a bank (allocated + 4) for the kind's allocations.
  void SetBankRingLength(int32_t bank, int32_t ringLength, int32_t delay);
  // With make: makes the buffer when the slot is empty; otherwise frees it.
  static void AllocOrFreeBuffer(EngineBuffer* slot, int64_t floats, bool make);
  // The served effect applies its parameter changes (flag 4); true.
  bool NotifyEffectChanged();
  // Sizes the delay lines of the time-domain kinds (8, 7, 6, 15) from the
  // served effect's delay and reserve (negative: the effect gives none, the
  // kind's fall-back applies) and the block length, then makes the kind's
  // buffers. Answers the stage length S; 0 for other kinds.
  int32_t ConfigureBuffers(int32_t delay, int32_t reserve);
  // The FFT, brilliance and spectrum variants of a stream restart: the real
  // FFT is prepared for the FFT length (UI thread: it plans) and the reset
  // mark set. Nothing while the stream is locked.
  enum StreamVariant : int32_t { kStreamFFT = 0, kStreamBrilliance = 1, kStreamSpectrum = 2 };
  void ResetStream(StreamVariant variant);
  void SetStreamLocked(bool locked) { streamLocked_ = locked; }
  bool StreamRestarted() const { return streamRestarted_; }
  int32_t EngineDelay() const { return engineDelay_.load(std::memory_order_relaxed); }
  // User-interface thread, also while blocks run: `delay` becomes the
  // engine's delay and that of the kind's delay lines (multiband: lines 1
  // to 8, dynamics: line 1, enhancer: lines 1 to 6, declipper: lines 1
  // and 2).
  void SetLineDelay(int32_t delay);
  // The stage length S the delay lines were sized with; 0 before.
  int32_t StageLength() const;

  // ---- block transfer (audio thread) ----
  void ReadEffectInput(EngineEffectLink* effect, float** destinations, int32_t frames, bool asFloat, bool reset);
  void WriteEffectOutput(const float* source, int32_t frames, bool asFloat, bool planar, int32_t channel);
  // The real-time declipper (kind 15): one block of `frames` frames from the
  // served effect to the block's destinations. Nothing without a served
  // effect or buffers.
  void ProcessDeclipBlock(bool asFloat, bool reset, int32_t frames);
  // User-interface thread: sets up the limiter of the declipper's level
  // adjustment (made with the declipper's buffers).
  void PrepareDeclipLevelAdjust();
  // The dynamics of kind 7: the input through the look-ahead delay line and
  // the processor to the block's destinations.
  void ProcessDynamicsBlock(bool asFloat, bool reset, int32_t frames, bool realTime);
  // User-interface thread: frames by which the processor of kind 7 (or the
  // declipper's level adjustment) delays its output with the settings last
  // published: the look-ahead it holds plus its limiter's.
  int32_t DynamicsProcessorDelay() const;
  // User-interface thread: the served effect's parameters (brought up to
  // date when older than version 8000) set up and handed to the processor,
  // and written back. Also for kind 8, with the band's settings.
  void UpdateDynamicsState();
  // The multiband dynamics (kind 8), user-interface thread: the crossovers
  // for the sample rate, designed anew where their edges or tap counts
  // changed unless the taps are kept, and loaded into the filters.
  void DesignMultibandCrossover(int32_t sampleRate, bool keepTaps, int32_t channelCount);
  void LoadMultibandCrossoverTaps(bool planar, int32_t channelCount);
  // User-interface thread: crossover 0 or 1 filters by FIR (0) or by FFT
  // block convolution (1), which gives the same bands; false when the
  // buffers cannot be made. Crossover 1 uses it only in the four-band layout.
  bool SetCrossoverMethod(int32_t crossover, int32_t method);
  // Audio thread: one block of `frames` frames through the crossovers, the
  // band processors the record names and the sum, with the record's bypass,
  // preview, volume and dialog flag.
  void ProcessMultibandDynamicsBlock(bool asFloat, bool reset, int32_t frames, const BandTransferRecord& record);
  // Output frames [first, end) of one channel from the bands of the layout.
  void SumBands(float* output, const float* band1, const float* band2, const float* band3, const float* band4,
                int32_t first, int32_t end, bool planar, int32_t layout);
  MultibandState* Multiband() { return multiband_; }
  // The look-ahead the kind reads ahead (A).
  int32_t LookAhead() const {
    const int32_t d = EngineDelay();
    return d > 0 ? d : 12000;
  }

  // ---- brilliance of kind 9 ----
  // The settings the stage reads; the effect's engine update writes them on
  // the user-interface thread between blocks.
  BrillianceSettings& BrillianceParams() { return brillianceSettings_; }
  BrillianceProcessor& BrillianceStage() { return brillianceStage_; }
  // Whether a display takes the averaged spectra (TakeDisplay of the stage).
  void SetBrillianceDisplay(bool shown) { brillianceDisplay_ = shown; }
  // The brilliance dialog's spectrum analysis starts from its defaults.
  void SetupBrillianceAnalysis() { InitAnalysisSettings(); }
  // Audio thread, no allocation: one frame of n samples (n + 2 floats) is
  // transformed, enhanced and transformed back in place. previousPhases and
  // outputPhases hold n / 2 floats and persist over the run. Nothing when
  // the stage was not made for n.
  void ProcessBrillianceBlock(float* block, int32_t n, float* previousPhases, float* outputPhases);

  // ---- offline spectral modes (the FFT processor dialog's runs) ----
  // What modes 1 and 2 read, written on the user-interface thread between
  // runs: curve kind, morph kind and sub-mode, the curves, the morph's
  // frame counter and total, the dehiss settings and filter curve.
  struct OfflineSpectralSettings {
    int32_t curveKind = kCurveFilter;
    int32_t morphKind = 1;  // 1 fixed, 2 and 3 morphing
    int32_t subMode = 1;    // 1 to 4
    SpectralMorphCurves curves;
    SpectralMorphCounter counter;
    int64_t position = 0;  // the play position of the block
    OfflineDehissSettings dehiss;
    const float* dehissCurve = nullptr;
  };
  OfflineSpectralSettings& OfflineModes() { return offlineModes_; }
  // The offline run's thread, after MakeOfflineSpectralBuffers(n): one time
  // block of n samples in place, through the spectrum and back. Without
  // the buffers, or with a curve missing, the block is left as it is.
  void ApplyFixedSpectralFilter(float* block, int32_t n);
  void MorphSpectralFilterLinear(float* block, int32_t n) { MorphSpectralFilter(block, n, 1); }
  void MorphSpectralFilterShifted(float* block, int32_t n) { MorphSpectralFilter(block, n, 2); }
  void ShiftSpectralFilter(float* block, int32_t n) { MorphSpectralFilter(block, n, 3); }
  // The magnitude-and-phase sub-mode leaves the spectrum as it is.
  void MorphSpectralFilterPolar(float* block, int32_t n) { MorphSpectralFilter(block, n, 4); }
  void DehissOffline(float* block, int32_t n);

  // ---- spectral designer playback (the spectrum effect) ----
  // Audio thread, no allocation: loads a region's reference spectra from
  // the ring (nothing when the range is the one loaded or the end is 0).
  void LoadDesignerRegion(DesignerRegion* region, SpectralHistoryRing* ring, int64_t start, int64_t end,
                          const SpectralEditParameters& parameters, int32_t n);
  // Audio thread: the block at `position` of channel 1 or 2 from the ring,
  // with the edit found for it (and the regions it keeps) applied, back
  // in the time domain in `block` (n + 2 floats).
  void ApplySpectralDesignerEdits(float* block, int32_t n, SpectralHistoryRing* ring, int64_t position,
                                  const FoundSpectralEdit& edit, DesignerPlayback* playback, int32_t channel);
  // User-interface thread, before a run: the history rings (`slots` frames
  // each) and the regions for the FFT length; the pipeline's input starts
  // with `lead` frames of silence. The block played lags the newest frame
  // by all but one slot of the ring, so that an edit's frames after its end
  // are there when its first block plays. False when memory ran short.
  bool PrepareDesignerPlayback(int32_t slots, int64_t lead);
  // Frames by which the played block lags the input the pipeline reads.
  int64_t DesignerLag() const;
  // Any thread, between runs or while the audio thread plays: the list the
  // next frames read (owned by the caller, who keeps it alive until the
  // next publication has been seen by a block; null: no edits).
  void PublishDesignerEdits(const DesignerEditList* list) { designerEdits_.store(list, std::memory_order_release); }

  // ---- vocoder ----
  // The settings the stage reads, written on the user-interface thread
  // between blocks.
  VocoderSettings& VocoderParams() { return vocoderSettings_; }
  VocoderProcessor& VocoderStage() { return vocoderStage_; }
  // User-interface thread, processing stopped: the stage for the FFT length.
  bool PrepareVocoder() { return vocoderStage_.Prepare(FFTLength()); }
  // Audio thread, no allocation: both frames (n + 2 floats) are
  // transformed, the vocoded spectrum replaces the modulator, which is
  // transformed back. filterCurve: n / 2 gains or null.
  void ProcessVocoderBlock(float* modulator, float* carrier, int32_t n, const float* filterCurve,
                           float* smoothedEnvelope, int32_t channel);

  // ---- spectral restoration of kind 2 ----
  // User-interface thread, processing stopped: makes what the restoration
  // stage needs for the current FFT length (history rings of `slots` frames,
  // curves, the engine's own prints and filter curve). False when memory ran
  // short; the stage then passes what it cannot process.
  bool PrepareRestoration(int32_t slots = 5);
  void ReleaseRestoration();
  RestorationEngineState* Restoration() { return restoration_; }
  // The fallback settings of the bridge; null only when memory ran out.
  EngineSettingsRecords* Settings() { return settings_; }
  // "SpektrMin" and "SpektrMax" of the spectrum display; null before the
  // engine made its records.
  float* SpectrumRange() { return spectrumRange; }
  // Copies the multiband dynamics' crossover and band parameters from the
  // effect (through the bridge) into the engine; 1.
  int LoadMultibandFilterParameters();
  // Interfaces write these after Reconfigure when they prepare their stages.
  void WriteStageDefaults();
  // The settings one block reads; ReadRestorationParams fills it through the
  // bridge, tests and offline runs may set it directly.
  RestorationParams& Params() { return params_; }
  void ReadRestorationParams();
  // User-interface thread: looks up the prints and the filter curve the
  // stage reads and publishes copies of them. Run again after anything that
  // may move those buffers (a resize, a load of stored data).
  void BindRestorationBuffers();
  // User-interface thread: copies buffers 11 and 12 whole and hands them to
  // the stage; run after anything wrote into them. A block reads the
  // newest copy, never the buffers themselves, so a write, a resize or a
  // freed buffer on this thread never reaches a block half done.
  void PublishNoisePrints();
  // Audio thread, never waits nor allocates: the prints this frame reads
  // (null before the first publication). Valid until the next call.
  [[nodiscard]] const BoundNoisePrints* AcquireNoisePrints() { return boundPrints_.Acquire(); }
  void WriteBackOutputLevels();
  CDSPParamBridge* Bridge() { return bridge_; }
  // The rack meter the spectral stages post their output peaks to (null:
  // none); set on the user-interface thread, read by the audio thread.
  void SetMeterTarget(class RackMeterTarget* target) { meterTarget_.store(target); }
  void SetEffectReference(EngineEffectRef ref, CAudioEffect* effect);
  CAudioEffect* EffectReference(EngineEffectRef ref) const {
    return ref >= 0 && ref < kEngineRefCount ? refs_[ref] : nullptr;
  }
  // Buffers 6 x half + which of the analysis set, for the two halves.
  enum RestorationBuffer : int32_t { kRestCopy = 0, kRestSmoothing, kRestGain, kRestGainCopy, kRestResidual, kRestFloor };
  float* AnalysisBuffer(int32_t half, int32_t which);
  // The engine's own buffers that answer when no effect holds buffer `id`:
  // 10 the filter curve (null when shorter than count), 11 and 12 the noise
  // prints and 13 the analysis spectrum, each (once the restoration's
  // preparation made it) first grown to count, its values kept. A print
  // the stages are bound to is never grown here (null when shorter than
  // count): only the preparation resizes what the audio thread reads.
  // Null for other ids, before that preparation or when growing failed;
  // the out count (when asked for) is the buffer's capacity.
  float* GetOwnBuffer(int32_t id, int32_t count, int32_t* outCount);
  // Grows buffer to at least count floats keeping its values; a failed
  // allocation leaves it empty. True when it holds count values after.
  static bool EnsureFloatBuffer(EngineBuffer& buffer, int64_t count);

  // ---- the denoiser's noise analysis (user-interface thread) ----
  DenoiseAnalysisState& DenoiseAnalysis() { return denoiseAnalysis_; }
  DenoiserProcessState& DenoiserProcess() { return denoiserProcess_; }
  DenoiserRunState& DenoiserRun() { return denoiserRun_; }
  DenoiserTimeSettings& DenoiserTime() { return denoiserTime_; }
  // The window and project the denoiser's view serves.
  DenoiserTarget& DenoiserViewTarget() { return denoiserTarget_; }
  // 1 once the restoration stages have their buffers; stagesPending is 1
  // from construction until they were first made.
  int32_t StagesReady() const { return stagesReady_; }
  int32_t StagesPending() const { return stagesPending_; }
  // A print of more frames than kMostAnalysedFrames is estimated from its
  // first kLongPrintAnalysedFrames.
  static constexpr int64_t kMostAnalysedFrames = 100000;
  static constexpr int64_t kLongPrintAnalysedFrames = 20000;
  static int64_t AnalysedPrintFrames(int64_t frames) {
    return frames > kMostAnalysedFrames ? kLongPrintAnalysedFrames : frames;
  }
  // reanalyse := 1 with forceReanalysis, else 0 exactly when the denoiser
  // view's precision, FFT size and the list choice are those of the last
  // analysis.
  void CheckNoiseReanalysis();
  // The analysis entry. The range is [from, to) of the sample project (the
  // whole sample when it is not inside it; kind 1 at most 7938000 frames),
  // with the denoiser view in Mode 1 at most seconds x rate x 2 frames
  // (0: no limit); LastAnalysedRange tells it afterwards. Kinds 0 (noise
  // print) and 3 (the whole sample) analyse the noise spectra 11, 12 and
  // their mean; kinds 1 and 2 (the automatic cleaning) run the installed
  // noise-profile analysis over that range by the sample's layout, a pass
  // only after the one before answered 1. False without both projects or
  // samples, when an estimate failed or a pass did not answer 1.
  bool AnalyseSampleForDenoiser(ProjektInfo* range, ProjektInfo* sample, double seconds, int32_t kind, int64_t from,
                                int64_t to);
  const AnalysisRange& LastAnalysedRange() const { return lastAnalysedRange_; }
  // The fixed settings an offline analysis engine runs with (written by
  // CEngineAnalysis, read by the noise-profile analysis).
  OfflineAnalysisSettings& OfflineAnalysis() { return offlineAnalysis_; }
  // The per-channel analysis into 11 and 12 by the layout of the sample
  // project (a mono print gives both the same spectrum, the mean); the
  // second channel only when the first succeeded. False when an estimate
  // failed or there was nothing to analyse.
  bool AnalyseNoiseChannels(ProjektInfo* range, ProjektInfo* sample);
  // One channel's estimate into target (N/2 values) unless the inputs are
  // those of the last analysis (reanalyse 0, stages made, no forced
  // analysis); false when the estimate failed.
  bool AnalyseNoiseChannel(const float* samples, int64_t count, int32_t stride, bool second, float* target);
  // meanSpectrum := (11 + 12) / 2 over N/2 bins; CopyMeanToChannels the
  // other way round; ClearAnalysisBuffer zeroes N/2 floats of buffer.
  void MeanNoiseSpectrum();
  void CopyMeanToChannels();
  void ClearAnalysisBuffer(float* buffer);
  // Zeroes the denoiser graph's history.
  void ClearDenoiserHistory();
  // Asks the denoiser's display to repaint through the hook the program
  // installs; false without a hook or a display.
  bool RepaintDenoiserGraph();
  static void SetDenoiserGraphRepaint(bool (*repaint)());

  // Audio thread: the pipeline. `mode` 3 runs the compound restoration;
  // answers 1 when done, 0 when the stage is not set up.
  int ProcessBlock(void* source1, void* source2, int32_t mode, int32_t inputSwitch, int32_t singleSwitch,
                   int32_t samplesPerFrame, int32_t start, DelayLineBankSet* inputLines);
  bool ProcessStoredMode(int32_t samplesPerFrame);
  BlockPipelineState* Pipeline() { return pipeline_; }
  void SetDestinations(int16_t* words, float* floats);
  // Audio thread, no allocation: clears the rings, accumulators and
  // histories and puts the frame positions back to the start of a run.
  // coverFirstOutput: the first short-time frames start early enough that
  // the first output sample lies under all its frames (the restoration runs).
  void RestartStage(bool coverFirstOutput = false);
  // Starts a run (RestartStage, then the first D output samples are made
  // and discarded).
  // Answers the frames made.
  int32_t PrimeRun(int32_t samplesPerFrame, int32_t start = 1, int32_t mode = 3, bool coverFirstOutput = false);
  // One steady-state block of blockLength samples per channel into the
  // destinations; answers the frames made.
  int32_t RunBlock(int32_t blockLength, int32_t samplesPerFrame, int32_t mode = 3);

  // The stages (processing thread, no allocation).
  void ProcessRestorationChannel(float* spectrum, float* copy, int32_t n, int32_t half, float* magnitude, float* spare,
                                 float* gainCopy, float* gain, const float* noisePrint, float* smoothingState, float g1,
                                 float g2, int32_t transformMode, SpectralHistoryRing* history, int32_t channelCode);
  void ProcessRestorationSpectrum(float* spectrum, float* copy, int32_t n, int32_t half, float* magnitude, float* spare,
                                  float* gainCopy, float* gain, const float* noisePrint, float* smoothingState,
                                  float g1, float g2, int32_t transformMode, SpectralHistoryRing* history,
                                  int32_t channelCode);
  void ApplyHarmonicFloor(float* gain, float* floor, float* work, int32_t n, float startHz, float amount,
                          int32_t sampleRate);
  void RemoveIsolatedBins(float* gain, float* gainCopy, const float* residual);
  void SmoothGainAcrossFrequency(float* gain, float* gainCopy, const float* residual);
  void SmoothGainOverTime(float* gain, float* gainCopy, float* state, float* magnitude, float* spare);
  void SmoothCurveForDisplay(const float* curve, float* out, float* spare);
  void StoreHistoryFrame(float* spectrum, int32_t n, int64_t position, SpectralHistoryRing* ring,
                         const float* magnitude, const float* gain, float* spare, int32_t mode);
  void ReadHistorySlot(int64_t base, int64_t offset, float* gainOut, float* magnitudeOut, float* spectrumOut,
                       SpectralHistoryRing* ring, float* spare, int32_t mode);
  void RefineGainFromHistory(SpectralHistoryRing* ring, const SpectralSmoothingSettings* settings, float* gainOut,
                             int32_t n);
  void UpdateAdaptiveThreshold(float* first, float* second, SpectralHistoryRing* history, AdaptiveNoiseState* state,
                               float* magnitude, int32_t n, const float* noisePrint, int32_t mode, bool skip);
  // Forward and inverse real FFT of n in place: the prepared CRealFFT, else
  // the self-contained transforms.
  void TransformForward(float* data, int32_t n);
  void TransformInverse(float* data, int32_t n);

  // Not on the audio thread: the noise print of one channel, the mean
  // magnitude per bin of the engine's own analysis frames over `frames`
  // samples (float, full scale 1.0, every `stride`-th value) into n / 2
  // values of target. False when the frame set-up is missing or the range
  // is shorter than one frame.
  bool EstimateNoisePrint(const float* samples, int64_t frames, int32_t stride, float* target);
  // Any thread, reads only: the frames one analysis frame of
  // EstimateNoisePrint spans (0 without the frame set-up).
  int64_t NoisePrintSpan() const;
  // User-interface thread: applies the FFT filter's output level (parameter
  // 7) and strength (parameter 1) to its curve (buffer 10): the curve
  // becomes base ^ Y * g from the base the engine keeps, and the result is
  // published whole to the stage. A curve someone else put into the buffer
  // becomes the new base, read back through the recorded parameters 9 and 30.
  void ScaleNoiseProfile(bool refreshDisplay);
  // User-interface thread: hands the curve now in buffer 10 to the stage
  // (after a preset, a drawn edit or a loaded file changed it).
  void PublishFilterCurve();
  // ---- the FFT filter's curve sets (user-interface thread) ----
  // The FFT-filter view's defaults at the first call (later calls keep the
  // view settings), and every time the spectrum range and the graph's
  // colours and tick counts.
  void SetFilterViewDefaults();
  bool FilterViewDefaultsPending() const { return defaultsPending; }
  // The static set is the served effect's analysis (buffer 13) and filter
  // curve (buffer 10); the start and end sets, the static output and the
  // engine's own filter curve are the engine's, made on first use for the
  // FFT-filter view's Resolution. The operations share their code with the
  // offline dialogs (offline_curve_ops.h) and do nothing when an array is
  // missing or memory ran short.
  // filter := analysis for the current Mode's set (allSets: also the start
  // or end set), outputs recombined, then limited (without allSets).
  void CopyAnalysisToFilter(float* filter, const float* analysis, bool allSets);
  // target and source smoothed in place; ratio := target / source,
  // normalised at the low end (the mean of bins 1 .. N/256 - 1 becomes 1);
  // the smoothed ratio into the engine's own filter curve; the outputs
  // recombined by Edit_Mode.
  void ComputeSpectrumRatio(float* target, float* source, float* ratio, bool allSets);
  // Scales an output curve down, never up, to the level of the analysis (or
  // of the end set's analysis with allSets, when larger), and rederives the
  // filter from it.
  void LimitFilterGain(const float* analysis, float* filter, bool allSets);
  // The engine's own filter curve (N / 2 values) and the other curves of
  // its sets; null before they could be made.
  float* OwnFilterCurve();
  struct FilterCurveStore* FilterCurveArrays();

  // ---- the spectral simulation (user-interface thread; may ask the user) ----
  // A temporary wave project with the frames of the arrangement's material
  // to analyse: from the start cursor, GetAnalysisLength frames, in the
  // object that holds `effect` (checkObject) or the object under the start
  // cursor on the current track. The arrangement's range is set to the
  // stretch analysed. Null (the user told) without project, effect or
  // object, or when the user declined.
  static rx::ProjektInfo* PrepareAnalysisSource(rx::ProjektInfo* project, CAudioEffect* effect, bool checkObject);
  // The spectrum of that stretch into the effect's buffer 29: 1 learned; 0
  // without effect or arrangement; -1 when the stretch could not be made,
  // the user broke off or the spectrum could not be computed (buffer 29 is
  // then unchanged). The arrangement's range is given back.
  int LearnSpectrum(CAudioEffect* effect, bool checkObject);
  // The filter (filterCount values) that turns the learned spectrum into
  // the reference (n the FFT size); false, with a flat filter, when a
  // spectrum is missing or a gain would lie outside 1e-6 .. 10000.
  bool BuildSimulationFilter(const float* learned, const float* reference, float* filter, int32_t filterCount,
                             int32_t n);
  // User-interface thread: the records the dialogs paint this engine's
  // spectrum graphs from (made on first use, reading the display range
  // through the bridge).
  SpectrumGraph& Graph();
  // User-interface thread: the low 16 bits of each edge become the graph's
  // working rectangle.
  void SetGraphRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
  // Kind 8: copies the multiband effect's settings of band 1..4 (any other
  // value: all four) into the band processors, lets each set its state up
  // and writes the values back, so effect and engine agree. Nothing
  // without a bridge, a served effect, or while a preset is loading. The
  // settings reach the audio thread through the processor's hand-over.
  // keepEffectValues: nothing is written back (the values of a preset just
  // applied stay exactly as the preset holds them). User-interface thread.
  void SyncBandDynamics(int32_t band, bool keepEffectValues = false);
  void SetPlaybackRunningHook(bool (*running)());

  // ---- the dialogs' offline analysis and runs (user-interface thread) ----
  // Copies the dialog-facing stage settings into their backup.
  void SaveStageSettings();
  void CopyDialogSettings(const DialogFFTSettings& settings, const DialogSpectralStage& stage);
  // Renews the curve of the morph kind over display length / 2 bins: kind
  // 1 the analysis spectrum becomes the working curve and the filter curve
  // 1.0; kinds 2 and 3 their curve becomes the working copy and the gain
  // 1.0. Nothing for a missing buffer or another kind.
  void ResetCurve();
  float* MorphCurve(int32_t morphKind, int32_t which);  // which: 0 curve, 1 working, 2 gain
  // Runs kind 1, 2 or 3 as the stored processing mode over the project's
  // marked range (the output stage's switch at 1) or over [first, last]
  // (else, with the noise-print selector 0 and both mode words 2). Passes
  // run only while the analysis switch allows: a stereo sample once, two
  // mono tracks (of one project, or one of each) once together, one mono
  // track once. True when every pass completed.
  bool RunOfflineRange(rx::ProjektInfo* project, rx::ProjektInfo* second, int64_t first, int64_t last, int32_t kind);
  // The stored processing mode over the part of the marked range (the
  // selected object of an arrangement) that the morph kind analyses, at
  // most `limitSeconds` long (0: all), channel by channel as the selector
  // says; a pass runs only while the ones before it answered true.
  bool AnalyseProjectRange(rx::ProjektInfo* project, rx::ProjektInfo* second, float limitSeconds);
  void SetOfflinePassRunner(OfflinePassRunner runner) { offlinePass_ = std::move(runner); }
  const OfflineRunRecord& LastOfflineRun() const { return lastRun_; }
  int32_t StoredProcessingMode() const { return control_ != nullptr ? control_->words[0] : 0; }
  FFTStageSettings* StageSettings() { return fftSettings_; }

  // ---- state ----
  int32_t Kind() const { return kind_; }
  uint32_t Groups() const { return groups_; }
  bool HasGroup(EngineGroup g) const { return (groups_ & g) != 0; }
  int32_t ChannelCount() const { return channelCount_; }
  int32_t Mono() const { return mono_; }
  int32_t Planar() const { return planar_; }
  void SetPlanar(int32_t planar) { planar_ = planar != 0 ? 1 : 0; }
  int32_t FFTLength() const { return fftSettings_ != nullptr ? fftSettings_->fftLength : blockLength_; }
  void SetFFTLength(int32_t n);
  int32_t FrameMode() const { return fftSettings_ != nullptr ? fftSettings_->frameMode : 0; }
  void SetServedEffect(EngineEffectLink* effect) { served_ = effect; }
  int32_t ServedBlockSamples() const;  // B

  int32_t& ControlWord(int i) { return control_->words[i]; }
  FFTStage* Stage() { return fftStage_; }
  SpectralWorkSet* Spectral() { return spectral_; }
  OutputStage* Output() { return output_; }
  AnalysisBufferSet* Analysis() { return analysis_; }
  BrillianceBuffers* Brilliance() { return brilliance_; }
  BandSplitState* BandSplit() { return bandSplit_; }
  EnhancerState* Enhancer() { return enhancer_; }
  // ---- the enhancer's parameters (user-interface thread) ----
  // The effect's parameters into the enhancer state; nothing without a
  // bridge or the state.
  void LoadEnhancerState();
  // A record's values into the effect's parameters, each held to its range
  // by the bridge; null: the engine's own state.
  void ApplyEnhancerState(const EnhancerValues* record);
  // The values of the preset file loaded last (zero until then): what the
  // dialog's modified flag compares with. It lives as long as the engine.
  EnhancerValues& EnhancerPreset() { return enhancerPreset_; }
  // The three setup memories (zero until captured) and the flags the
  // engine shares with its enhancer dialog.
  EnhancerSetup* EnhancerSetups() { return enhancerSetups_; }
  EngineControlFlags& ControlFlags() { return controlFlags_; }
  DelayLineBankSet* Banks() { return banks_; }
  const EngineBuffer& Ring(int32_t bank, int32_t channel) const { return rings_[bank][channel]; }
  CRealFFT* RealFFT() { return realFFT_; }
  EngineDialog* DialogSlot(EngineDialogSlot slot) const { return dialogs_[slot]; }
  // User-interface thread: the slot's dialog, made by the user interface's
  // factory on first need and kept; null when it gives none.
  EngineDialog* EnsureDialog(EngineDialogSlot slot);
  // Deletes the slot's dialog and clears the slot.
  void ReleaseDialog(EngineDialogSlot slot);
  DeclipEngineState* Declip() { return declip_; }
  // The processors of kinds 7 (band 0), 8 (bands 0 to 3) and 15 (band 0,
  // the level adjustment); null for other kinds and bands.
  AdvancedDynamicsProcessor* DynamicsProcessor(int32_t band) {
    return band >= 0 && band < 4 ? dynamics_[band] : nullptr;
  }
  const DynamicsDelayRings& DynamicsRings(int32_t band) const { return dynRings_[band & 3]; }
  // The level of the last block (dB) when no meter is fed.
  float DynamicsOutputLevel() const { return dynamicsOutputDb_; }

 private:
  void InitControlWords();
  void InitStageSettings(int32_t blockLength);
  void InitAnalysisSettings();
  void InitOutputStageSettings();
  void EnsureRing(int32_t bank, int32_t channel);
  void FreeRing(int32_t bank, int32_t channel);
  void FreeAllRings();
  void DeleteBandFilters();
  void ReadStageInput(int32_t samplesPerFrame);
  void AnalyseFoldedFrame(bool unity, int32_t half);
  void SynthesiseFoldedFrame(bool unity, int32_t half);
  void AnalyseShortTimeFrame(int32_t half);
  void SynthesiseShortTimeFrame(int32_t half);
  void WriteStageOutput(int32_t samplesPerFrame);
  void RunSpectralStage(int32_t mode, int32_t samplesPerFrame, bool single);
  void RunBrillianceStage(bool stereo);
  void RunDesignerStage(bool stereo);
  bool PipelineReady() const;
  bool RunLookAhead(float* spectrum, float* magnitude, float* gain, SpectralHistoryRing* ring, int32_t n);
  // The denoiser's material settings (hum ratio and tracking, speech,
  // camcorder noise) on the working print P; no allocation.
  void ApplyPrintEmphasis(const float* print, float* P, float* isPeak, int32_t half, int32_t rate, bool peaksMarked);
  // What the work mode and audio type make of the print's peaks.
  struct PrintShaping {
    bool peaks;
    int32_t firstTested;
    float factor;
    int32_t lowBins;
  };
  // The print N shaped for subtraction into P (half values).
  void ShapeNoisePrint(const float* N, float* P, int32_t half, int32_t rate, const PrintShaping& shaping);
  // The shaped print of N for one half of the stage: the one kept from the
  // last frame while print and settings are the same, else shaped anew.
  const float* ShapedNoisePrint(const float* N, int32_t halfIndex, int32_t half, int32_t rate,
                                const PrintShaping& shaping);
  bool DehissAndFilter(float* x, int32_t n, int32_t half, float* magnitude, float* gain, float* gainCopy,
                       float* residual, float* floorBuf, SpectralHistoryRing* history);
  int32_t IslandOffset(int32_t n) const;
  // The display and meter feeds of the spectral stages (audio thread).
  void FeedDenoiserDisplay(const float* spectrum, const float* magnitudeIn, int32_t half);
  void FeedSpectrumDisplays(const float* spectrum, int32_t n, int32_t half, float* scratch);
  void MakeSettingsRecords();
  void FreeSettingsRecords();
  int32_t BytesFactor() const { return planar_ != 0 ? 1 : 2; }  // m

  int32_t kind_ = 0;
  uint32_t groups_ = 0;
  int32_t channelCount_ = 1;
  int32_t mono_ = 0;
  int32_t planar_ = 0;
  int32_t blockLength_ = 0;
  EngineEffectLink* served_ = nullptr;
  OfflinePassRunner offlinePass_;
  OfflineRunRecord lastRun_;
  bool RunOfflinePass(const OfflinePass& pass);

  EngineControlWords* control_ = nullptr;
  float* spectrumRange = nullptr;  // "SpektrMin", "SpektrMax"
  FFTStageSettings* fftSettings_ = nullptr;
  FFTStageSettings* fftSettingsBackup_ = nullptr;
  FFTStage* fftStage_ = nullptr;
  SpectralWorkSet* spectral_ = nullptr;
  OutputStage* output_ = nullptr;
  AnalysisBufferSet* analysis_ = nullptr;
  // Buffer id through the bridge (the engine's own without one) when it
  // holds at least N/2 values, else null.
  float* GetOwnOrBoundBuffer(int32_t id, int32_t count);
  DenoiseAnalysisState denoiseAnalysis_;
  DenoiserProcessState denoiserProcess_;
  DenoiserRunState denoiserRun_;
  DenoiserTimeSettings denoiserTime_;
  DenoiserTarget denoiserTarget_;
  AnalysisRange lastAnalysedRange_;
  OfflineAnalysisSettings offlineAnalysis_;
  int32_t stagesReady_ = 0;
  int32_t stagesPending_ = 1;
  BrillianceBuffers* brilliance_ = nullptr;
  BandSplitState* bandSplit_ = nullptr;
  EnhancerState* enhancer_ = nullptr;
  EnhancerValues enhancerPreset_{};
  EnhancerSetup enhancerSetups_[3]{};
  EngineControlFlags controlFlags_{};
  DelayLineBankSet* banks_ = nullptr;
  EngineBuffer rings_[9][kEngineMaxChannels] = {};
  CRealFFT* realFFT_ = nullptr;
  class CFIRFilter* bandFilters_[3][kEngineMaxChannels] = {};  // crossovers 1, 2 and 3
  void* opaque_[kEngineGroupCount] = {};  // records whose fields later stages fill
  void AllocDynamicsRings(int32_t bands);
  void FreeDynamicsRings();

  VocoderProcessor vocoderStage_;
  VocoderSettings vocoderSettings_;
  OfflineSpectralSettings offlineModes_;
  void MorphSpectralFilter(float* block, int32_t n, int32_t subMode);
  std::atomic<const DesignerEditList*> designerEdits_{nullptr};  // kind 13
  DesignerPlayback designer_[2];
  int64_t designerLead_ = 0;
  BrillianceProcessor brillianceStage_;  // kind 9
  BrillianceSettings brillianceSettings_;
  bool brillianceDisplay_ = false;
  DeclipEngineState* declip_ = nullptr;  // kind 15
  MultibandState* multiband_ = nullptr;  // kind 8
  AdvancedDynamicsProcessor* dynamics_[4] = {};
  DynamicsDelayRings dynRings_[4];
  EngineBuffer dynRingStore_[4][kEngineMaxChannels] = {};
  EngineBuffer dynLimiterStore_[4][kEngineMaxChannels] = {};
  float dynamicsOutputDb_ = -140.0f;
  EngineDialog* dialogs_[4] = {};
  SpectrumGraph* graph_ = nullptr;
  struct FilterCurveStore* filterCurves_ = nullptr;  // the FFT filter's start/end sets and own curve
  bool defaultsPending = true;
  RestorationEngineState* restoration_ = nullptr;
  NoiseCurveSlots noiseCurve_;  // the filter curve the stage hears
  PublishedSlots<BoundNoisePrints> boundPrints_;  // the prints the stage reads
  std::atomic<class RackMeterTarget*> meterTarget_{nullptr};
  int32_t displayBlocks_ = 0;  // blocks since the displays were last fed
  EngineSettingsRecords* settings_ = nullptr;
  BlockPipelineState* pipeline_ = nullptr;
  RestorationParams params_;
  CDSPParamBridge* bridge_ = nullptr;
  CAudioEffect* refs_[kEngineRefCount] = {};
  bool (*playbackRunning_)() = nullptr;
  int32_t dialogOwner_ = 0;
  std::atomic<int32_t> engineDelay_{0};
  bool streamLocked_ = false;
  bool streamRestarted_ = false;
};
