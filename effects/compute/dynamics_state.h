#pragma once
// The coefficients of the simple dynamics processor (compressor, expander,
// limiter, gate, distortion) from its user settings. UI thread; the mix may
// run the same record meanwhile, so while playback runs only the
// coefficient fields are rewritten.
#include <cstdint>

struct DynamicsState {
  float Attack;     // ms
  float Release;    // ms
  float Threshold;  // dB
  float Ratio;
  float Gate;  // dB
  int32_t Distortion;
  int32_t DistDB;
  int32_t Type;  // 1..7
  float attackLength;   // samples, interleaved channels counted
  float releaseLength;
  float thresholdLevel;
  float gateLevel;
  float slopeA;
  float kneeB;
  float kneeC;
  float mixK;
  float mixComplement;
  float running[3];
  int32_t kernelWord;
  float limitFactor;  // type 5
  float currentGain;
  float runningWord;
  int32_t holdLength;
  int32_t holdCounter;
  int32_t ownerWord;
  void* distortionTable;
  float Gain;  // dB
  int32_t ownerFlags;
};

// What the set-up asks of the program; the mix and the shell install their
// answers at start. Unset entries answer: not playing, no project (44100),
// 16-bit processing, no distortion table.
struct DynamicsEnvironment {
  bool (*isPlaybackRunning)() = nullptr;
  int32_t (*playbackSampleRate)() = nullptr;  // 0 when there is no project
  bool (*processesInFloat)() = nullptr;
  void* (*buildDistortionCurve)(int32_t distortion, int32_t distDb, void* table) = nullptr;
  // One more holder of a table the builder made.
  void (*addDistortionCurveRef)(void* table) = nullptr;
};
void SetDynamicsEnvironment(const DynamicsEnvironment& environment);
DynamicsEnvironment CurrentDynamicsEnvironment();

void SetupDynamicsState(DynamicsState* state, int32_t channels, int32_t sampleRate, uint8_t keepRunning);
