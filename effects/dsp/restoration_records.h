#pragma once
// The records of the spectral restoration of the FFT kinds: curve smoothing
// settings, per-channel frame histories, the adaptive noise-floor state, the
// fallback settings that answer when no effect declares a parameter, and the
// settings snapshot one processed block reads. Plain data; buffers are
// EngineBuffers made on the user-interface thread.
#include <cstdint>

#include "effects/dsp/engine_buffer.h"

// The largest FFT length of an engine; scratch curves are sized for it so a
// block never allocates.
inline constexpr int32_t kRestorationMaxFFT = 16384;

struct SpectralSmoothingSettings {
  int16_t rise;          // old-value weight rise / 102 when the gain rises
  int16_t fall;          // old-value weight fall / 100 when it falls
  int16_t cleanUpLevel;  // >= 1 isolated bins, >= 2 also smoothing over 2 (level - 1) bins
  int16_t reset;         // 1: the next frame's smoothing starts from its gain; 2: taken in this frame
  int16_t levelOffset;   // dB offset of the isolated-bin rule
  int64_t blockCounter;  // blocks since the start of a run
};

struct SpectralHistorySlot {
  EngineBuffer magnitude;  // n / 2 + 12
  EngineBuffer gain;       // n / 2 + 12
  EngineBuffer second;     // n + 12, slot kind 3
  EngineBuffer spectrum;   // n + 12
  int32_t valid;
  int64_t position;
};

inline constexpr int32_t kHistoryMaxSlots = 900;

struct SpectralHistoryRing {
  int32_t slotCount;
  int32_t fftLength;
  int32_t slotKind;  // 0 spectrum; 1 + magnitude; 5 + gain; 2 magnitude and gain; 3 second spectrum
  int64_t writeIndex;
  int64_t counters[2];
  SpectralHistorySlot* slots;  // slotCount of them
  int32_t slotsMade;
  EngineBuffer lookAhead[3];   // gains of the three newest frames
  EngineBuffer pastOutput[3];  // gains of the last three output frames
  EngineBuffer magnitudeScratch;
  EngineBuffer passScratch;  // the curve a clean-up pass decides on
};

inline constexpr int kNoiseBands = 10;

struct AdaptiveNoiseState {
  int32_t firstCall;
  float set1Sums[kNoiseBands], set1Averages[kNoiseBands];
  int32_t set1Count;
  float set2Sums[kNoiseBands], set2Averages[kNoiseBands];
  int32_t set2Count;
  float bandEstimates[kNoiseBands];
  float smoothed[kNoiseBands];
  int32_t smoothedStarted;
  float meanLevel;
  float printLevels[kNoiseBands];
  int32_t printLearned;
  float newFactor, smoothedFactor, resetMarker;
  float adaptiveFactor;
  float outputLevel;
  int32_t nearEqualPairs;  // of the current block, both channels
};

// The engine's own settings of the denoiser, answered when the denoiser does
// not declare a parameter.
struct DenoiserValues {
  int32_t first;
  char noisePrintName[256];
  int32_t inversflag, subBassFilterFlag, autoLengthFlag, camcorderNoiseFlag, languageOptimizedFlag, length;
  int32_t noisePrintFftSize;  // the N the backups of the noise print were made at
  float mix, ampfaktor, humNoiseRatio, spektrMin, spektrMinBackup, spektrMax, spektrMaxBackup;
  EngineBuffer analysis;  // buffer 13
  EngineBuffer print1;    // buffer 11
  EngineBuffer print2;    // buffer 12
};

struct DehisserSettingsRecord {
  float ampfaktor, mix;
  int16_t word, inversflag;
  float volume;
  int32_t words[4];
};

// Ids 7, 9 (floats), 14, 17, 18, 16, 19, 20, 21, 22, 23 (ints) in this order.
struct FFTFilterSettingsRecord {
  float vol2, vol2old;
  int32_t bypass, scrolly, scrollyfilter, scrollx, zoomx, histo, hznote, scalex, scaley;
};

struct MultibandBandGroup {
  float center, ratio, threshold, thresgain, attack, release, typ, volband;
  int32_t word1;
  float soft;
  int32_t compMode;
  int32_t word2;
  float limitThres, compGain, expanThres, expanRatio;
  int32_t timeMode;  // 16-bit value in a 32-bit field
};

struct MultibandSettingsRecord {
  int32_t word;
  float vol;
  int32_t disPrevFlag, prevLen;
  MultibandBandGroup bands[4];
};

// The band filter's settings ("Quality" .. "filterordnung3").
struct BandFilterSettingsRecord {
  float quality, freq1, freq2, freq3, flankensteilheit;
  int32_t twoChannelFlag, filterType, muteChannel, linkFlag, muteFlag;
  float scalex1, scaley1;
  int32_t band;
  float filterordnung1, filterordnung2, filterordnung3;
};

// What the multiband processing takes of its effect at every load of the
// crossover and band parameters.
struct MultibandFilterLoad {
  int32_t quality, freq1, freq2, freq3;
  float slope;
  int32_t twoChannel, filterType, muteChannel;
  float vol;
  int16_t scalex, scaley;
};

// The dynamics' settings ("center" .. "time_mode").
struct DynamicsSettingsRecord {
  float center, ratio, threshold, thresgain, attack, release, typ, volband;
  int32_t word;
  float soft;
  int32_t compMode, disPrevFlag, prevLen;
  float limitThres, compGain, expanThres, expanRatio;
  int32_t timeMode;  // 16-bit value in a 32-bit field
};

// The settings the bridge falls back on when no effect declares a
// parameter; made with every engine.
struct EngineSettingsRecords {
  DenoiserValues denoiser;
  DehisserSettingsRecord dehisser;
  FFTFilterSettingsRecord filter;
  BandFilterSettingsRecord band;
  MultibandSettingsRecord multiband;
  DynamicsSettingsRecord dynamics;
  float bandFactors[4];  // the processing state's band factors
  MultibandFilterLoad multibandLoad;
  float brilliance[17];  // the brilliance values, ids 0 to 16
};

// What a shaped noise print was made from: the print (its address; the
// values are compared apart) and every setting the shaping reads.
struct ShapedPrintKey {
  const float* print;
  int32_t half, rate, workMode, audioType;
  float humNoiseRatio;
  bool humTracking, languageOptimized, camcorder;
  bool operator==(const ShapedPrintKey&) const = default;
};

// The shaped print of one half of the stage, kept from frame to frame.
struct ShapedPrintCache {
  EngineBuffer shaped;  // kRestorationMaxFFT / 2
  EngineBuffer source;  // the print values it was shaped from
  ShapedPrintKey key;
  int32_t valid;
};

struct RestorationEngineState {
  SpectralSmoothingSettings smoothing;
  SpectralHistoryRing history[2];
  AdaptiveNoiseState adaptive;
  EngineBuffer filterCurve;       // the engine's own "bufferfilter"
  EngineBuffer thresholdCurve;    // the adaptive per-bin threshold, n / 2
  EngineBuffer workingPrint;      // shaped noise print, kRestorationMaxFFT / 2
  EngineBuffer peakFlags;         // as floats, kRestorationMaxFFT / 2
  EngineBuffer ownPrint;          // the engine's noise print of per-channel runs
  EngineBuffer bandScratch;       // band analysis minima, kRestorationMaxFFT / 2
  ShapedPrintCache shapedPrint[2];  // per half of the stage
  // The effects' buffers 11 and 12 the published prints were last copied
  // from; user-interface thread only (the stage reads the copies).
  const float* print[2];
  const float* curve;             // buffer 10, the filter curve
  int32_t curveCount;
  int32_t preparedLength;         // n the per-run buffers were made for
  int32_t displayAveraging;
};

// The two noise prints as one block of the stage reads them: copied whole
// from buffers 11 and 12 on the user-interface thread and published.
struct BoundNoisePrints {
  static constexpr int32_t kBins = kRestorationMaxFFT / 2 + 2;
  float values[2][kBins];
  uint8_t present[2];  // 0: no buffer was there, the stage reads none
};

// What one block of the compound restoration reads of its three effects.
struct RestorationParams {
  // denoiser
  bool denoiserOn = false;
  float strength = 50.0f;
  float mix = 12.0f;
  bool subBass = false;
  bool invert = false;
  int32_t workMode = 0;
  int32_t audioType = 3;
  bool humTracking = false;
  bool adaptive = false;
  float workQuality = 0.0f;
  float strengthAdaptive = 0.0f;
  float humNoiseRatio = 0.0f;      // 0..100: how much harder the print's hum peaks are taken out
  bool languageOptimized = false;  // speech: the speech band is spared, the rest taken harder
  bool camcorder = false;          // motor and handling noise: the low band is taken harder
  int32_t sampleRate = 44100;
  // dehisser
  bool dehisserOn = false;
  float dhStrength = 35.0f;
  float dhMix = 6.0f;
  bool dhInvert = false;
  int32_t dhAudioType = 3;
  bool dhAdaptive = false;
  float dhWorkQuality = 0.0f;
  float dhStrengthAdaptive = 0.0f;
  // FFT filter
  bool filterOn = false;
  const float* filterCurve = nullptr;  // n / 2 linear gains; null: flat
  int32_t filterCount = 0;
  // outputs of the block
  float denoiserOutputLevel = 0.0f;
  float dehisserOutputLevel = 0.0f;
  bool denoiserOutputSet = false;
  bool dehisserOutputSet = false;
};
