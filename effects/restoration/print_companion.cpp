// The companion's preparation for a project, its noise analysis and the
// noise curve; the noise-print list is in noise_prints.cpp.
#include <algorithm>
#include <vector>

#include "effects/dsp/dsp_engine.h"
#include "effects/dsp/dsp_param_bridge.h"
#include "effects/dsp/fft_interface.h"
#include "effects/dsp/graph_mapping.h"
#include "effects/restoration/noise_prints.h"
#include "effects/restoration/sample_value_readers.h"
#include "effectui/compute/magnitude_curves.h"
#include "engine/core/lists.h"
#include "engine/core/records.h"
#include "engine/playback/track_meters.h"
#include "engine/project/projects.h"

namespace {
DenoiserCompanionHooks g_hooks;

bool ActivateWindow(ProjektInfo* p) {
  return g_hooks.activateProjectWindow != nullptr && p != nullptr && g_hooks.activateProjectWindow(p);
}

// The frames of a sample: its values over its channels.
int64_t SampleFrames(const rx::SampleInfo* s) {
  return s->si_Channels > 0 ? s->si_Size / s->si_Channels : 0;
}

// `count` frames of a sample from frame 0 as interleaved floats of full
// scale 1.0.
bool ReadFrames(rx::SampleInfo* s, int64_t count, std::vector<float>* out) {
  const int32_t channels = std::max(s->si_Channels, 1);
  out->assign(static_cast<size_t>(count * channels), 0.0f);
  if (!ReadSampleValues16(s, 0, static_cast<int32_t>(count * channels), 1, out->data())) return false;
  for (float& v : *out) v *= 1.0f / 32768.0f;
  return true;
}
}  // namespace

void SetDenoiserCompanionHooks(const DenoiserCompanionHooks& hooks) { g_hooks = hooks; }
bool ActivateNoisePrintWindow(ProjektInfo* p) { return ActivateWindow(p); }
const DenoiserCompanionHooks& GetDenoiserCompanionHooks() { return g_hooks; }

CDSP1::~CDSP1() = default;  // the print project stays with the program, as a preparation leaves it

void CDSP1::WriteDenoiserDefaults() {
  SpectrumGraph& g = engine_->Graph();
  SpectrumViewSettings& v = g.denoiserView;
  const int32_t n = engine_->FFTLength();
  v.Resolution = n;
  v.Filter_Precision = 3;
  v.Analyse_Accuracy = 1;
  v.Analyse_Precision = 0;
  v.Drawmode = 1;
  v.Freq_lin_vs_log = 1;
  v.dB_lin_vs_log = 2;
  v.Notes_vs_kHz = 1;
  v.Threshold = -120;
  v.Edit_Mode = 3;
  v.Max_Range = 6;
  v.Min_Range = -152;
  v.Channels = 3;
  v.Gitter = 2;
  v.Number_Figures = 2;
  v.Morph_Mode = 2;
  v.Anal_Frames = 1;
  v.Zoomx = 0;
  v.Zoomy = 50;
  v.Scrollx = 1.0f;
  v.Scrolly = 50.0f;
  v.Zoomy_Filter = 0.0f;
  process_.inputFftSize = process_.outputFftSize = n;
  time_.Attack = 1.0f;
  time_.Release = 10.0f;
  time_.Smooth = 1.0f;
  time_.cleanupBase = -65.0f;
  g.mapping.zoomLevel = 0;
  g.mapping.storedZoomLevel = 0;
}

void CDSP1::CloseNoisePrintProject() {
  ProjektInfo* p = LivePrintProject();
  const bool owned = ownsPrintProject_;
  if (noiseSampleProject_ == noisePrintProject_) noiseSampleProject_ = nullptr;
  HoldPrintProject(nullptr, false);
  // The user's "NoiseSample" stays open with whatever it holds.
  if (p != nullptr && owned) rx::CloseProjekt(p, 1);
}

void CDSP1::AdoptNoisePrintProject(ProjektInfo* p) {
  if (p != nullptr && p == LivePrintProject()) return;
  CloseNoisePrintProject();
  HoldPrintProject(p, true);
}

void CDSP1::PrepareForProject() {
  if (engine_ == nullptr) return;
  project_ = g_hooks.activeProject != nullptr ? g_hooks.activeProject() : nullptr;
  // Written once: the user's settings of the rack's module survive every
  // later opening of the rack.
  if (defaultsPending_) {
    WriteDenoiserDefaults();
    defaultsPending_ = false;
  }
  // The print taken for the last project is of no use to this one; closed
  // here, it no longer stays open unseen for the rest of the run.
  CloseNoisePrintProject();
  noiseSampleProject_ = nullptr;
  markedRangeMode_ = 1;
  SpectrumGraph& g = engine_->Graph();
  g.mapping.sampleRate = project_ != nullptr ? rx::GetProjectSampleRate(project_) : 1;
  wholeMaterialAnalysed_ = 0;
  target_ = DenoiserTarget{nullptr, project_};
  analysis_.lastFftSize = -100;
  analysis_.lastPrecision = -100;
  analysis_.reanalyse = 1;
  g.denoiserView.Mode = 1;
  process_.updateSpectrumRange = 1;
  InitDenoiserGraph();
  g.ClearGraphHistory();
  CheckNoiseReanalysis();
}

void CDSP1::InitDenoiserGraph(const GraphRect* controlRect) {
  if (engine_ == nullptr) return;
  GraphLayout& l = engine_->Graph().layout;
  l.homeRect = controlRect != nullptr ? *controlRect : GraphRect{0, 10, 0, 10};
  l.workingRect = l.homeRect;
  // Colour values with red in the low byte. The curves of sets 2 and 3 and
  // every Out curve are the same colours here: the display has no palette
  // to take nearest colours from.
  uint32_t* c = l.colours;
  c[kGraphBackground] = 0x000000;
  c[kGraphGrid] = 0x008000;
  c[kGraphFilter1] = 0x0000FF;
  c[kGraphIn1] = 0x00FFFF;
  for (int i : {kGraphOut1, kGraphOut2, kGraphOut3}) c[i] = 0xFFFF00;
  for (int i : {kGraphFilter2, kGraphFilter3}) c[i] = 0x0000FF;
  for (int i : {kGraphIn2, kGraphIn3}) c[i] = 0x00FFFF;
  l.hzTicks = 5;
  l.noteTicks = 12;
  l.levelDivisions = 4;
  l.gainDivisions = 8;
  process_.levelReference = 1000.0f;
}

void CDSP1::BackupNoiseSpectra(ProjektInfo* p) {
  if (engine_ == nullptr || engine_->Bridge() == nullptr) return;
  if (p != nullptr) (void)AnalyseNoiseProject(p);
  CDSPParamBridge& b = *engine_->Bridge();
  const int32_t n = engine_->FFTLength();
  b.SetDenoiserParameter("NoisePrintFFTSize", static_cast<float>(n));
  b.SetDenoiserParameter("SpektrMinBackup", b.GetDenoiserParameter("SpektrMin"));
  b.SetDenoiserParameter("SpektrMaxBackup", b.GetDenoiserParameter("SpektrMax"));
  const int32_t half = n / 2;
  for (int32_t id = 11; id <= 13; ++id) {
    int32_t from = 0, to = 0;
    const float* source = b.GetBuffer(id, half, &from);
    float* backup = b.GetBuffer(id + 3, half, &to);
    if (source == nullptr || backup == nullptr || from < half || to < half) continue;
    std::copy(source, source + half, backup);
  }
}

void CDSP1::RestoreNoiseSpectra() {
  if (engine_ == nullptr || engine_->Bridge() == nullptr) return;
  CDSPParamBridge& b = *engine_->Bridge();
  b.SetDenoiserParameter("SpektrMin", b.GetDenoiserParameter("SpektrMinBackup"));
  b.SetDenoiserParameter("SpektrMax", b.GetDenoiserParameter("SpektrMaxBackup"));
  const int32_t half = engine_->FFTLength() / 2;
  int32_t from = 0, to = 0;
  const float* backup = b.GetBuffer(16, half, &from);
  float* analysis = b.GetBuffer(13, half, &to);
  if (backup != nullptr && analysis != nullptr && from >= half && to >= half)
    std::copy(backup, backup + half, analysis);
  if (g_hooks.repaintDenoiserGraph != nullptr) (void)g_hooks.repaintDenoiserGraph();
}

void CDSP1::CheckNoiseReanalysis() {
  if (engine_ == nullptr) return;
  const SpectrumViewSettings& v = engine_->Graph().denoiserView;
  analysis_.reanalyse = v.Filter_Precision == analysis_.lastPrecisionCopy && v.Resolution == analysis_.lastFftSize &&
                                analysis_.lastListChoice == analysis_.listChoice
                            ? 0
                            : 1;
}

bool CDSP1::AnalyseNoiseChannel(const float* samples, int64_t count, int32_t stride, bool second, float* target) {
  const SpectrumViewSettings& v = engine_->Graph().denoiserView;
  analysis_.secondChannelAnalysed = second ? 1 : 0;
  analysis_.lastFftSize = v.Resolution;
  analysis_.lastPrecision = analysis_.lastPrecisionCopy = v.Filter_Precision;
  analysis_.lastListChoice = analysis_.listChoice;
  analysis_.lastListChoiceAtRun = analysis_.listChoiceAtRun;
  if (analysis_.reanalyse != 1 && process_.forceAnalysis != 1) return true;
  const int32_t half = engine_->FFTLength() / 2;
  std::fill(target, target + half, 0.0f);
  return engine_->EstimateNoisePrint(samples, count, stride, target);
}

bool CDSP1::AnalyseNoiseProject(ProjektInfo* p) {
  if (engine_ == nullptr || engine_->Bridge() == nullptr || p == nullptr) return false;
  rx::SampleInfo* s1 = rx::ListFirstAs<rx::SampleInfo>(&p->pi_Samples);
  if (s1 == nullptr) return false;
  if (stages_ != nullptr) stages_->PrepareStages();
  const int32_t n = engine_->FFTLength();
  const int32_t half = n / 2;
  // The engine-side check: a forced analysis always runs.
  if (analysis_.forceReanalysis != 0) {
    analysis_.reanalyse = 1;
  } else {
    const SpectrumViewSettings& v = engine_->Graph().denoiserView;
    analysis_.reanalyse = analysis_.lastPrecision == v.Filter_Precision &&
                                  v.Filter_Precision == analysis_.lastPrecisionCopy &&
                                  v.Resolution == analysis_.lastFftSize && analysis_.lastListChoice == analysis_.listChoice
                              ? 0
                              : 1;
  }
  const int64_t count = AnalysedPrintFrames(SampleFrames(s1));
  CDSPParamBridge& b = *engine_->Bridge();
  int32_t countA = 0, countB = 0;
  float* a = b.GetBuffer(11, n + 2, &countA);
  float* bb = b.GetBuffer(12, n + 2, &countB);
  if (a == nullptr || bb == nullptr || countA < half || countB < half) return false;
  std::vector<float>& mean = analysis_.meanSpectrum;
  if (mean.size() < static_cast<size_t>(n + 2)) mean.resize(static_cast<size_t>(n + 2), 0.0f);
  std::vector<float> frames;
  const bool mono = s1->si_Channels == 1;
  bool analysed = false;
  if (mono && p->pi_Mode <= 1) {
    if (!ReadFrames(s1, count, &frames)) return false;
    analysed = AnalyseNoiseChannel(frames.data(), count, 1, false, mean.data());
    std::copy(mean.begin(), mean.begin() + half, a);
    std::copy(mean.begin(), mean.begin() + half, bb);
  } else {
    if (mono) {
      rx::SampleInfo* s2 = rx::ListNextAs(s1);
      if (!ReadFrames(s1, count, &frames)) return false;
      analysed = AnalyseNoiseChannel(frames.data(), count, 1, false, a);
      if (analysed && s2 != nullptr && ReadFrames(s2, std::min(count, SampleFrames(s2)), &frames))
        analysed = AnalyseNoiseChannel(frames.data(), std::min(count, SampleFrames(s2)), 1, true, bb);
    } else {
      if (!ReadFrames(s1, count, &frames)) return false;
      analysed = AnalyseNoiseChannel(frames.data(), count, 2, false, a);
      if (analysed) analysed = AnalyseNoiseChannel(frames.data() + 1, count, 2, true, bb);
    }
    for (int32_t i = 0; i < half; ++i) mean[static_cast<size_t>(i)] = (a[i] + bb[i]) * 0.5f;
  }
  // The analysis spectrum the view draws and the curve is scaled from.
  int32_t countC = 0;
  if (float* c = b.GetBuffer(13, n + 2, &countC); c != nullptr && countC >= half && analysis_.reanalyse == 1)
    std::copy(mean.begin(), mean.begin() + half, c);
  noiseCurve_.assign(static_cast<size_t>(n), 0.0f);
  RefreshNoiseCurve();
  return analysed;
}

void CDSP1::RefreshNoiseCurve() {
  if (engine_ == nullptr || engine_->Bridge() == nullptr) return;
  const int32_t n = engine_->Graph().denoiserView.Resolution / 2;
  if (n < 1) return;
  CDSPParamBridge& b = *engine_->Bridge();
  int32_t count = 0;
  const float* analysis = b.GetBuffer(13, n, &count);
  if (analysis == nullptr || count < n) return;
  if (noiseCurve_.size() < static_cast<size_t>(2 * n)) noiseCurve_.resize(static_cast<size_t>(2 * n), 0.0f);
  const float strength = b.GetDenoiserParameter("ampfaktor");
  for (int32_t i = 0; i < n; ++i) noiseCurve_[static_cast<size_t>(i)] = strength * analysis[i];
  const int32_t width = static_cast<int32_t>(time_.Smooth);
  if (width > 0) {
    std::vector<float> spare(noiseCurve_.begin(), noiseCurve_.begin() + n);
    spare.push_back(0.0f);
    SmoothSpectrumBlocks(spare.data(), noiseCurve_.data(), nullptr, 2 * n, width);
  }
  if (g_hooks.repaintDenoiserGraph != nullptr) (void)g_hooks.repaintDenoiserGraph();
}

void CDSP1::Commit() {
  CheckNoiseReanalysis();
  ActivateWindow(project_);
}

bool CDSP1::Discard() { return ActivateWindow(project_); }

void CDSP1::SetDenoising(bool on) {
  if (engine_ != nullptr && engine_->Bridge() != nullptr)
    engine_->Bridge()->SetDenoiserParameter("bypflag", on ? 0.0f : 1.0f);
}

bool CDSP1::IsInverse() {
  return engine_ != nullptr && engine_->Bridge() != nullptr &&
         engine_->Bridge()->GetDenoiserParameter("inversflag") != 0.0f;
}

void CDSP1::SetInverse(bool on) {
  ActivateWindow(project_);
  if (engine_ != nullptr && engine_->Bridge() != nullptr)
    engine_->Bridge()->SetDenoiserParameter("inversflag", on ? 1.0f : 0.0f);
}
