// The engine's sample analysis: its range and channel passes, the
// denoiser's noise analysis (the channels of a noise print into the
// spectra 11 and 12, their mean, the re-analysis check), the automatic
// cleaning's passes through the installed analysis, the engine's own
// spectrum buffers and the display's repaint.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

#include "effects/dsp/dsp_engine.h"
#include "effects/dsp/dsp_param_bridge.h"
#include "effects/dsp/graph_mapping.h"
#include "effects/restoration/sample_value_readers.h"
#include "engine/core/lists.h"
#include "engine/core/memory.h"
#include "engine/core/records.h"
#include "engine/playback/track_meters.h"

namespace {
bool (*g_repaintDenoiserGraph)() = nullptr;
std::atomic<NoiseProfileAnalyser> g_analyser{nullptr};
constexpr int64_t kLongestCleaningRange = 7938000;

int64_t SampleFrames(const rx::SampleInfo* s) { return s->si_Channels > 0 ? s->si_Size / s->si_Channels : 0; }

// `count` frames of a sample from frame 0 as interleaved floats of full
// scale 1.0.
bool ReadFrames(rx::SampleInfo* s, int64_t count, std::vector<float>* out) {
  const int32_t channels = std::max(s->si_Channels, 1);
  out->assign(static_cast<size_t>(count * channels), 0.0f);
  if (!ReadSampleValues16(s, 0, static_cast<int32_t>(count * channels), 1, out->data())) return false;
  for (float& v : *out) v *= 1.0f / 32768.0f;
  return true;
}
// The first sample's frames and channels, the project's tracks and rate.
AnalysedMaterial MaterialOf(rx::ProjektInfo* project, const rx::SampleInfo* first) {
  AnalysedMaterial m;
  m.frames = SampleFrames(first);
  m.channels = std::max(first->si_Channels, 1);
  m.tracks = std::max(project->pi_Mode, 1);
  m.sampleRate = rx::GetProjectSampleRate(project);
  return m;
}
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
  if (m.channels >= 2) return {{0, 0, 2, kind}, {0, 1, 2, kind}};
  if (m.tracks >= 2) return {{0, 0, 1, kind}, {1, 1, 1, kind}};
  return {{0, 0, 1, kind}};
}

void SetNoiseProfileAnalyser(NoiseProfileAnalyser analyser) { g_analyser.store(analyser); }

void CDSPEngine::SetDenoiserGraphRepaint(bool (*repaint)()) { g_repaintDenoiserGraph = repaint; }

bool CDSPEngine::RepaintDenoiserGraph() { return g_repaintDenoiserGraph != nullptr && g_repaintDenoiserGraph(); }

void CDSPEngine::ClearDenoiserHistory() {
  GraphMapping& m = Graph().mapping;
  std::fill(std::begin(m.history), std::end(m.history), 0.0f);
}

bool CDSPEngine::EnsureFloatBuffer(EngineBuffer& buffer, int64_t count) {
  if ((buffer.data == nullptr || buffer.floats < count) && count > 0) {
    auto* grown =
        static_cast<float*>(rx::MyGlobalAllocMemPtr(count * static_cast<int64_t>(sizeof(float)), rx::mem::kRestoreWork));
    if (grown != nullptr && buffer.data != nullptr && buffer.floats > 0)
      std::memcpy(grown, buffer.data, static_cast<size_t>(std::min(count, buffer.floats)) * sizeof(float));
    buffer.Free();
    buffer.data = grown;
    buffer.floats = grown != nullptr ? count : 0;
  }
  return buffer.data != nullptr && buffer.floats >= count;
}

float* CDSPEngine::GetOwnBuffer(int32_t id, int32_t count, int32_t* outCount) {
  if (outCount != nullptr) *outCount = 0;
  if (id == 10) {
    EngineBuffer* b = restoration_ != nullptr ? &restoration_->filterCurve : nullptr;
    if (b == nullptr || !b->Present() || b->floats < count) return nullptr;
    if (outCount != nullptr) *outCount = static_cast<int32_t>(b->floats);
    return b->data;
  }
  if (id < 11 || id > 13 || settings_ == nullptr) return nullptr;
  DenoiserValues& dn = settings_->denoiser;
  EngineBuffer& b = id == 11 ? dn.print1 : id == 12 ? dn.print2 : dn.analysis;
  // Only buffers the restoration's preparation made are grown: before it
  // the engine has no spectra of its own to serve.
  if (b.data == nullptr) return nullptr;
  // A print bound to the stages keeps the size the restoration's
  // preparation gave it for the prepared frame; the stages read published
  // copies of that many bins.
  const bool boundToStages =
      restoration_ != nullptr && (restoration_->print[0] == b.data || restoration_->print[1] == b.data);
  if (boundToStages ? b.floats < count : !EnsureFloatBuffer(b, count)) return nullptr;
  if (outCount != nullptr) *outCount = static_cast<int32_t>(b.floats);
  return b.data;
}

void CDSPEngine::CheckNoiseReanalysis() {
  DenoiseAnalysisState& a = denoiseAnalysis_;
  if (a.forceReanalysis != 0) {
    a.reanalyse = 1;
    return;
  }
  const SpectrumViewSettings& v = Graph().denoiserView;
  a.reanalyse = a.lastPrecision == v.Filter_Precision && v.Filter_Precision == a.lastPrecisionCopy &&
                        v.Resolution == a.lastFftSize && a.lastListChoice == a.listChoice
                    ? 0
                    : 1;
}

bool CDSPEngine::AnalyseNoiseChannel(const float* samples, int64_t count, int32_t stride, bool second, float* target) {
  DenoiseAnalysisState& a = denoiseAnalysis_;
  const SpectrumViewSettings& v = Graph().denoiserView;
  a.secondChannelAnalysed = second ? 1 : 0;
  a.lastFftSize = v.Resolution;
  a.lastPrecision = a.lastPrecisionCopy = v.Filter_Precision;
  a.lastListChoice = a.listChoice;
  a.lastListChoiceAtRun = a.listChoiceAtRun;
  denoiserRun_.analysisRunning = 1;
  if (a.reanalyse == 1 || stagesPending_ == 1 || denoiserProcess_.forceAnalysis == 1) {
    ClearAnalysisBuffer(target);
    if (!EstimateNoisePrint(samples, count, stride, target)) return false;
  }
  denoiserRun_.analysisRunning = 0;
  return true;
}

void CDSPEngine::ClearAnalysisBuffer(float* buffer) {
  const int32_t n = FFTLength();
  if (buffer != nullptr && n > 1) std::fill(buffer, buffer + n / 2, 0.0f);
}

void CDSPEngine::MeanNoiseSpectrum() {
  const int32_t n = FFTLength();
  float* a = GetOwnOrBoundBuffer(11, n + 2);
  float* b = GetOwnOrBoundBuffer(12, n + 2);
  std::vector<float>& mean = denoiseAnalysis_.meanSpectrum;
  if (mean.size() < static_cast<size_t>(n + 2)) mean.resize(static_cast<size_t>(n + 2), 0.0f);
  if (a == nullptr || b == nullptr) return;
  for (int32_t i = 0; i < n / 2; ++i) mean[static_cast<size_t>(i)] = (a[i] + b[i]) * 0.5f;
}

void CDSPEngine::CopyMeanToChannels() {
  const int32_t n = FFTLength();
  float* a = GetOwnOrBoundBuffer(11, n + 2);
  float* b = GetOwnOrBoundBuffer(12, n + 2);
  const std::vector<float>& mean = denoiseAnalysis_.meanSpectrum;
  if (a == nullptr || b == nullptr || mean.size() < static_cast<size_t>(n / 2)) return;
  std::copy(mean.begin(), mean.begin() + n / 2, a);
  std::copy(mean.begin(), mean.begin() + n / 2, b);
}

float* CDSPEngine::GetOwnOrBoundBuffer(int32_t id, int32_t count) {
  int32_t got = 0;
  float* b = bridge_ != nullptr ? bridge_->GetBuffer(id, count, &got) : GetOwnBuffer(id, count, &got);
  return b != nullptr && got >= FFTLength() / 2 ? b : nullptr;
}

bool CDSPEngine::AnalyseNoiseChannels(ProjektInfo* range, ProjektInfo* sample) {
  rx::SampleInfo* r1 = rx::ListFirstAs<rx::SampleInfo>(&range->pi_Samples);
  rx::SampleInfo* s1 = rx::ListFirstAs<rx::SampleInfo>(&sample->pi_Samples);
  if (r1 == nullptr || s1 == nullptr) return false;
  CheckNoiseReanalysis();
  const int64_t count = AnalysedPrintFrames(SampleFrames(s1));
  const int32_t n = FFTLength();
  float* a = GetOwnOrBoundBuffer(11, n + 2);
  float* b = GetOwnOrBoundBuffer(12, n + 2);
  if (a == nullptr || b == nullptr || stagesReady_ != 1) return false;
  std::vector<float> frames;
  bool analysed = false;
  if (s1->si_Channels == 1 && sample->pi_Mode <= 1) {
    std::vector<float>& mean = denoiseAnalysis_.meanSpectrum;
    if (mean.size() < static_cast<size_t>(n + 2)) mean.resize(static_cast<size_t>(n + 2), 0.0f);
    if (!ReadFrames(s1, count, &frames)) return false;
    analysed = AnalyseNoiseChannel(frames.data(), count, 1, false, mean.data());
    CopyMeanToChannels();
    return analysed;
  }
  if (s1->si_Channels == 1) {
    if (!ReadFrames(s1, count, &frames)) return false;
    analysed = AnalyseNoiseChannel(frames.data(), count, 1, false, a);
    rx::SampleInfo* s2 = rx::ListNextAs(s1);
    if (analysed && s2 != nullptr) {
      const int64_t second = std::min(count, SampleFrames(s2));
      analysed = ReadFrames(s2, second, &frames) && AnalyseNoiseChannel(frames.data(), second, 1, true, b);
    }
  } else {
    if (!ReadFrames(s1, count, &frames)) return false;
    analysed = AnalyseNoiseChannel(frames.data(), count, 2, false, a);
    if (analysed) analysed = AnalyseNoiseChannel(frames.data() + 1, count, 2, true, b);
  }
  // Formed from what the buffers hold, also after a failed estimate.
  MeanNoiseSpectrum();
  return analysed;
}

bool CDSPEngine::AnalyseSampleForDenoiser(ProjektInfo* range, ProjektInfo* sample, double seconds, int32_t kind,
                                          int64_t from, int64_t to) {
  lastAnalysedRange_ = {};
  if (range == nullptr || sample == nullptr) return false;
  rx::SampleInfo* first = rx::ListFirstAs<rx::SampleInfo>(&sample->pi_Samples);
  if (first == nullptr) return false;
  const AnalysedMaterial material = MaterialOf(sample, first);
  lastAnalysedRange_ = AnalysisRangeOf(material, from, to, kind, Graph().denoiserView.Mode, seconds);
  // The stages are not rebuilt here: the companion analyses on the engine
  // that may be playing, and an analysis engine was readied by its Prepare.
  if (kind == 0 || kind == 3) {
    const bool analysed = AnalyseNoiseChannels(range, sample);
    // A playing stage hears the new spectra only through a publication,
    // and a failed estimate may have written part of them.
    PublishNoisePrints();
    return analysed;
  }
  // The automatic cleaning's engine never runs the restoration's
  // preparation, so its passes do not wait for stagesReady.
  const NoiseProfileAnalyser analyser = g_analyser.load();
  if (analyser == nullptr) return false;
  bool analysed = false;
  const std::vector<AnalysisPass> passes = AnalysisPassesOf(material, kind);
  for (size_t i = 0; i < passes.size(); ++i) {
    // The first of two passes starts the result afresh.
    denoiserProcess_.secondChannel = passes.size() > 1 && i == 0 ? 1 : 0;
    analysed = analyser(this, offlineAnalysis_, sample, passes[i], lastAnalysedRange_, material.tracks) == 1;
    if (!analysed) break;
  }
  denoiserProcess_.secondChannel = 0;
  return analysed;
}
