/*
 * Runs an offline analysis on a private engine and leaves the results there for the caller to
 * read. Run writes a fresh set of settings into the engine, sets its graph view to the project's
 * rate and hands over the range with the time limit of its type. Prepare and Stop share one flag,
 * so repeated calls do nothing, and the destructor stops before it deletes.
 */
#include "effects/dsp/engine_analysis.h"

#include <new>

#include "effects/dsp/graph_mapping.h"
#include "engine/core/records.h"
#include "engine/playback/track_meters.h"

double AnalysisTimeLimit(int32_t type) {
  switch (type) {
    case 1: return 120.0;
    case 2: return 20.0;
    case 3: return 0.0;
    default: return 2.0;
  }
}

CEngineAnalysis::CEngineAnalysis(CAudioEffect* denoiser, int32_t blockLength) {
  engine_ = new (std::nothrow) CDSPEngine(3, 1, 0, blockLength);
  // After a failed allocation engine_ stays null, which Prepare, Stop, Settings and Run each test
  // for.
  if (engine_ == nullptr) return;
  engine_->SetEffectReference(kRefDenoiser, denoiser);
  engine_->SetEffectReference(kRefDehisser, nullptr);
}

CEngineAnalysis::~CEngineAnalysis() {
  Stop();
  delete engine_;
}

void CEngineAnalysis::Prepare() {
  if (engine_ == nullptr || prepared_) return;
  engine_->Reconfigure();
  prepared_ = true;
}

void CEngineAnalysis::Stop() {
  if (engine_ == nullptr || !prepared_) return;
  engine_->FreeStageBuffers();
  prepared_ = false;
}

const OfflineAnalysisSettings& CEngineAnalysis::Settings() const {
  // The static default keeps the returned reference valid when there is no engine.
  static const OfflineAnalysisSettings kNone;
  return engine_ != nullptr ? engine_->OfflineAnalysis() : kNone;
}

void CEngineAnalysis::WriteOfflineSettings(int32_t n, int32_t sampleRate) {
  OfflineAnalysisSettings& s = engine_->OfflineAnalysis();
  s.analysis = {n, {0, 1, 1, 2}, {1.0f, 50.0f}, 0, {0, 50, 1, -120, 3, 6, -152, 3, 2, 2}, 3, {1, 1, 1, 2}};
  s.spectralOutput = {{n, n}, {1, 1}, 2, {1, 0, 1}, 0};
  s.fftStage = {{2, 1}, {0, 0}};
  s.workBuffer = {1, 0};
  s.analysisStage = {sampleRate, {0, 0}};
}

AnalysisRange CEngineAnalysis::Run(rx::ProjektInfo* project, int32_t type, int64_t start, int64_t length,
                                   int32_t fftLength) {
  if (engine_ == nullptr || project == nullptr) return {};
  if (type == 2) fftLength = 16384;
  if (engine_->FFTLength() != fftLength) engine_->SetFFTLength(fftLength);
  const int32_t rate = rx::GetProjectSampleRate(project);
  WriteOfflineSettings(fftLength, rate);
  SpectrumGraph& g = engine_->Graph();
  g.denoiserView.Mode = 1;
  g.mapping.sampleRate = rate;
  g.mapping.zoomLevel = 0;
  // Start 1000 with length 500 ends at 1500; a negative start or length makes the end -1.
  const int64_t end = start >= 0 && length >= 0 ? start + length : -1;
  (void)engine_->AnalyseSampleForDenoiser(project, project, AnalysisTimeLimit(type), type, start < 0 ? -1 : start,
                                          end);
  engine_->OfflineAnalysis().spectralOutput.runGroup[2] = 0;
  return engine_->LastAnalysedRange();
}
