#pragma once
// Offline analysis of a project with an engine of its own (kind 3): the
// automatic cleaning parameters, the denoiser's noise profile from the whole
// project and the average spectrum of an object each make one, prepare it,
// run it over a range and read the results from the engine.
//
// Threads: a worker or the user-interface thread, never the audio thread;
// Prepare and Run allocate.
#include <cstdint>
#include <vector>

#include "effects/dsp/dsp_engine.h"

class CAudioEffect;

// What the analysis sees of the project: the first sample's length and
// channels, the project's tracks and rate.
struct AnalysedMaterial {
  int64_t frames = 0;
  int32_t channels = 1;
  int32_t tracks = 1;
  int32_t sampleRate = 44100;
};

// The range rules of the engine's range analysis: a start below 0, a start
// at or after the end, or an end beyond the sample give the whole sample
// from 0; kind 1 takes at most 7938000 frames; with limit mode 1 and a
// limit above 0 at most limit x rate x 2 frames.
struct AnalysisRange {
  int64_t start = 0;
  int64_t length = 0;
};
AnalysisRange AnalysisRangeOf(const AnalysedMaterial& m, int64_t start, int64_t end, int32_t kind, int32_t limitMode,
                              double limitSeconds);

// One channel pass of the noise-profile analysis: which sample of the
// project (0 or 1), the channel and the stride of its frames.
struct AnalysisPass {
  int32_t sample = 0;
  int32_t channel = 0;
  int32_t stride = 1;
};
// The passes for kinds 1 and 2: a one-channel sample in a one-track project
// once; in a two-track project the first and then the second sample; a
// two-channel sample channel 0 and then channel 1, stride 2. A later pass
// runs only when the one before answered 1. Other kinds have none.
std::vector<AnalysisPass> AnalysisPassesOf(const AnalysedMaterial& m, int32_t kind);

// The time limit of an analysis type in seconds (0: none).
double AnalysisTimeLimit(int32_t type);

// The noise-profile analysis of one pass over the range; 1 to go on with
// the next pass. The program installs it; without it nothing is analysed.
using NoiseProfileAnalyser = int (*)(CDSPEngine* engine, const AnalysisPass& pass, const AnalysisRange& range,
                                     int32_t tracks);
void SetNoiseProfileAnalyser(NoiseProfileAnalyser analyser);

class CEngineAnalysis {
 public:
  // Engine kind 3 of the block length; its denoiser reference is the given
  // denoiser (may be null), its dehisser reference empty.
  CEngineAnalysis(CAudioEffect* denoiser, int32_t blockLength);
  ~CEngineAnalysis();
  CEngineAnalysis(const CEngineAnalysis&) = delete;
  CEngineAnalysis& operator=(const CEngineAnalysis&) = delete;

  CDSPEngine* Engine() { return engine_; }
  void Prepare();
  void Stop();
  bool Prepared() const { return prepared_; }
  void SetLimitMode(int32_t mode) { limitMode_ = mode; }

  // Type 0 noise profile, 1 and 2 cleaning parameters (2 with 16384-point
  // blocks), 3 object spectrum; a negative start or length is the whole
  // project. The range analysed; an empty one without an engine.
  AnalysisRange Run(const AnalysedMaterial& material, int32_t type, int64_t start, int64_t length,
                    int32_t fftLength);

 private:
  CDSPEngine* engine_ = nullptr;
  bool prepared_ = false;
  int32_t limitMode_ = 0;
};
