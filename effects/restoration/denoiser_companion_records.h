#pragma once
// The denoiser's state that its companion keeps for the engine it serves:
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

// What the companion asks of the program above it; the shell installs it.
// Without a hook: no active project, no window brought to the front.
struct DenoiserCompanionHooks {
  ProjektInfo* (*activeProject)() = nullptr;
  bool (*activateProjectWindow)(ProjektInfo* project) = nullptr;
  // Asks the rack's denoiser display to repaint; false when there is none.
  bool (*repaintDenoiserGraph)() = nullptr;
};
void SetDenoiserCompanionHooks(const DenoiserCompanionHooks& hooks);
const DenoiserCompanionHooks& GetDenoiserCompanionHooks();
// Brings p's window to the front (without focus) through the hook.
bool ActivateNoisePrintWindow(ProjektInfo* p);
