#pragma once
// The level-dependent gain stage of the advanced dynamics (one per band of
// the multiband dynamics): the user's curve and timing, the coefficients
// derived from them, a 256-entry gain table and the running state.
//
// Levels are on the 16-bit scale (full scale 32767). Table entry i belongs to
// the input level -0.4 x i dB (entry 0 is 0 dB, entry 255 is -102 dB).
//
// Threads: the set-up runs on the user-interface thread on records of its
// own (a dialog's copy, or the settings an engine is about to take); the
// processing (dynamics_block_kernel.h) owns the running part.
#include <cstdint>

// comp_mode bits.
inline constexpr uint32_t kDynConfigureCurve = 1u << 0;  // configure from typ
inline constexpr uint32_t kDynConfigured = 1u << 1;
inline constexpr uint32_t kDynLookAheadLimiter = 1u << 2;
inline constexpr uint32_t kDynAutoMakeUp = 1u << 3;
inline constexpr uint32_t kDynClipBlock = 1u << 4;
inline constexpr uint32_t kDynNoCeiling = 1u << 5;

inline constexpr int kDynTableSize = 256;
inline constexpr int kDynMaxChannels = 32;

// What the user sets and what the set-up derives from it.
struct AdvancedDynamicsSettings {
  float attack = 10.0f;    // ms
  float release = 100.0f;  // ms
  float center = 0.0f;     // dB, the compression threshold
  float expan_thres = 0.0f;
  float ratio = 1.0f;
  float expan_ratio = 1.0f;
  float threshold = -100.0f;  // gate, dB; -100 or below: off
  float limit_thres = 0.0f;   // dB, the output ceiling
  float ceilingLevel = 32767.0f;
  float gainTable[kDynTableSize] = {};
  float gainTableCopy[kDynTableSize] = {};  // before the soft knee
  float curvePoints[10] = {};
  float soft = 1.0f;
  int32_t typ = 4;
  uint32_t comp_mode = 0;
  int16_t time_mode = 1;
  float attackValue = 0.0f;   // one-pole coefficient, or samples (detectors 3, 6)
  float releaseValue = 0.0f;
  float recoveryFactor = 0.0f;
  float recoveryCoefficient = 0.0f;
  float thresholdLevel = 1.0f;  // 10^(center / 20)
  // The configured curve (StaticGainAt).
  float gateLevel = 0.0f;
  float lowGainA = 1.0f;
  float kneeB = 1.0f;
  float kneeC = 1.0f;
  float slopeK = 0.0f;
  float offsetK = 1.0f;
  float type5Factor = 1.0f;
  int32_t holdLength = 0;
  float volband = 1.0f;
  float comp_gain = 0.0f;  // dB
  float gainAttack = 0.0f;
  float gainRelease = 0.0f;
  int32_t decimation = 1;
  float hysteresis = 5.0f;  // dB, detector 7
  int32_t sampleRate = 44100;
  int32_t channels = 0;  // of the set-up; 0 interleaved stereo
  // The side-chain high-pass of detector 7.
  float hpB0 = 0.0f, hpB1 = 0.0f, hpB2 = 0.0f, hpA1 = 0.0f, hpA2 = 0.0f;
};

// What the processor carries from sample to sample.
struct AdvancedDynamicsRun {
  float peak = 0.0f;
  float lastPeak = 0.0f;
  float peakBefore = 0.0f;
  float level = 0.0f;  // the last peak / 32767; also the level StaticGainAt reads
  float heldPeak[kDynMaxChannels] = {};
  float gain = 1.0f;
  float gainStep = 0.0f;
  int32_t holdCounter = 0;
  int32_t decimationCounter = 0;
  float decimatedGain = 1.0f;
  float detectorLevel = 0.0f;
  float limiterStep[kDynMaxChannels] = {};
  float limiterGain[kDynMaxChannels] = {};
  float limiterTarget[kDynMaxChannels] = {};
  int32_t limiterRead[kDynMaxChannels] = {};
  int32_t limiterWrite[kDynMaxChannels] = {};
  int32_t sincePeak[kDynMaxChannels] = {};
  int32_t recovery[kDynMaxChannels] = {};
  uint8_t clipped[kDynMaxChannels] = {};
  float smoothedGain = 1.0f;
  float previousTarget = 0.0f;
  bool gateOpen = false;
  float hpW1 = 0.0f, hpW2 = 0.0f;
  // Delay lines: where the next sample goes, and whether they were cleared
  // since the reset.
  int32_t delayWrite = 0;
  bool primed = false;
  float meanGainChangeDb = 0.0f;
  float outputLevel = 0.0f;
};

struct DynamicsProcessorState {
  AdvancedDynamicsSettings s;
  AdvancedDynamicsRun run;
};

// Peaks 0, previous peak -1, gains 1, held peaks at the ceiling, limiter
// positions together.
void ResetAdvancedDynamicsRunState(DynamicsProcessorState* state);
// Coefficients, gain table and curve points from the settings; channels 0
// means interleaved stereo. A sample rate of 0 takes that of the playback
// project (GetPlaybackSampleRate). Attack and release below 0.01 ms and
// ratios below 0.01 are raised to those values first: the coefficients
// divide by them.
void SetupAdvancedDynamicsState(DynamicsProcessorState* state, int32_t channels, int32_t sampleRate = 0);
void ConfigureAdvancedDynamicsCurve(DynamicsProcessorState* state, float fullScale);
// Matches the two-threshold table to the configured curve at T dB. A fit
// at 0 dB has no knee to search: nothing changes.
void FitAdvancedDynamicsCurve(DynamicsProcessorState* state, float thresholdDb, int32_t kind);
void BuildAdvancedGainTable(AdvancedDynamicsSettings* settings);
// The configured curve's gain at the level x (the run's level field).
float StaticGainAt(const AdvancedDynamicsSettings& settings, float x);
float InputLevelAtCeiling(const AdvancedDynamicsSettings& settings);
// 20 log10(level) + offset above 0, else the smallest normal float.
float LevelToDb(float level, float offset);
void SetupSideChainHighPass(AdvancedDynamicsSettings* settings, float frequency, int32_t channels, int32_t rate);
// The table index of a linear level (1.0 = full scale): 0 above full scale,
// 255 for silence.
int32_t DynamicsLevelIndex(float level);
