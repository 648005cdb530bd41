#include "effects/dsp/engine_analysis.h"

#include <algorithm>
#include <atomic>
#include <new>

namespace {
constexpr int64_t kLongestCleaningRange = 7938000;
std::atomic<NoiseProfileAnalyser> g_analyser{nullptr};
}  // namespace

AnalysisRange AnalysisRangeOf(const AnalysedMaterial& m, int64_t start, int64_t end, int32_t kind, int32_t limitMode,
                              double limitSeconds) {
  AnalysisRange r;
  if (start < 0 || start >= end || end > m.frames) {
    r.start = 0;
    r.length = std::max<int64_t>(0, m.frames);
  } else {
    r.start = start;
    r.length = end - start;
  }
  if (kind == 1) r.length = std::min(r.length, kLongestCleaningRange);
  if (limitMode == 1 && limitSeconds > 0.0)
    r.length = std::min(r.length, static_cast<int64_t>(limitSeconds * m.sampleRate * 2.0));
  return r;
}

std::vector<AnalysisPass> AnalysisPassesOf(const AnalysedMaterial& m, int32_t kind) {
  if (kind != 1 && kind != 2) return {};
  if (m.channels >= 2) return {{0, 0, 2}, {0, 1, 2}};
  if (m.tracks >= 2) return {{0, 0, 1}, {1, 1, 1}};
  return {{0, 0, 1}};
}

double AnalysisTimeLimit(int32_t type) {
  switch (type) {
    case 1: return 120.0;
    case 2: return 20.0;
    case 3: return 0.0;
    default: return 2.0;
  }
}

void SetNoiseProfileAnalyser(NoiseProfileAnalyser analyser) { g_analyser.store(analyser); }

CEngineAnalysis::CEngineAnalysis(CAudioEffect* denoiser, int32_t blockLength) {
  engine_ = new (std::nothrow) CDSPEngine(3, 1, 0, blockLength);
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

void CEngineAnalysis::WriteOfflineSettings(int32_t n, int32_t sampleRate) {
  OfflineAnalysisSettings& s = settings_;
  s.analysis = {n, {0, 1, 1, 2}, {1.0f, 50.0f}, 0, {0, 50, 1, -120, 3, 6, -152, 3, 2, 2}, 3, {1, 1, 1, 2}};
  s.spectralOutput = {{n, n}, {1, 1}, 2, {1, 0, 1}, 0};
  s.fftStage = {{2, 1}, {0, 0}};
  s.workBuffer = {1, 0};
  s.analysisStage = {sampleRate, {0, 0}};
}

AnalysisRange CEngineAnalysis::Run(const AnalysedMaterial& material, int32_t type, int64_t start, int64_t length,
                                   int32_t fftLength) {
  if (engine_ == nullptr) return {};
  if (type == 2) fftLength = 16384;
  if (engine_->FFTLength() != fftLength) engine_->SetFFTLength(fftLength);
  WriteOfflineSettings(fftLength, material.sampleRate);
  const int64_t end = start >= 0 && length >= 0 ? start + length : -1;
  const AnalysisRange range = AnalysisRangeOf(material, start < 0 ? -1 : start, end, type, limitMode_,
                                              AnalysisTimeLimit(type));
  const NoiseProfileAnalyser analyser = g_analyser.load();
  if (analyser != nullptr) {
    for (const AnalysisPass& pass : AnalysisPassesOf(material, type))
      if (analyser(engine_, settings_, pass, range, material.tracks) != 1) break;
  }
  settings_.spectralOutput.runGroup[2] = 0;
  return range;
}
