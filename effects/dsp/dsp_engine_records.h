#pragma once
// The stage records of a CDSPEngine, each made zero-filled for the kinds
// that use it. Plain data; buffers are EngineBuffers.
#include <cstdint>

#include "effects/dsp/engine_buffer.h"

inline constexpr int kEngineMaxChannels = 32;
inline constexpr int kEngineControlWordCount = 51;

struct EngineControlWords {
  int32_t words[kEngineControlWordCount];
};

struct FFTStageSettings {
  int32_t fftLength;
  int32_t frameMode;
  // 1 fixed curve, 2 and 3 morphing curves: also which part of a marked
  // range the dialogs analyse and which curve a reset renews.
  int16_t morphKind;
  int16_t channelSelector;  // 1 first channel, 2 second, 3 both
  int16_t displayScales[2];
  int32_t morphSubMode;
  float morphSetting;  // the setting that goes with the sub-mode
};

struct ChannelFFTBuffers {
  EngineBuffer sourceBlock;   // F x N
  EngineBuffer inputRing;     // F x N
  EngineBuffer outputRing;    // F x N, the accumulator
  EngineBuffer frame;         // N + 12
  EngineBuffer work[2];       // N + 12 each
  EngineBuffer secondRing;    // F x N, variant 5
  EngineBuffer secondFrame;   // F x N, variant 5
  float* inputRead;
  float* inputWrite;
  float* outputRead;
  float* outputWrite;
};

struct FFTStage {
  // geometry
  int32_t fftLength;      // N
  int32_t frameLength;    // N + 12
  int32_t halfPlusTwo;    // N / 2 + 2
  int32_t half;           // N / 2
  int32_t layout;         // k
  int32_t windowKind;
  float gain;             // g
  int32_t span;           // L
  int32_t synthesisSpan;  // L
  float overlap;          // O
  int32_t overlapCount;   // p
  int32_t hop;            // H
  int32_t synthesisHop;   // H2
  int32_t ringBlocks;     // F
  int32_t previousRingBlocks;
  int32_t inputRingLength;   // R = 4 L
  int32_t outputRingLength;  // R
  // windows
  EngineBuffer analysisWindow;   // 4 N
  EngineBuffer synthesisWindow;  // 6 N: the taps may reach N beyond the span
  float* analysisCentre;
  float* synthesisCentre;
  int32_t analysisHalfSpan;
  int32_t synthesisHalfSpan;
  int32_t synthesisTail;  // synthesis taps beyond the half-span on the later side
  float shortTimeScale;  // 4 / L, or 1.0
  ChannelFFTBuffers channels[kEngineMaxChannels];
  // the second half of an interleaved stereo stream
  EngineBuffer secondHalfInput;   // F x N
  EngineBuffer secondHalfOutput;  // F x N
  EngineBuffer secondHalfFrame;   // N + 12
  // normalisation
  EngineBuffer unityFrame;          // N + 12
  EngineBuffer normalisationRing;   // 2 x F x N
  float* normalisationRead;
  // variant 5 blocks
  EngineBuffer secondSignal[2];  // F x N
  EngineBuffer hopBuffers[2];    // 4 H
  EngineBuffer hopBuffer2;       // 2 H
  // positions
  int64_t analysisPosition;
  int64_t synthesisPosition;
  int64_t secondAnalysisPosition;
  int64_t plainSynthesisPosition;
  int64_t historyPosition;
  int64_t lookAheadPosition;
  int64_t shortTimeRead;
  int64_t shortTimeWrite;
  int64_t shortTimeRewind;  // L - L / p
  int64_t blockCounter;
};

struct SpectralWorkSet {
  EngineBuffer basic[3];    // N each
  EngineBuffer further[2];  // N each
  EngineBuffer block;       // 4 N
  EngineBuffer brilliance[2];  // N each (kind 9)
  int32_t byteLength;       // 4 N
  int32_t blockLength;
  float gain;
  int32_t updateSwitches[2];
  uint8_t made;
  uint8_t firstUse;
  uint8_t lengthChange;
  float overlapNumber;
  int32_t scratchBytes;  // the dialog's second basic spectrum
  int32_t displayLength;   // the dialogs' spectrum: twice the bins shown
  int16_t analysisSwitch;  // 1: the dialogs may run the engine offline
  int16_t graphRelease;    // 1: the graph objects go after a range analysis
  int32_t passMark;        // 1 during the first-channel pass of selector 3
  // Per morph kind (index kind - 1): the analysed curve, the working copy a
  // dialog edits and its gain curve, display length / 2 values each. Morph
  // kind 1 takes the analysis spectrum (buffer 13) and the filter curve
  // (buffer 10) in place of the first and the last.
  EngineBuffer morphCurves[3][3];
};

struct OutputStage {
  int32_t outputBufferLength;  // m x (B + 11192) + 2000
  EngineBuffer outputRings[kEngineMaxChannels];
  float* outputPointers[kEngineMaxChannels];
  uint8_t keep;    // keep the per-channel buffers over a stop
  uint8_t inUse;
  int32_t stageSwitch;
  int32_t inputFormat;  // 1: the samples of an offline run are 32-bit float
  int32_t printSelector;
  int64_t runPosition;
  int32_t modeWords[2];
  int32_t counters[4];
  float gain;
  int32_t gainSwitches[2];
  uint8_t updateMarks[2];
};

struct AnalysisBufferSet {
  EngineBuffer buffers[13];
  uint8_t made;
  uint8_t keep;
  int32_t defaults[3];  // 4, 2, 2
  void* target;
};

struct BrillianceBuffers {
  int32_t blockBufferLength;  // 4 x m x B
  EngineBuffer block;
  EngineBuffer longBuffer;  // 32767
};

struct BandSplitChannel {
  EngineBuffer chunk;          // F
  EngineBuffer crossover[4];   // F
  EngineBuffer scratch[2];     // F
  EngineBuffer bands[5];       // L
  EngineBuffer history[4];     // F + 4
  EngineBuffer filterState[3]; // 2048
  EngineBuffer dynamicsWork;   // F (kind 7)
  EngineBuffer declipWork;     // F + 4 (kind 15)
};

struct BandSplitState {
  int32_t filterLength;  // F, 4102
  int32_t bandLength;    // L, max(2 B, 4102)
  EngineBuffer bandWork[5];       // F
  EngineBuffer filterHistory[4];  // F + 4
  EngineBuffer fixed1024[9];
  EngineBuffer fixed2048[3];
  EngineBuffer crossoverTaps[3];   // 1024
  EngineBuffer responseCurves[12]; // 4098
  BandSplitChannel channels[kEngineMaxChannels];
};

// The multiband stereo enhancer's parameters as its dialog and its preset
// files move them (whole numbers where the parameter is one).
struct EnhancerValues {
  int32_t freq1 = 0, freq2 = 0;
  int32_t quality = 0, solo = 0, soloBand = 0, multiband = 0, directionPan = 0;
  int32_t scaleX = 0, scaleY = 0;
  float stereo[3] = {0, 0, 0}, pan[3] = {0, 0, 0}, gain[3] = {0, 0, 0};
  float volume = 0;
  float outputStage[6] = {0, 0, 0, 0, 0, 0};  // parameters 27, 30, ... 42
};

// One of the enhancer's three setup memories.
struct EnhancerSetup {
  int32_t freq1 = 0, freq2 = 0;
  float stereo[3] = {0, 0, 0}, pan[3] = {0, 0, 0}, gain[3] = {0, 0, 0};
  float slope = 0;
  int32_t multiband = 0, volume = 0, directionPan = 0, quality = 0, solo = 0, soloBand = 0;
  int32_t scaleX = 0, scaleY = 0;
};

// What the engine shares with its enhancer dialog, kept as long as the
// engine so that a dialog opened again finds it.
struct EngineControlFlags {
  int32_t accepted = 0;             // 1 after OK, 0 at opening and after Cancel
  int32_t playStart = 0;            // cleared by the dialog's Test command
  int32_t setupCaptureRequest = 1;  // the dialog captures all three setups once
  int32_t dialogOpen = 0;           // from the dialog's set-up until OK or Cancel
  int16_t currentSetup = 0;         // the setup memory in use, 0..2
};

struct EnhancerState : EnhancerValues {
  int32_t workLength;  // L
  uint8_t splitMode;   // "multichannel" above 0.5
  EngineBuffer work[2];         // L: the low band and the side signal
  EngineBuffer splitWork[3];    // L: middle, high, output
  EngineBuffer crossover[9];    // L, split mode
  EngineBuffer taps[6];         // 500: four always, two in split mode
  EngineBuffer curves[12];      // 2058: six always, six in split mode
  int32_t tapBytes;    // 2000
  int32_t curveBytes;  // 8232
  // The enhancer dialog's preset list: the entry chosen last and whether
  // the values changed since, found again by the next opening.
  int presetIndex = 0;
  bool modified = false;
};
