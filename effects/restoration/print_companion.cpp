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
#include "effects/compute/magnitude_curves.h"
#include "engine/core/lists.h"
#include "engine/core/records.h"
#include "engine/playback/track_meters.h"
#include "engine/project/projects.h"

namespace {
// One set for the whole program. Its functions may be null, so activateProjectWindow and
// activeProject are tested before they are called.
DenoiserCompanionHooks g_hooks;

bool ActivateWindow(ProjektInfo* p) {
  return g_hooks.activateProjectWindow != nullptr && p != nullptr && g_hooks.activateProjectWindow(p);
}

}  // namespace

// The repaint function is also passed on to the engine class, so a new one takes effect there only
// through another call of this.
void SetDenoiserCompanionHooks(const DenoiserCompanionHooks& hooks) {
  g_hooks = hooks;
  CDSPEngine::SetDenoiserGraphRepaint(hooks.repaintDenoiserGraph);
}
bool ActivateNoisePrintWindow(ProjektInfo* p) { return ActivateWindow(p); }
const DenoiserCompanionHooks& GetDenoiserCompanionHooks() { return g_hooks; }

// These accessors, down to NoiseCurve, dereference engine_ without a test and so need an engine.
// Those that return a plain reference let the caller change the engine's own state directly.
DenoiseAnalysisState& CDSP1::Analysis() { return engine_->DenoiseAnalysis(); }
DenoiserProcessState& CDSP1::ProcessState() { return engine_->DenoiserProcess(); }
int32_t CDSP1::MarkedRangeMode() const { return engine_->DenoiserRun().markedRangeMode; }
DenoiserTimeSettings& CDSP1::TimeSettings() { return engine_->DenoiserTime(); }
const DenoiserTarget& CDSP1::Target() const { return engine_->DenoiserViewTarget(); }
std::vector<float>& CDSP1::NoiseCurve() { return engine_->Graph().info.noiseCurve; }

CDSP1::~CDSP1() = default;  // the print project stays with the program, as a preparation leaves it

// Needs an engine; PrepareForProject tests for it before calling. The view's resolution and both
// process sizes take the engine's present FFT length, so the three agree at the start.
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
  DenoiserProcessState& process = engine_->DenoiserProcess();
  process.inputFftSize = process.outputFftSize = n;
  DenoiserTimeSettings& time = engine_->DenoiserTime();
  time.Attack = 1.0f;
  time.Release = 10.0f;
  time.Smooth = 1.0f;
  time.cleanupBase = -65.0f;
  g.mapping.zoomLevel = 0;
  g.mapping.savedZoomLevel = 0;
}

// The project and its ownership are read before HoldPrintProject lets go of them, and the closing
// comes last, when this object no longer refers to the project.
void CDSP1::CloseNoisePrintProject() {
  ProjektInfo* p = LivePrintProject();
  const bool owned = ownsPrintProject_;
  // Both pointers can name the same project; the second would dangle after the close, so it is
  // compared and cleared while the first is still set.
  if (noiseSampleProject_ == noisePrintProject_) noiseSampleProject_ = nullptr;
  HoldPrintProject(nullptr, false);
  // The user's "NoiseSample" stays open with whatever it holds.
  if (p != nullptr && owned) rx::CloseProjekt(p, 1);
}

// Adopting the project already held changes nothing, its ownership included. Without that test the
// close below could close the very project being adopted. A null p just lets go of the present
// one.
void CDSP1::AdoptNoisePrintProject(ProjektInfo* p) {
  if (p != nullptr && p == LivePrintProject()) return;
  CloseNoisePrintProject();
  HoldPrintProject(p, true);
}

// Binds the companion to the active project, which may be null, and resets what belonged to the
// last one. The project is fetched first because the graph's sample rate and the view target are
// taken from it; the reanalysis check comes last because it compares values set on the way.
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
  // The close above clears this pointer only if it named the print project; here it is dropped in
  // either case.
  noiseSampleProject_ = nullptr;
  engine_->DenoiserRun().markedRangeMode = 1;
  SpectrumGraph& g = engine_->Graph();
  g.mapping.sampleRate = project_ != nullptr ? rx::GetProjectSampleRate(project_) : 1;
  g.info.wholeMaterialAnalysed = 0;
  engine_->DenoiserViewTarget() = DenoiserTarget{nullptr, project_};
  DenoiseAnalysisState& analysis = engine_->DenoiseAnalysis();
  // No FFT length is -100, so the comparison with Resolution in CheckNoiseReanalysis below fails
  // and reanalyse ends up as 1.
  analysis.lastFftSize = -100;
  analysis.lastPrecision = -100;
  analysis.reanalyse = 1;
  g.denoiserView.Mode = 1;
  engine_->DenoiserProcess().updateSpectrumRange = 1;
  InitDenoiserGraph();
  engine_->ClearDenoiserHistory();
  CheckNoiseReanalysis();
}

// Without a rectangle, as PrepareForProject calls it, a small placeholder is set. Each call also
// puts the working rectangle back to the home one, so any change made to it is lost.
void CDSP1::InitDenoiserGraph(const GraphRect* controlRect) {
  if (engine_ == nullptr) return;
  GraphLayout& l = engine_->Graph().layout;
  l.homeRect = controlRect != nullptr ? *controlRect : GraphRect{0, 10, 0, 10};
  l.workingRect = l.homeRect;
  // Colour values with red in the low byte. The curves of sets 2 and 3 and
  // every Out curve are the same colours here: the display has no palette
  // to take nearest colours from.
  uint32_t* c = l.colours;
  // With red in the low byte, 0x0000FF is red, 0x00FFFF yellow and 0xFFFF00 cyan.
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
  engine_->DenoiserProcess().levelReference = 1000.0f;
}

// With a null p the spectra are saved as they stand. The analysis result is ignored, so after a
// failed analysis whatever the buffers then hold is saved.
void CDSP1::BackupNoiseSpectra(ProjektInfo* p) {
  if (engine_ == nullptr || engine_->Bridge() == nullptr) return;
  if (p != nullptr) (void)AnalyseNoiseProject(p);
  CDSPParamBridge& b = *engine_->Bridge();
  // Read after the analysis, so the stored size is the length the engine has once that is done.
  const int32_t n = engine_->FFTLength();
  b.SetDenoiserParameter("NoisePrintFFTSize", static_cast<float>(n));
  b.SetDenoiserParameter("SpektrMinBackup", b.GetDenoiserParameter("SpektrMin"));
  b.SetDenoiserParameter("SpektrMaxBackup", b.GetDenoiserParameter("SpektrMax"));
  const int32_t half = n / 2;
  // Buffers 11, 12 and 13 go to 14, 15 and 16. A pair with a missing or short buffer is skipped
  // alone, and its backup keeps its earlier content.
  for (int32_t id = 11; id <= 13; ++id) {
    int32_t from = 0, to = 0;
    const float* source = b.GetBuffer(id, half, &from);
    float* backup = b.GetBuffer(id + 3, half, &to);
    if (source == nullptr || backup == nullptr || from < half || to < half) continue;
    std::copy(source, source + half, backup);
  }
}

// Brings back the range and the analysis spectrum, buffer 16 into 13; the backups in 14 and 15 are
// not read here. The range is restored even when the buffers are missing or too short to copy.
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
  (void)engine_->RepaintDenoiserGraph();
}

void CDSP1::CheckNoiseReanalysis() {
  if (engine_ == nullptr) return;
  const SpectrumViewSettings& v = engine_->Graph().denoiserView;
  DenoiseAnalysisState& a = engine_->DenoiseAnalysis();
  // Recomputed from scratch: 0 only when precision, resolution and list choice all match the
  // remembered values. A resolution of 4096 against a remembered 2048 gives 1, and a 1 set
  // elsewhere is lost when all three match.
  a.reanalyse = v.Filter_Precision == a.lastPrecisionCopy && v.Resolution == a.lastFftSize &&
                        a.lastListChoice == a.listChoice
                    ? 0
                    : 1;
}

bool CDSP1::AnalyseNoiseProject(ProjektInfo* p) {
  if (engine_ == nullptr || engine_->Bridge() == nullptr || p == nullptr) return false;
  if (rx::ListFirstAs<rx::SampleInfo>(&p->pi_Samples) == nullptr) return false;
  if (stages_ != nullptr) stages_->PrepareStages();
  const bool analysed = engine_->AnalyseSampleForDenoiser(p, p, 2.0, 0, -1, -1);
  const int32_t n = engine_->FFTLength();
  const int32_t half = n / 2;
  // The analysis spectrum the view draws and the curve is scaled from.
  const std::vector<float>& mean = engine_->DenoiseAnalysis().meanSpectrum;
  int32_t countC = 0;
  // More values are asked for than the half length copied, and half is enough to go on. When
  // reanalyse is not 1 after the analysis, buffer 13 keeps its content and the curve is built from
  // that.
  if (float* c = engine_->Bridge()->GetBuffer(13, n + 2, &countC);
      c != nullptr && countC >= half && mean.size() >= static_cast<size_t>(half) &&
      engine_->DenoiseAnalysis().reanalyse == 1)
    std::copy(mean.begin(), mean.begin() + half, c);
  // Zeroed first because RefreshNoiseCurve can return early; the curve is then flat instead of
  // showing the previous material.
  engine_->Graph().info.noiseCurve.assign(static_cast<size_t>(n), 0.0f);
  RefreshNoiseCurve();
  return analysed;
}

void CDSP1::RefreshNoiseCurve() {
  if (engine_ == nullptr || engine_->Bridge() == nullptr) return;
  // The bin count follows the view's resolution, not the engine's FFT length: 4096 gives 2048 bins
  // in a curve of at least 4096 values.
  const int32_t n = engine_->Graph().denoiserView.Resolution / 2;
  if (n < 1) return;
  CDSPParamBridge& b = *engine_->Bridge();
  int32_t count = 0;
  const float* analysis = b.GetBuffer(13, n, &count);
  if (analysis == nullptr || count < n) return;
  std::vector<float>& curve = engine_->Graph().info.noiseCurve;
  if (curve.size() < static_cast<size_t>(2 * n)) curve.resize(static_cast<size_t>(2 * n), 0.0f);
  const float strength = b.GetDenoiserParameter("ampfaktor");
  // Scaled from the analysis buffer each time, never from the curve itself, so repeated refreshes
  // do not multiply the strength up.
  for (int32_t i = 0; i < n; ++i) curve[static_cast<size_t>(i)] = strength * analysis[i];
  // The fraction is cut off: 0.9 gives 0 and skips the smoothing, while the default 1.0 runs it
  // with width 1.
  const int32_t width = static_cast<int32_t>(engine_->DenoiserTime().Smooth);
  if (width > 0) {
    // The smoothing gets two separate buffers, the curve and a copy of its bins with a zero
    // appended. For 2048 bins the copy holds 2049 values and the length passed is 4096.
    std::vector<float> spare(curve.begin(), curve.begin() + n);
    spare.push_back(0.0f);
    SmoothSpectrumBlocks(spare.data(), curve.data(), nullptr, 2 * n, width);
  }
  (void)engine_->RepaintDenoiserGraph();
}

// Unlike Discard, brings reanalyse into line with the current settings before the project's window
// is activated.
void CDSP1::Commit() {
  CheckNoiseReanalysis();
  ActivateWindow(project_);
}

// Reverts no setting. False also when there is no bound project or no hook to activate its window.
bool CDSP1::Discard() { return ActivateWindow(project_); }

// The parameter is a bypass, hence the reversed values: denoising on writes 0.
void CDSP1::SetDenoising(bool on) {
  if (engine_ != nullptr && engine_->Bridge() != nullptr)
    engine_->Bridge()->SetDenoiserParameter("bypflag", on ? 0.0f : 1.0f);
}

bool CDSP1::IsInverse() {
  return engine_ != nullptr && engine_->Bridge() != nullptr &&
         engine_->Bridge()->GetDenoiserParameter("inversflag") != 0.0f;
}

// The project's window is activated first, even when there is no engine or bridge to take the
// flag.
void CDSP1::SetInverse(bool on) {
  ActivateWindow(project_);
  if (engine_ != nullptr && engine_->Bridge() != nullptr)
    engine_->Bridge()->SetDenoiserParameter("inversflag", on ? 1.0f : 0.0f);
}
