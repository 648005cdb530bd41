/*
 * Runs the automatic cleaning's noise-profile and hum passes when an analysis engine calls the
 * installed analyser. The analyser finds where to write through a thread-local pointer, which the
 * innermost live NoiseProfileRunScope sets. A scope must therefore be open on the thread that runs
 * the engine before the run begins. A pass that gets as far as the analysis reads one channel of
 * one sample, adds its findings to the scope's result and notes its answer there, so the caller
 * can ask afterwards whether the run succeeded.
 */
#include "effects/restoration/cleaning_analyser.h"

#include <algorithm>

#include "effects/dsp/dsp_engine.h"
#include "effects/dsp/sample_analysis_range.h"
#include "effects/restoration/sample_value_readers.h"
#include "engine/core/lists.h"
#include "engine/core/records.h"

namespace {

thread_local NoiseProfileRunScope* g_scope = nullptr;

int AnalyseForCleaning(CDSPEngine* engine, const OfflineAnalysisSettings& settings, rx::ProjektInfo* project,
                       const AnalysisPass& pass, const AnalysisRange& range, int32_t tracks) {
  NoiseProfileRunScope* scope = g_scope;
  if (engine == nullptr || project == nullptr || scope == nullptr || scope->Result() == nullptr) return 0;
  rx::SampleInfo* sample = rx::ListFirstAs<rx::SampleInfo>(&project->pi_Samples);
  for (int32_t i = 0; sample != nullptr && i < pass.sample; ++i) sample = rx::ListNextAs(sample);
  if (sample == nullptr) return 0;
  const int channels = std::clamp<int>(sample->si_Channels, 1, 2);
  if (engine->DenoiserProcess().secondChannel == 1) scope->StartAfresh();
  NoiseProfilePass p;
  p.start = range.start;
  p.length = range.length;
  // Dividing by the channel count turns 200000 stereo values into an end at frame 100000.
  p.sampleEnd = sample->si_Size / std::max<int32_t>(sample->si_Channels, 1);
  p.channel = pass.channel;
  p.kind = pass.kind;
  p.fftLength = engine->FFTLength();
  p.sampleRate = settings.analysisStage.sampleRate > 0 ? settings.analysisStage.sampleRate : 44100;
  p.running = scope->Running();
  // Each channel's figure has its own place in the display.
  p.display = scope->Display();
  p.trackCount = std::max(1, tracks);
  // A one-channel sample of a two-track project is the second channel whole.
  const int read = channels == 1 ? 0 : pass.channel;
  const int answer = scope->Analysis().Run(SampleChannelReader(sample, channels, read), p);
  if (answer == 1 && pass.kind == 1) scope->Analysis().FinishHumProfile();
  scope->NoteAnswer(answer);
  return answer;
}

}  // namespace

void InstallCleaningAnalyser() { SetNoiseProfileAnalyser(&AnalyseForCleaning); }

NoiseProfileRunScope::NoiseProfileRunScope(NoiseAnalysisResult* result, std::function<bool()> running,
                                           CleaningDisplay display)
    : result_(result),
      running_(std::move(running)),
      display_(std::move(display)),
      analysis_(std::make_unique<NoiseProfileAnalysis>(result)),
      outer_(g_scope) {
  g_scope = this;
}

// Scopes on one thread must end in the reverse order of their making, or g_scope would point at
// one that is gone.
NoiseProfileRunScope::~NoiseProfileRunScope() { g_scope = outer_; }

void NoiseProfileRunScope::NoteAnswer(int answer) {
  ++passes_;
  if (answer != 1) failed_ = true;
}

void NoiseProfileRunScope::StartAfresh() {
  if (result_ != nullptr) *result_ = NoiseAnalysisResult{};
  analysis_ = std::make_unique<NoiseProfileAnalysis>(result_);
}
