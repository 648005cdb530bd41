#pragma once
// The denoiser's state an engine keeps for the companion that serves it:
// what the last noise analysis was made with, the time settings, the
// run-time words and the project the view serves.
//
// Threads: user-interface thread.
#include <cstdint>
#include <vector>

namespace rx {
struct ProjektInfo;
}
using rx::ProjektInfo;

struct DenoiseAnalysisState {
  int32_t listChoice = 0;
  int32_t listChoiceAtRun = 0;
  // The values of the last analysis; -100 forces the next one.
  int32_t lastFftSize = -100;
  int32_t lastPrecision = -100;
  int32_t lastPrecisionCopy = -100;
  int32_t lastListChoice = 0;
  int32_t lastListChoiceAtRun = 0;
  int32_t reanalyse = 1;
  int32_t forceReanalysis = 0;
  int32_t secondChannelAnalysed = 0;
  std::vector<float> meanSpectrum;
};

struct DenoiserTimeSettings {
  float Attack = 1.0f;
  float Release = 10.0f;
  float Smooth = 1.0f;
  float lastAttack = 1.0f, lastRelease = 10.0f, lastSmooth = 1.0f;
  float cleanupBase = -65.0f;
};

struct DenoiserProcessState {
  int32_t inputFftSize = 2048;
  int32_t outputFftSize = 2048;
  int32_t updateSpectrumRange = 0;
  int32_t forceAnalysis = 0;
  int32_t secondChannel = 0;
  float levelReference = 1000.0f;
};

struct DenoiserTarget {
  void* window = nullptr;
  ProjektInfo* project = nullptr;
};

// The run state of the engine's noise analysis.
struct DenoiserRunState {
  // 1: the analysis reads the marked range of the range project (every
  // engine after its construction and after a preparation); 0: none.
  int32_t markedRangeMode = 1;
  // 1 while a channel's noise estimate runs (it stays 1 when the estimate
  // failed: the analysis stopped there).
  int32_t analysisRunning = 0;
};
