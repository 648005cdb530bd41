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
#include "effects/dsp/sample_analysis_range.h"

class CAudioEffect;
namespace rx {
struct ProjektInfo;
}

// The time limit of an analysis type in seconds (0: none).
double AnalysisTimeLimit(int32_t type);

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

  // Type 0 noise profile, 1 and 2 cleaning parameters (2 with 16384-point
  // blocks), 3 object spectrum; a negative start or length is the whole
  // project. The engine's own sample analysis runs it with the type's time
  // limit, its view in Mode 1 at the project's rate. The range analysed;
  // an empty one without an engine or project.
  AnalysisRange Run(rx::ProjektInfo* project, int32_t type, int64_t start, int64_t length, int32_t fftLength);
  // What the last Run gave the analysis (its running mark cleared after it).
  const OfflineAnalysisSettings& Settings() const;

 private:
  void WriteOfflineSettings(int32_t fftLength, int32_t sampleRate);

  CDSPEngine* engine_ = nullptr;
  bool prepared_ = false;
};
