#pragma once
// The tempo/pitch effect: stretches its input by the tempo factor and shifts
// it by the pitch factor (semitones) through the tempo/pitch engine behind
// its fill context. Parameters change on the user-interface thread; the
// block operation runs on the playback thread or an offline worker.
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "effects/framework/audio_effect.h"

struct TAFXFillContext;
namespace rx::tempo {
struct TempoPitchJob;
struct TempoPitchEngine;
class EngineHandOver;
}

// Every object's chain starts globally as play starts, and an engine made
// then holds 1 to 11 MB until its object plays: only so many are made ahead
// (or kept from a run that stopped, for the next pass of a loop)
// program-wide; the others are made as their objects start playing.
inline constexpr int32_t kMaxSpareTempoEngines = 16;

// Parameters of the effect that the object settings and the engine read.
inline constexpr int32_t kSmoothingTimeParameter = 19;     // "automation smoothing time"
inline constexpr int32_t kHarmonizerOffsetParameter = 1012;  // "harmonizer time offset"

class CTempoPitchEff : public CAudioEffect {
 public:
  explicit CTempoPitchEff(const TAFXStreamInfo* stream = nullptr);
  ~CTempoPitchEff() override;
  const char* GetEffectName() override { return "Tempo-Pitch effect"; }
  int GetObjectSize() override { return static_cast<int>(sizeof(*this)); }
  bool HasAudibleSetting(int option) override;
  void SetParameterValueById(int32_t id, float value, bool notify = true, bool clamp = true, int memberId = 0,
                             int occurrence = 0) override;
  // Both make the engine for the first block before play (see the source);
  // the global stop frees one its fill context did not take.
  int OnGlobalPlayStart() override;
  int OnGlobalPlayStop() override;
  int OnLocalPlayStart() override;
  // Keeps the engine of the run that stops for the next local start.
  int OnLocalPlayStop() override;
  int AllocateEngine() override { return afx::kCreated; }
  int FreeEngine() override;
  int CreateEngineInterface() override { return 0; }
  int GetLatency(void* query) override;
  // A rate or sample format set in play (properties 1, 4 and 11) gets its
  // engine made off the audio thread too.
  int SetProperty(int key, int32_t value) override;
  int DoProcess(uint8_t* buffer, int32_t bytes, void* tempoRecord, EffectWorkBufferSet* buffers) override;
  // The block thread, inside DoProcess: whether the block's end lets go of
  // every input byte the block read from the effect's FIFO (a tempo other
  // than 1, or automation). The engine then lets each piece go as soon as
  // its ring has copied it, instead of holding all the block read.
  [[nodiscard]] bool BlockLetsGoOfReadInput() const { return blockLetsGoOfInput_; }
  int OpenDialog(EffectDialogContext*) override { return 4; }
  int OnParametersChanged(int32_t id) override;
  // The framework's pending-change step and its hook before each fill end in
  // the effect's own two operations below.
  int CommitParameterChanges(uint32_t bits, uint32_t flags) override { return ApplyPendingChanges(bits, flags); }
  void BeforeFill() override { OnBeforeFill(); }
  // Option bit 1: the object source refreshes its fill (its automation lanes
  // changed). Returns 0.
  int ApplyPendingChanges(uint32_t ignored, uint32_t option);
  // Before each fill while the effect is on: the object source keeps the
  // pitch lane (4) while automation is on and the lanes of the harmonizer
  // voices (14..16) that play.
  void OnBeforeFill();
  // Stored settings without a pitch-detector version are of the first one.
  int BeforeReadRiff() override;
  // The engine code of the "algorithm" parameter, stored in the context's
  // job; -2 (nothing stored) for a value without a code.
  virtual int32_t GetAlgorithmCode(TAFXFillContext* job);

  // Whether a setting of high and low factors calls for the smoothed
  // high-quality stretch instead of slicing.
  static bool RatioCheck(float tempo, float pitch, bool automation);
  // The engine made at the global start that no fill context took yet, or
  // the one kept from a run that stopped locally (null when none).
  const rx::tempo::TempoPitchEngine* SpareEngine() const;
  // What this effect's engine delays its output by, in frames: the lead
  // its ring reads ahead when the stream is played in place, else 0.
  int32_t CurrentLatency() const { return latency_.load(std::memory_order_relaxed); }

 private:
  // The engine job of the current settings for `code` (factors neutral
  // while bypassed). False when a property cannot be read.
  bool MakeBlockJob(int32_t code, rx::tempo::TempoPitchJob* job);
  // The code the first block runs: the ratio check's choice when the effect
  // has a source.
  int32_t FirstBlockCode(int32_t code, bool withSource);
  int32_t StreamBlockFrames(bool kind16) const;
  // The lead of the engine this effect runs or will run, when its input
  // is a stream played in place (0 otherwise).
  int32_t InPlaceLatency();
  void RaiseLatency(int32_t frames);
  // Room in the input FIFO for the engine's ring fill.
  void ReserveInput(bool kind16, const rx::tempo::TempoPitchEngine* engine);

  // Frees the engine made at the global start that no fill context took,
  // or the one kept from a stopped run.
  void FreeSpare();

  // Not on the audio thread: makes the pitch lane's ring for an engine
  // made while automation was off, when it is on now (the block hands it
  // over, HandOverLaneRoom).
  void PrepareLaneRoom();
  // The block thread: gives the engine the ring made for it, when it
  // follows the lane without one. Allocates nothing.
  void HandOverLaneRoom(rx::tempo::TempoPitchEngine* engine);

  // Not on the audio thread: while the effect plays in real time, makes
  // the engine a tempo or pitch beyond the running engine's range, another
  // algorithm, sample kind or rate, or the pitch lane switched on needs,
  // for the next block to take over (and frees one no block took, or the
  // one a block replaced).
  void PrepareRangeEngine();

  // The engine made at the global start, until the fill context takes it;
  // the engine of a run that stopped locally, until the next run takes it.
  std::unique_ptr<TAFXFillContext> spare_;

  bool ratioCheck_ = false;
  int32_t blockCount_ = 0;
  bool blockLetsGoOfInput_ = false;  // within DoProcess only
  // The job values of the last block, kept while the owning chain restarts.
  float heldTempo_ = 1.0f;
  float heldPitch_ = 0.0f;
  float heldFormant_ = 0.0f;
  uint32_t heldSwitches_ = 0;
  std::atomic<int32_t> latency_{0};
  // The lane's ring on its way to an engine: kLaneRoomReady once made (the
  // block thread may take it), kLaneRoomTaken after the hand-over (it then
  // holds the engine's empty storage; the settings thread may refill it).
  enum : int { kLaneRoomNone = 0, kLaneRoomReady = 1, kLaneRoomTaken = 2 };
  std::vector<float> laneRoom_;
  std::atomic<int> laneRoomState_{kLaneRoomNone};
  // Engines made for a change of range in play on their way to the block
  // thread, and the ones they replaced on their way back.
  std::unique_ptr<rx::tempo::EngineHandOver> rangeHandOver_;
};

class CTempoPitchInvalid : public CTempoPitchEff {
 public:
  CTempoPitchInvalid() : CTempoPitchEff(nullptr) {}
};
class CTempoPitchStandard : public CTempoPitchEff {
 public:
  CTempoPitchStandard() : CTempoPitchEff(nullptr) {}
};
class CTempoPitchBeatMarker : public CTempoPitchEff {
 public:
  CTempoPitchBeatMarker() : CTempoPitchEff(nullptr) {}
};

// Parameter ids of the tempo/pitch effect.
enum : int32_t {
  kTempoFactorParameter = 0,
  kPitchFactorParameter = 1,
  kTempoPitchModeParameter = 3,  // "algorithm"
  kAutoPatchedParameter = 6,
  kFormantParameter = 8,
  kFormantCorrectionParameter = 9,
  kLongTransitionParameter = 14,
  kQualityParameter = 15,
  kSmoothParameter = 16,
  kAutomationParameter = 17,
  kSliceResamplingParameter = 18,
  kHqGrainParameter = 22,
  kHarmonizerVoicesParameter = 1010,
  kPdaVersionParameter = 1011,
  kAutomaticAlgorithmParameter = 1013,
};

// The program's DSP settings word ("FlagsDsp"); bit 0x800 lets the ratio
// check switch slicing codes to the high-quality stretch.
uint32_t GetDspSettingsFlags();
void SetDspSettingsFlags(uint32_t flags);
