/*
 * Runs the modal noise reduction dialog and hooks it into the effect system as the dialog step and
 * processor wrapper of kFxDenoiser. Most state lives in shared records reached through functions
 * (view settings, run settings, parameters, dynamics, zoom): handlers write them, SyncControls
 * copies them back to the controls and RepaintGraph draws them. Opening saves the run settings,
 * allocates buffers and analyses the remembered noise sample. Cancel restores those settings and
 * frees everything; OK keeps the buffers for the run that follows, after which the wrapped
 * processor frees the noise spectra.
 */
#include "effectui/denoise/noise_removal_window.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "effects/dsp/denoise_pass.h"
#include "effects/dsp/offline_denoise_view.h"
#include "effects/dsp/offline_fft_buffers.h"
#include "effects/dsp/offline_fft_entries.h"
#include "effects/dsp/offline_fft_files.h"
#include "effects/dsp/offline_fft_modes.h"
#include "effects/dsp/offline_fft_run.h"
#include "effects/resample/effect_samples.h"
#include "effects/restoration/offline_denoise_setup.h"
#include "effects/restoration/restoration_texts.h"
#include "effectui/denoise/noise_curve_pane.h"
#include "effectui/graphs/offline_denoiser_graph.h"
#include "effectui/fftfilter/frequency_range_dialog.h"
#include "effectui/fftfilter/play_original.h"
#include "effectui/fftfilter/dialog_rows.h"
#include "engine/core/failure.h"
#include "engine/edit/fx_apply.h"
#include "engine/edit/fx_engine.h"
#include "engine/edit/fx_kinds.h"
#include "engine/edit/fx_options.h"
#include "engine/edit/fx_preview.h"
#include "engine/import/sampledata.h"
#include "engine/mixing/effect_slots.h"
#include "engine/playback/playback_globals.h"
#include "engine/playback/transport.h"
#include "engine/project/tempprojects.h"
#include "engine/services/edit_presetmenu.h"
#include "engine/core/lists.h"
#include "engine/storage/systembase.h"
#include "platform/ui/win/environment.h"
#include "platform/base/files.h"
#include "platform/base/userbridge.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/dlg/ddx.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"
#include "effectui/services/effect_dialog_caption.h"

namespace {

using I = CDSP1_GL;
// The list entry that means "no noise sample". ChosenNoiseName also returns it when nothing is
// selected, and WaveNamed refuses it, so no project can be found under it.
constexpr const char* kBlank = " ";
constexpr int kPlayModeTest = 32;

rx::ui::dlg::DialogTemplate DenoiserTemplate() {
  constexpr DWORD list = CBS_DROPDOWNLIST | WS_TABSTOP | WS_VSCROLL, edit = ES_AUTOHSCROLL | WS_TABSTOP | WS_BORDER;
  TemplateBuilder b("Noise Reduction", 540, 312);
  b.Add("ComboBox", I::kSetupList, "", 6, 6, 190, 120, list);
  b.Pushes(200, 4, {{I::kLoadSetup, "Load Set-up", 54}, {I::kSaveSetup, "Save Set-up", 54},
      {I::kDeleteSetup, "Delete", 40}}, 4);
  b.Label("Type Noise:", 362, 6, 44);
  b.Add("ComboBox", I::kNoiseType, "", 406, 4, 126, 120, list);
  b.Label("Type Audio:", 362, 22, 44);
  b.Add("ComboBox", I::kAudioType, "", 406, 20, 126, 120, list);
  b.Frame("", 40, 40, 300, 140, I::kGraph);
  b.Add("ScrollBar", I::kZoomyBar, "", 344, 40, 8, 140, SBS_VERT);
  b.Add("ScrollBar", I::kZoomyFilterBar, "", 353, 40, 8, 140, SBS_VERT);
  b.Add("ScrollBar", I::kScrollxBar, "", 80, 194, 260, 8, SBS_HORZ);
  b.Radios(6, 228, {{I::kModeFilter, "Filter", 40}, {I::kModeStart, "Morph Start", 54},
      {I::kModeEnd, "Morph End", 50}});
  b.Radios(160, 228, {{I::kLines, "Lines", 34}, {I::kBars, "Bars", 30}});
  b.Radios(232, 228, {{I::kFreqLin, "lin", 24}, {I::kFreqLog, "log", 24}});
  b.Radios(288, 228, {{I::kDbLin, "lin", 24}, {I::kDbLog, "dB", 24}});
  b.Radios(6, 242, {{I::kKHz, "kHz", 30}, {I::kNotes, "Notes", 34}});
  b.Radios(80, 242, {{I::kEditFilter, "Filter curve", 54}, {I::kEditSpectral, "Spectral", 44}});
  b.Pushes(186, 240, {{I::kZoomOut, "Out", 24}, {I::kZoomIn, "In", 24}, {I::kZoomMax, "Max", 24},
      {I::kZoomAll, "All", 24}, {I::kResetCurve, "Reset", 30}}, 2, 12);
  b.Pushes(6, 256, {{I::kWholeSample, "All Sample", 50}, {I::kScaleMorph, "Scale", 34},
      {I::kSubDialog, "Spectrum...", 50}}, 4, 12);
  b.Label("Noise Sample:", 362, 40, 50);
  b.Add("ComboBox", I::kNoiseSample, "", 362, 50, 130, 120, list);
  b.Push(I::kLoadNoise, "...", 496, 50, 18, 12);
  b.Push(I::kPlayNoise, "Play", 516, 50, 20, 12);
  b.Label("Strength", 362, 68, 40);
  b.Radios(362, 78, {{I::kStrengthLow, "Low", 34}, {I::kStrengthAverage, "Average", 40},
      {I::kStrengthHigh, "High", 30}});
  b.Add("Edit", I::kScaleEdit, "", 474, 76, 50, 12, edit);
  b.Label("Resolution", 362, 92, 40);
  b.Radios(362, 102, {{I::kResLow, "Low", 34}, {I::kResAverage, "Average", 40}, {I::kResHigh, "High", 30}});
  b.Label("Precision", 362, 116, 40);
  b.Radios(362, 126, {{I::kPrecLow, "Low", 34}, {I::kPrecNormal, "Normal", 40}, {I::kPrecHigh, "High", 30}});
  // Plain check boxes do not toggle themselves when clicked. The click sets the precision, and
  // SyncControls then moves the mark, so the four act like one group of radio buttons.
  b.Add("Button", I::kPrec2Low, "Low", 362, 138, 34, 10, BS_CHECKBOX);
  b.Add("Button", I::kPrec2Normal, "Normal", 398, 138, 40, 10, BS_CHECKBOX);
  b.Add("Button", I::kPrec2High, "High", 440, 138, 30, 10, BS_CHECKBOX);
  b.Add("Button", I::kPrec2Test, "Test", 474, 138, 30, 10, BS_CHECKBOX);
  // A column of a labelled vertical fader over its value field (none: 0).
  auto column = [&](const char* label, short x, short labelCx, int fader, short faderX, int field, short fieldX) {
    b.Label(label, x, 154, labelCx);
    b.Add(kTrackbarClass, fader, "", faderX, 164, 20, 70, TBS_VERT | WS_TABSTOP);
    if (field != 0) b.Add("Edit", field, "", fieldX, 236, 26, 12, edit);
  };
  // No value field of its own: the fine strength goes into the noise scale, which kScaleEdit
  // shows.
  column("Fine", 362, 22, I::kStrengthFader, 362, 0, 0);
  column("Smooth", 386, 30, I::kSmoothFader, 388, I::kSmoothEdit, 386);
  column("Attack", 418, 30, I::kAttackFader, 418, I::kAttackEdit, 416);
  column("Release", 448, 30, I::kReleaseFader, 448, I::kReleaseEdit, 446);
  column("-dB", 478, 30, I::kMixFader, 478, I::kMixEdit, 476);
  // The whole-number fields under their columns, checked at OK.
  b.Add("Edit", I::kSmoothField, "", 386, 250, 26, 12, edit);
  b.Add("Edit", I::kAttackField, "", 416, 250, 26, 12, edit);
  b.Add("Edit", I::kReleaseField, "", 446, 250, 26, 12, edit);
  b.Add("Edit", I::kMixField, "", 476, 250, 26, 12, edit);
  b.Check(I::kMakeCopy, "Make copy", 6, 274, 60);
  b.Check(I::kCrossfade, "Crossfade", 70, 274, 60);
  b.Push(I::kOptions, "Options...", 134, 272, 50);
  b.Pushes(6, 290, {{I::kPlayOriginal, "Play Orig.", 50}, {I::kPreview, "Preview", 50},
      {I::kTestAll, "Test Real time", 60}, {I::kTestMono, "play Noise Sample", 70},
      {I::kTestLeft, "Left", 30}, {I::kTestRight, "Right", 30}}, 4);
  b.Push(IDOK, "OK", 400, 292, 40, 14, BS_DEFPUSHBUTTON);
  b.Push(IDCANCEL, "Cancel", 444, 292, 40);
  b.Push(57670, "Help", 488, 292, 40);
  return b.Take();
}

// The position in this table is the value stored in noiseType, so the order must stay; the same
// holds for kAudioTypes and audioType.
constexpr const char* kNoiseTypes[] = {"Hum/ Noisy Tones (low)", "Hum/ Noisy Tones (strong)", "Noise (low)",
                                       "Noise (medium)", "Noise (strong)", "Noise (very strong)",
                                       "Noise (extreme)"};
constexpr const char* kAudioTypes[] = {"Voices", "Music", "Voices (noisy)", "Music (dense)", "Music (sparse)"};

bool ChooseNrdFile(bool save, std::string* path) {
  return ChooseOfflinePresetFile(save, "(*.nrd)|*.nrd|(*.*)|*.*||", "Setup.nrd", path);
}

// Cuts at the last separator of either kind and at the last dot: "/a/Noise.Print.wav" gives
// "Noise.Print". A name without a dot comes back whole.
std::string BaseName(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

// Compares addresses and never reads through p, so a pointer to a project closed in the meantime
// may be passed. The project's kind is not looked at.
bool IsListedWave(rx::ProjektInfo* p) {
  if (p == nullptr || rx::SysBase == nullptr) return false;
  for (rx::ProjektInfo* q = rx::ListFirstAs<rx::ProjektInfo>(&rx::SysBase->sb_Projekts); q; q = rx::ListNextAs(q))
    if (q == p) return true;
  return false;
}

// When several waves share a name the first in the list wins. Projects of another kind are passed
// over even if their name matches.
rx::ProjektInfo* WaveNamed(const std::string& name) {
  if (name.empty() || name == kBlank || rx::SysBase == nullptr) return nullptr;
  for (rx::ProjektInfo* q = rx::ListFirstAs<rx::ProjektInfo>(&rx::SysBase->sb_Projekts); q; q = rx::ListNextAs(q))
    if (q->pi_Kind == rx::kProjektWave && name == q->pi_Name) return q;
  return nullptr;
}

// A pi_Mode of 2 decides alone; otherwise the first sample does. Without a project or a sample the
// answer is 1, so callers always get 1 or 2.
int Channels(rx::ProjektInfo* p) {
  if (p == nullptr) return 1;
  if (p->pi_Mode == 2) return 2;
  const rx::SampleInfo* s = rx::GetProjektSample(p, 0);
  return s != nullptr && s->si_Channels == 2 ? 2 : 1;
}

}  // namespace

CDSP1_GL::CDSP1_GL(rx::ProjektInfo* project, int context)
    : rx::CBeautyDialog(kTemplateId, nullptr, rx::BDF_PROGRAM_DEFAULT), project_(project), context_(context) {
  InitModalIndirect(DenoiserTemplate(), nullptr);
}

CDSP1_GL::~CDSP1_GL() = default;

INT_PTR CDSP1_GL::DoModal() { return rx::CBeautyDialog::DoModal(); }

// The pane's callbacks hold this dialog's pointer, which works because subDialog_ owns the pane. A
// closed pane still counts as present until the posted message has removed it, so a new one cannot
// open in between.
void CDSP1_GL::OpenSubDialog() {
  if (subDialog_ != nullptr) return;
  auto pane = std::make_unique<CFFTFILTERSUBCLASSNR_GL>(
      this, Channels(project_) == 1, [this](bool reanalyse) { OnViewChanged(reanalyse); },
      [this] {
        if (CWnd* ok = GetDlgItem(IDOK)) ok->EnableWindow(TRUE);
        // The window is gone; the object goes once its handler returned.
        PostMessage(WM_APP + 66, 0, 0);
      });
  // On failure the local pointer drops the pane, and OK stays enabled because it is disabled only
  // after success.
  if (!pane->CreateModeless()) return;
  subDialog_ = std::move(pane);
  if (CWnd* ok = GetDlgItem(IDOK)) ok->EnableWindow(FALSE);
}

// The order carries the data: the analysis renews the noise spectrum, the curve is built from it,
// then controls and graph show the result. Without a noise sample the analysis is left out and the
// rest still runs.
void CDSP1_GL::OnViewChanged(bool reanalyse) {
  if (reanalyse && noiseProject_ != nullptr)
    (void)AnalyseNoiseSampleForView(noiseProject_, 2.0f, OfflineRecordedRate(), true);
  NoiseReanalysisNeeded();
  (void)UpdateNoiseCurve();
  SyncControls();
  RepaintGraph();
}

void CDSP1_GL::RefreshViewRadios() {
  const OfflineSpectralSettings& s = OfflineViewSettings();
  Check(kModeFilter, s.Mode == 1);
  Check(kModeStart, s.Mode == 2);
  Check(kModeEnd, s.Mode == 3);
  TickSpectrumViewChoices(GetSafeHwnd(), {kLines, kBars, kFreqLin, kFreqLog, kDbLin, kDbLog}, s);
  Check(kKHz, s.Notes_vs_kHz == 1);
  // Unchecked before the linear axis disables it, enabled before the
  // logarithmic one checks it again.
  if (s.Notes_vs_kHz != 2) Check(kNotes, false);
  EnableNoteAxisButton(s.Freq_lin_vs_log == 2);
  Check(kNotes, s.Notes_vs_kHz == 2);
  Check(kEditFilter, s.Edit_Mode == 2);
  Check(kEditSpectral, s.Edit_Mode == 3);
}

void CDSP1_GL::EnableNoteAxisButton(bool on) {
  // A checked note axis stays usable: the user must be able to leave it.
  CWnd* n = GetDlgItem(kNotes);
  if (n != nullptr && n->SendMessage(BM_GETCHECK, 0, 0) != BST_CHECKED) n->EnableWindow(on);
}

// Setting the mark by message raises no BN_CLICKED, so SyncControls may call this from inside a
// click handler without starting it again.
void CDSP1_GL::Check(int id, bool on) const {
  if (CWnd* w = GetDlgItem(id)) w->SendMessage(BM_SETCHECK, on ? BST_CHECKED : 0);
}

void CDSP1_GL::SetText(int id, const std::string& text) const {
  if (CWnd* w = GetDlgItem(id)) w->SetWindowText(text.c_str());
}

std::string CDSP1_GL::Text(int id) const {
  char buffer[16] = {};
  if (CWnd* w = GetDlgItem(id)) w->GetWindowText(buffer, 11);  // at most ten characters
  return buffer;
}

// The steps depend on each other: the run's settings are saved before anything writes them,
// first-open values are set before they are copied to the run, and graph and buffers exist before
// OnShowing analyses and paints.
BOOL CDSP1_GL::OnInitDialog() {
  const BOOL r = rx::CBeautyDialog::OnInitDialog();
  OfflineDenoiserViewState& v = OfflineDenoiserView();
  // Cancel gives the run's settings back as they were; the filter and the
  // dehisser share them.
  runSettingsBefore_ = OfflineSettings();
  if (v.firstOpenPending) SetOfflineDenoiserFirstOpenValues();
  OfflineSpectralSettings& s = OfflineViewSettings();
  // Each opening starts in filter mode, whichever mode the last one ended in.
  s.Mode = 1;
  // The run, its test and its preview take N and Precision from the run's
  // settings: they must be the ones this dialog shows.
  if (IsOfflineFftSize(s.Resolution)) OfflineSettings().Resolution = s.Resolution;
  SetDenoisePrecision(s.Filter_Precision);
  OfflineBuffers().fresh = 1;
  // Values no setting can have: the first preview runs and the noise
  // sample is analysed again.
  DenoiseDynamics& d = OfflineDenoiseDynamics();
  d.lastAttack = d.lastRelease = d.lastSmooth = d.lastMix = -100;
  OfflineDenoiseParams& p = OfflineDenoise();
  p.analysedFftSize = -110;
  p.analysedPrecision[0] = p.analysedPrecision[1] = -110;
  p.reanalyse = 1;
  testPlaying_ = false;
  wholeSampleUsed_ = false;
  // No project, or one without a rate, counts as 44100, so the graph and the analysis never get a
  // rate of zero.
  const int32_t rate = project_ != nullptr && project_->pi_Rate > 0 ? project_->pi_Rate : 44100;
  OfflineRecordedRate() = rate;
  InitOfflineDenoiserGraph(GetSafeHwnd(), rate);
  ClearOfflineDenoiserDrawing();
  (void)AllocNoiseSpectra(s.Resolution);
  (void)AllocOfflineSpectralBuffers();
  UpdateNoiseScale();
  {
    // Room for the graph, its legend rows and the listening buttons.
    RECT w;
    GetWindowRect(&w);
    // Grows but never shrinks: a window 400 high becomes 446, one of 500 stays. Width and place
    // are kept.
    if (w.bottom - w.top < 446) SetWindowPos(nullptr, 0, 0, w.right - w.left, 446, SWP_NOMOVE | SWP_NOZORDER);
  }
  // An earlier preview clip must be gone before this dialog makes its own. Closing can fail, hence
  // the second question to GetPreviewProjekt.
  if (rx::ProjektInfo* old = rx::GetPreviewProjekt()) {
    rx::CloseProjektAndFiles(old);
    if (rx::GetPreviewProjekt() != nullptr) {
      (void)rx::ShowMessageText(RestorationText(21398, "Old Clip cannot be closed!").c_str(), 0x10);
      return r;
    }
  }
  auto range = [&](int id, int lo, int hi, int page) {
    if (CWnd* f = GetDlgItem(id)) {
      f->SendMessage(TBM_SETRANGEMIN, FALSE, lo);
      f->SendMessage(TBM_SETRANGEMAX, FALSE, hi);
      f->SendMessage(TBM_SETPAGESIZE, 0, page);
    }
  };
  // The fader cannot hold a negative number as used here, so 0 to 40 stands for strengthFine from
  // -20 to 20. On the mix fader the end value 40 stands for no mixing.
  range(kStrengthFader, 0, 40, 20);
  range(kMixFader, 0, 40, 20);
  range(kSmoothFader, 0, 20, 20);
  range(kAttackFader, 0, 100, 50);
  range(kReleaseFader, 0, 100, 50);
  auto bar = [&](int id, int hi) {
    if (CWnd* b = GetDlgItem(id)) b->SendMessage(SBM_SETRANGE, 0, hi);
  };
  bar(kZoomyBar, 1000);
  bar(kZoomyFilterBar, 1000);
  bar(kScrollxBar, 10000);
  SetViewScrollBars();
  for (const char* t : kNoiseTypes)
    if (CWnd* w = GetDlgItem(kNoiseType)) w->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
  for (const char* t : kAudioTypes)
    if (CWnd* w = GetDlgItem(kAudioType)) w->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
  RefreshPresetList();
  const bool renderedArrangement =
      project_ != nullptr && project_->pi_Kind == rx::kProjektVirtual && (project_->pi_Flags & 0x4000000) != 0;
  // A copy is offered in context 1 only, and not for a virtual project that carries the tested
  // flag.
  const bool copyShown = context_ == 1 && !renderedArrangement;
  if (CWnd* w = GetDlgItem(kMakeCopy)) w->ShowWindow(copyShown ? SW_SHOW : SW_HIDE);
  ShowDestructOptionsButton(GetSafeHwnd(), context_ == 1);
  if (CWnd* w = GetDlgItem(kCrossfade)) w->ShowWindow(SW_HIDE);
  Check(kMakeCopy, makeCopy_);
  // What the first showing does; done here so that the dialog is complete
  // whether or not the platform sends a show message before the first
  // paint.
  OnShowing();
  return r;
}

// Entry 0 is the given wave, or kBlank if there is none, and is selected at the end; callers pick
// a sample by passing it here. The edited project, the preview clip and projects that are no waves
// are left out, and first is not listed twice. IsListedWave runs before pi_Name is read, because
// first may no longer be open.
void CDSP1_GL::FillNoiseList(rx::ProjektInfo* first) {
  CWnd* list = GetDlgItem(kNoiseSample);
  if (list == nullptr) return;
  list->SendMessage(CB_RESETCONTENT);
  const bool firstListed = first != nullptr && IsListedWave(first);
  list->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(firstListed ? first->pi_Name : kBlank));
  rx::ProjektInfo* preview = rx::GetPreviewProjekt();
  if (rx::SysBase != nullptr)
    for (rx::ProjektInfo* q = rx::ListFirstAs<rx::ProjektInfo>(&rx::SysBase->sb_Projekts); q; q = rx::ListNextAs(q)) {
      if (q == project_ || q == first || q == preview || q->pi_Kind != rx::kProjektWave) continue;
      list->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(q->pi_Name));
    }
  list->SendMessage(CB_SETCURSEL, 0);
}

// The sample is remembered by name, since its project may have been closed between two openings.
// If the name now belongs to the project being edited, the list starts blank.
void CDSP1_GL::OnShowing() {
  OfflineDenoiserViewState& v = OfflineDenoiserView();
  rx::ProjektInfo* remembered = WaveNamed(v.noiseSampleName);
  FillNoiseList(remembered != project_ ? remembered : nullptr);
  // OnInitDialog has tested the same flag earlier in this opening, so it can be cleared here and
  // not before.
  if (v.firstOpenPending) {
    ApplyTypePreset();
    v.firstOpenPending = false;
  }
  // Allocates and analyses for the values the preset may just have set; the controls are filled
  // afterwards.
  RefreshNoiseSampleChoice();
  SyncControls();
  rx::SetEffectDialogCaption(GetSafeHwnd(), 1, -1, nullptr);
}

// A missing list, no selection and the blank entry all give kBlank, so callers need a single
// comparison.
std::string CDSP1_GL::ChosenNoiseName() const {
  CWnd* list = GetDlgItem(kNoiseSample);
  if (list == nullptr) return kBlank;
  const LRESULT at = list->SendMessage(CB_GETCURSEL);
  if (at < 0) return kBlank;
  char text[300] = {};
  list->SendMessage(CB_GETLBTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(text));
  return text;
}

// A blank choice leaves noiseProject_ and the remembered name as they were, but no analysis runs
// for it. A named choice sets the project here, in the shared run setting and, by name, for the
// next opening.
void CDSP1_GL::RefreshNoiseSampleChoice() {
  const std::string name = ChosenNoiseName();
  OfflineDenoiseParams& p = OfflineDenoise();
  if (name != kBlank) {
    if (rx::ProjektInfo* n = WaveNamed(name)) {
      noiseProject_ = n;
      OfflineDenoiseNoiseSample() = n;
      OfflineDenoiserView().noiseSampleName = name;
    }
  }
  // Preview compares this position with the one of the last run to tell whether its clip still
  // fits.
  if (CWnd* list = GetDlgItem(kNoiseSample)) p.noiseSampleIndex = static_cast<int32_t>(list->SendMessage(CB_GETCURSEL));
  (void)AllocOfflineSpectralBuffers();
  if (name != kBlank && noiseProject_ != nullptr)
    (void)AnalyseNoiseSampleForView(noiseProject_, 2.0f, OfflineRecordedRate(), true);
  (void)UpdateNoiseCurve();
  RepaintGraph();
}

// Setting a fader by message sends no scroll message, so OnFader is not entered. strengthFine is
// shifted by 20: -20 stands at 0, 0 in the middle, 20 at 40.
void CDSP1_GL::RefreshFaders() {
  const OfflineDenoiseParams& p = OfflineDenoise();
  const DenoiseDynamics& d = OfflineDenoiseDynamics();
  auto pos = [&](int id, int v) {
    if (CWnd* f = GetDlgItem(id)) f->SendMessage(TBM_SETPOS, TRUE, v);
  };
  pos(kStrengthFader, p.strengthFine + 20);
  pos(kMixFader, d.mix);
  pos(kAttackFader, d.attack);
  pos(kReleaseFader, d.release);
  pos(kSmoothFader, d.smooth);
}

// Copies the shared records into the controls. syncing_ is up meanwhile, because each SetText
// raises EN_CHANGE and OnEditChange would store the shown text as if it had been typed. It also
// runs at every paint, so it must not depend on which control changed.
void CDSP1_GL::SyncControls() {
  syncing_ = true;
  const OfflineSpectralSettings& s = OfflineViewSettings();
  const OfflineDenoiserViewState& v = OfflineDenoiserView();
  OfflineDenoiseParams& p = OfflineDenoise();
  const DenoiseDynamics& d = OfflineDenoiseDynamics();
  const int32_t pr = s.Filter_Precision;
  Check(kPrecLow, pr == 8);
  Check(kPrecNormal, pr == 3);
  Check(kPrecHigh, pr == 4);
  // This box also stands for 2, which kPrecLow does not show. 10 ticks kPrec2Test alone and leaves
  // the three radio buttons clear.
  Check(kPrec2Low, pr == 8 || pr == 2);
  Check(kPrec2Normal, pr == 3);
  Check(kPrec2High, pr == 4);
  Check(kPrec2Test, pr == 10);
  Check(kResLow, p.resolution == 1);
  Check(kResAverage, p.resolution == 2);
  Check(kResHigh, p.resolution == 3);
  Check(kStrengthLow, v.strengthLevel == 1);
  Check(kStrengthAverage, v.strengthLevel == 2);
  Check(kStrengthHigh, v.strengthLevel == 3);
  RefreshViewRadios();
  // The mix edit shows 100 for "no mixing" and is never read back from it.
  SetText(kMixEdit, d.mix == 40 ? "100" : std::to_string(d.mix));
  SetText(kSmoothEdit, std::to_string(d.smooth));
  SetText(kReleaseEdit, std::to_string(d.release));
  SetText(kAttackEdit, std::to_string(d.attack));
  // The scale is computed anew from the strength values before it is printed, so the edit and the
  // Fine fader agree.
  UpdateNoiseScale();
  char scale[64];
  std::snprintf(scale, sizeof scale, "%f", p.noiseScale);
  SetText(kScaleEdit, scale);
  NoiseReanalysisNeeded();
  if (CWnd* w = GetDlgItem(kNoiseType)) w->SendMessage(CB_SETCURSEL, static_cast<WPARAM>(v.noiseType));
  if (CWnd* w = GetDlgItem(kAudioType)) w->SendMessage(CB_SETCURSEL, static_cast<WPARAM>(v.audioType));
  RefreshFaders();
  SyncValueFields();
  syncing_ = false;
}

// Writes a field only when its value differs from the one written last. Since SyncControls runs at
// every paint, a plain write would wipe out digits the user is still typing. Here too a mix of 40
// appears as 100.
void CDSP1_GL::SyncValueFields() {
  const DenoiseDynamics& d = OfflineDenoiseDynamics();
  auto field = [&](int id, int& shown, int value) {
    if (shown == value) return;
    shown = value;
    SetText(id, std::to_string(value));
  };
  field(kAttackField, attackShown_, d.attack);
  field(kReleaseField, releaseShown_, d.release);
  field(kSmoothField, smoothShown_, d.smooth);
  field(kMixField, mixShown_, d.mix == 40 ? 100 : d.mix);
}

void CDSP1_GL::DoDataExchange(CDataExchange* dx) {
  rx::CBeautyDialog::DoDataExchange(dx);
  // Only OK reads the fields back; the dialog's own writes go through
  // SyncValueFields.
  if (!dx->m_bSaveAndValidate) return;
  // Each range check directly follows the read of its field, so a refusal concerns that field. It
  // ends the exchange, and UpdateData in OnOk returns false.
  DDX_Text(dx, kAttackField, attackShown_);
  DDV_MinMaxInt(dx, attackShown_, 0, 100);
  DDX_Text(dx, kReleaseField, releaseShown_);
  DDV_MinMaxInt(dx, releaseShown_, 0, 100);
  DDX_Text(dx, kSmoothField, smoothShown_);
  DDV_MinMaxInt(dx, smoothShown_, 0, 20);
  DDX_Text(dx, kMixField, mixShown_);
  // Accepts up to 100, though a mix ends at 40, because the field shows 100 for "no mixing"; OnOk
  // cuts larger numbers to 40.
  DDV_MinMaxInt(dx, mixShown_, 0, 100);
}

// Entry 0 is selected after every refill, and the load and delete handlers both ignore entry 0, so
// a refill never leads to a set-up being loaded or deleted.
void CDSP1_GL::RefreshPresetList() {
  CWnd* list = GetDlgItem(kSetupList);
  if (list == nullptr) return;
  list->SendMessage(CB_RESETCONTENT);
  for (const std::string& name : OfflinePresetList("*.nrd"))
    list->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
  list->SendMessage(CB_SETCURSEL, 0);
}

// A file that is gone is passed over silently. The buffers are allocated after the set-up is
// applied, as it may bring another size, and before the new analysis fills them.
void CDSP1_GL::LoadSetup(const std::string& path, bool fromList) {
  if (!rx::platform::FileExists(path)) return;
  ApplyOfflineDenoiseSetup(ReadOfflineDenoiseSetup(path));
  (void)AllocOfflineSpectralBuffers();
  SyncControls();
  NoiseReanalysisNeeded();
  RefreshNoiseSampleChoice();
  if (fromList) RepaintGraph();
}

void CDSP1_GL::RepaintGraph() {
  CWnd* area = GetDlgItem(kGraph);
  if (area != nullptr && area->IsWindowVisible()) area->ShowWindow(SW_HIDE);  // the graph paints in its place
  OfflineDenoiserGraphState& g = OfflineDenoiserGraph();
  const GraphRect& r = g.graph.layout.workingRect;
  const int32_t n = OfflineViewSettings().Resolution;
  // The paint call must stay left of the "||": the other way round it would be skipped once
  // graphPainted_ is true. The flag stays set after the first successful paint.
  graphPainted_ = PaintOfflineDenoiserGraph(r.left, r.right, GetSafeHwnd(), n, 5000.0f, 1).painted || graphPainted_;
}

// Finds the fader by its window handle; a scroll message from another control changes nothing and
// repaints nothing.
void CDSP1_GL::OnFader(HWND from) {
  auto is = [&](int id) {
    CWnd* w = GetDlgItem(id);
    return w != nullptr && w->GetSafeHwnd() == from;
  };
  auto pos = [&](int id) { return static_cast<int>(GetDlgItem(id)->SendMessage(TBM_GETPOS)); };
  OfflineDenoiseParams& p = OfflineDenoise();
  DenoiseDynamics& d = OfflineDenoiseDynamics();
  if (is(kStrengthFader)) {
    // Fader position 25 gives a fine strength of 5. The scale is derived before the curve, which
    // is drawn with it.
    p.strengthFine = static_cast<int16_t>(pos(kStrengthFader) - 20);
    UpdateNoiseScale();
    (void)UpdateNoiseCurve();
  } else if (is(kSmoothFader)) {
    d.smooth = static_cast<int16_t>(pos(kSmoothFader));
    (void)UpdateNoiseCurve();
  } else if (is(kAttackFader)) {
    d.attack = static_cast<int16_t>(pos(kAttackFader));
  } else if (is(kReleaseFader)) {
    d.release = static_cast<int16_t>(pos(kReleaseFader));
  } else if (is(kMixFader)) {
    d.mix = static_cast<int16_t>(pos(kMixFader));
  } else {
    return;
  }
  SyncControls();
  RepaintGraph();
}

// Inverse of OnViewScroll: a Zoomy of 300 puts the bar at 700. The horizontal bar counts tenths,
// so a Scrollx of 250.5 stands at (1000 - 250.5) * 10 = 7495.
void CDSP1_GL::SetViewScrollBars() {
  const OfflineSpectralSettings& s = OfflineViewSettings();
  auto pos = [&](int id, int value) {
    if (CWnd* b = GetDlgItem(id)) b->SendMessage(SBM_SETPOS, static_cast<WPARAM>(value), TRUE);
  };
  pos(kZoomyBar, 1000 - s.Zoomy);
  pos(kZoomyFilterBar, 1000 - static_cast<int>(s.Zoomy_Filter));
  pos(kScrollxBar, static_cast<int>(std::trunc((1000.0f - s.Scrollx) * 10.0f)));
}

// False means the message came from none of the three view bars, and WindowProc then offers it to
// OnFader. True also covers scroll codes that move nothing.
bool CDSP1_GL::OnViewScroll(HWND from, unsigned code, int thumb) {
  const int id = from != nullptr ? ::GetDlgCtrlID(from) : 0;
  if (id != kZoomyBar && id != kZoomyFilterBar && id != kScrollxBar) return false;
  CWnd* b = GetDlgItem(id);
  const int hi = id == kScrollxBar ? 10000 : 1000;
  // Line and page steps start from the bar's own position; only the thumb codes carry a new one.
  int pos = static_cast<int>(b->SendMessage(SBM_GETPOS));
  switch (code) {
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: pos = thumb; break;
    case SB_LINEUP: pos -= 1; break;
    case SB_LINEDOWN: pos += 1; break;
    case SB_PAGEUP: pos -= 10; break;
    case SB_PAGEDOWN: pos += 10; break;
    case SB_TOP: pos = 0; break;
    case SB_BOTTOM: pos = hi; break;
    default: return true;
  }
  // A page up from 5 gives -5 and ends at 0. The settings are computed from the limited position,
  // so they stay between 0 and 1000.
  pos = std::clamp(pos, 0, hi);
  b->SendMessage(SBM_SETPOS, static_cast<WPARAM>(pos), TRUE);
  OfflineSpectralSettings& s = OfflineViewSettings();
  // The bars stand inverted: the top is the largest value.
  if (id == kZoomyBar) s.Zoomy = static_cast<int16_t>(1000 - pos);
  if (id == kZoomyFilterBar) s.Zoomy_Filter = static_cast<float>(1000 - pos);
  if (id == kScrollxBar) s.Scrollx = 1000.0f - static_cast<float>(pos) * 0.1f;
  if (OfflineViewChanged()) RepaintGraph();
  return true;
}

// Stores the number while it is typed and moves the faders, but leaves the edit's text alone, so
// that typing is not disturbed.
void CDSP1_GL::OnEditChange(int id) {
  if (syncing_) return;
  const std::string text = Text(id);
  OfflineDenoiseParams& p = OfflineDenoise();
  DenoiseDynamics& d = OfflineDenoiseDynamics();
  // Drops the fraction and limits the rest: with limits 0 and 20, "12.9" gives 12 and "35" gives
  // 20. Text without a leading number counts as 0.
  auto number = [&](int lo, int hi) {
    return static_cast<int16_t>(std::clamp(static_cast<int>(std::trunc(std::atof(text.c_str()))), lo, hi));
  };
  switch (id) {
    case kScaleEdit: {
      const double typed = std::atof(text.c_str());
      // atof accepts "nan", and a NaN would pass through clamp unchanged into the scale.
      if (!std::isfinite(typed)) return;
      p.noiseScale = static_cast<float>(std::clamp(typed, 0.46, 12.0));
      // Works the fine strength back out of the typed scale, limited to what the Fine fader can
      // show, so both controls describe the same strength.
      p.strengthFine = static_cast<int16_t>(std::clamp(StrengthFineFromScale(p.noiseScale, p.strength), -20, 20));
      RefreshFaders();
      (void)UpdateNoiseCurve();
      RepaintGraph();
      return;  // the typed text stays until the next paint
    }
    case kSmoothEdit:
      d.smooth = number(0, 20);
      (void)UpdateNoiseCurve();
      break;
    case kAttackEdit: d.attack = number(0, 100); break;
    case kReleaseEdit: d.release = number(0, 100); break;
    case kMixEdit:
      // "100" is what the edit shows for no mixing; it never becomes a value.
      if (text == "100") return;
      d.mix = number(0, 40);
      break;
    default: return;
  }
  RefreshFaders();
}

void CDSP1_GL::Preview() {
  // Playback that is not this dialog's preview is left alone. Test clears previewActive_, so while
  // a live test plays this button does nothing.
  if (rx::Playback().playing.load() != 0 && !previewActive_) return;
  (void)StopTest();
  if (rx::Playback().playing.load() != 0) (void)rx::StopPlayback(0x1);
  previewActive_ = true;
  OfflineTestState().testFlag = 0;
  const OfflineDenoiseParams& p = OfflineDenoise();
  const DenoiseDynamics& d = OfflineDenoiseDynamics();
  const DenoiseRunSnapshot& last = LastDenoiseRun();
  const OfflineSpectralSettings& s = OfflineSettings();  // the run that made the preview
  // The old clip is played again only if everything listed here is as it was in the last run.
  // OnInitDialog sets lastAttack to -100, outside the range 0 to 100, so the first preview of an
  // opening always runs.
  const bool same = last.taken && last.strength == p.strength && last.precision == s.Filter_Precision &&
                    last.strengthFine == p.strengthFine && last.resolution == p.resolution &&
                    last.dynamics.attack == d.attack && last.dynamics.release == d.release &&
                    last.dynamics.smooth == d.smooth && last.dynamics.mix == d.mix && last.fftSize == s.Resolution &&
                    last.noiseSampleIndex == p.noiseSampleIndex && d.lastAttack == d.attack;
  if (same && rx::GetPreviewProjekt() != nullptr) {
    ++previewReplays_;
    (void)rx::StartPreviewProjektPlay();
    return;
  }
  const std::string name = ChosenNoiseName();
  if (name == kBlank || WaveNamed(name) == nullptr) {
    (void)rx::ShowMessageText(RestorationText(kNoNoiseTextId, kNoNoiseText).c_str(), 0);
    return;
  }
  // The sample is set before the run starts, as the run takes it from the shared setting. The name
  // is looked up again because a project may have been closed since it was chosen.
  OfflineDenoiseNoiseSample() = noiseProject_ = WaveNamed(name);
  if (rx::StopForEffectPreview()) return;
  ++previewRuns_;
  (void)rx::StartEffectPreview(project_, rx::kFxDenoiser, nullptr);
}

// Any of the four test buttons stops a running test; another press is needed to start the next
// one.
void CDSP1_GL::Test(int id) {
  const std::string name = ChosenNoiseName();
  if (name == kBlank || WaveNamed(name) == nullptr) {
    (void)rx::ShowMessageText(RestorationText(kNoNoiseTextId, kNoNoiseText).c_str(), 0);
    return;
  }
  // What plays from here on is no preview; Preview and OnOk go by this flag.
  previewActive_ = false;
  OfflineDenoiseNoiseSample() = noiseProject_ = WaveNamed(name);
  if (testPlaying_) {
    (void)StopTest();
    return;
  }
  if (project_ == nullptr) return;
  SpectralTestState& t = OfflineTestState();
  // Left uses channel 1 with single 0, Right uses channel 0 with single 1: the two numbers run
  // opposite and cannot be merged. kTestAll keeps the channel already in the test state and takes
  // its choice from the channel count.
  int32_t choice = 2, channel = t.testChannel, single = 0;
  switch (id) {
    case kTestAll: choice = Channels(project_) == 1 ? 1 : 2; break;
    case kTestMono: choice = 1, channel = 1, single = 1; break;
    case kTestLeft: choice = 0, channel = 1, single = 0; break;
    case kTestRight: choice = 0, channel = 0, single = 1; break;
    default: return;
  }
  // The test state must be complete before PlayProjectDirect starts the playback that uses it.
  BeginOfflineSpectralTest(kRunDenoise, choice, channel);
  t.singleChannel = single;
  rx::PlayProjectDirect(project_, reinterpret_cast<uintptr_t>(GetSafeHwnd()), kPlayModeTest,
                        id == kTestAll ? Channels(project_) : 1, 0);
  testPlaying_ = true;
}

// True when no test was running or playback has really ended. testPlaying_ is cleared even if
// playback goes on, so a second call answers true. OnOk and OnCancel keep the dialog open on
// false.
bool CDSP1_GL::StopTest() {
  if (!testPlaying_) return true;
  (void)rx::StopPlayback(0x1);
  EndOfflineSpectralTest();
  testPlaying_ = false;
  return rx::Playback().playing.load() == 0;
}

// For Cancel. OK must not call this, since the run that follows still works with the buffers.
void CDSP1_GL::ReleaseAll() {
  FreeOfflineSpectralBuffers();
  FreeOfflineDenoiserGraphObjects();
  FreeNoiseSpectra();
}

void CDSP1_GL::OnOk() {
  if (subDialog_ != nullptr && subDialog_->GetSafeHwnd() != nullptr) return;  // OK waits for the pane to close
  // A refused field keeps the dialog as it was: the test plays on and no
  // value or buffer changes.
  const DenoiseDynamics before = OfflineDenoiseDynamics();
  const int shownBefore[4] = {attackShown_, releaseShown_, smoothShown_, mixShown_};
  // The mirrors stay those of the fields' last writes while the dialog
  // stays open, so the typed numbers are not overwritten.
  auto stayOpen = [&] {
    attackShown_ = shownBefore[0], releaseShown_ = shownBefore[1];
    smoothShown_ = shownBefore[2], mixShown_ = shownBefore[3];
  };
  // Reads and checks the four fields through DoDataExchange, before the test is stopped and before
  // any value is stored.
  if (!UpdateData(TRUE)) return stayOpen();
  if (testPlaying_ && !StopTest()) return stayOpen();
  // A field the user changed gives its value; an untouched one keeps the
  // value behind it (the mix field's 100 stands for 40 and is never read
  // as a mix).
  DenoiseDynamics& d = OfflineDenoiseDynamics();
  // With an attack of 30, an untouched field still reads 30 and nothing is written; a typed 45
  // differs and is stored.
  if (attackShown_ != before.attack) d.attack = static_cast<int16_t>(attackShown_);
  if (releaseShown_ != before.release) d.release = static_cast<int16_t>(releaseShown_);
  if (smoothShown_ != before.smooth) d.smooth = static_cast<int16_t>(smoothShown_);
  // A mix of 40 was shown as 100: left at 100 it stays 40, a typed 25 gives 25 and a typed 60 is
  // cut to 40.
  if (mixShown_ != (before.mix == 40 ? 100 : before.mix)) d.mix = static_cast<int16_t>(std::min(mixShown_, 40));
  if (rx::Playback().playing.load() != 0 && previewActive_) (void)rx::StopPlayback(0x1);
  EndOfflineSpectralTest();
  OfflineRunState().engineState = 2;
  const std::string name = ChosenNoiseName();
  // Stays null if no valid sample is chosen. The dialog then still ends with IDOK, and
  // RunOfflineDenoiserDialog takes the null as "no run" and frees the buffers.
  noiseProject_ = nullptr;
  if (name == kBlank || WaveNamed(name) == nullptr) {
    (void)rx::ShowMessageText(RestorationText(kNoNoiseTextId, kNoNoiseText).c_str(), 0);
  } else {
    noiseProject_ = WaveNamed(name);
    OfflineDenoiseNoiseSample() = noiseProject_;
    OfflineDenoiserView().noiseSampleName = name;
  }
  if (CWnd* copy = GetDlgItem(kMakeCopy)) makeCopy_ = copy->SendMessage(BM_GETCHECK) == BST_CHECKED;
  OfflineBuffers().pendingRun = 1;  // the processing releases the curves after its run
  NoiseReanalysisNeeded();
  EndDialog(IDOK);
}

// The pane goes first, as it works on the same view as the buffers freed below; dropping it does
// not call its closed callback. Of the shared records only the run's settings are put back, while
// view settings, parameters and dynamics keep their changes.
void CDSP1_GL::OnCancel() {
  if (testPlaying_ && !StopTest()) return;
  subDialog_.reset();
  OfflineSettings() = runSettingsBefore_;
  ReleaseAll();
  rx::ui::win::WaitKeyUp(VK_ESCAPE, 3000);  // the key that closed it stays here
  EndDialog(IDCANCEL);
}

// True means handled; on false WindowProc passes the message to the base class. The lambdas below
// hold the steps that several buttons share, and each returns true so that a case can return its
// result directly.
bool CDSP1_GL::OnCommandId(int id, int code) {
  OfflineSpectralSettings& s = OfflineViewSettings();
  OfflineDenoiseParams& p = OfflineDenoise();
  OfflineDenoiserViewState& v = OfflineDenoiserView();
  // The controls are brought up to date in any case, the graph is repainted only when
  // OfflineViewChanged reports a difference.
  auto refresh = [&] {
    SyncControls();
    if (OfflineViewChanged()) RepaintGraph();
    return true;
  };
  auto view = [&](int16_t& field, int16_t value) {
    field = value;
    return refresh();
  };
  auto strength = [&](int16_t level, int16_t value) {
    v.strengthLevel = level;
    p.strength = value;
    UpdateNoiseScale();
    (void)UpdateNoiseCurve();
    return refresh();
  };
  // The new resolution is set first, then the noise sample is analysed with it, and the curve is
  // built from that analysis before the graph is painted.
  auto resolution = [&](int r) {
    SetDenoiseResolution(r);
    NoiseReanalysisNeeded();
    if (noiseProject_ != nullptr) (void)AnalyseNoiseSampleForView(noiseProject_, 2.0f, OfflineRecordedRate(), true);
    (void)UpdateNoiseCurve();
    RepaintGraph();
    return refresh();
  };
  // Unlike a change of resolution, this does not analyse the sample on the spot.
  auto precision = [&](int32_t value) {
    SetDenoisePrecision(value);
    NoiseReanalysisNeeded();
    return refresh();
  };
  OfflineZoomState& z = OfflineDenoiserZoom();
  // Max first turns the zoom level into the horizontal zoom; the other zoom buttons leave that
  // out. The scroll bars are set after the drawing and its anchor are settled, so that they show
  // the final position.
  auto zoom = [&](bool max) {
    if (max) ZoomLevelToZoomx();
    ApplyOfflineDenoiserDrawing();
    KeepOfflineDenoiserAnchor();
    SetViewScrollBars();
    RepaintGraph();
    return true;
  };
  if (code == CBN_SELCHANGE) {
    switch (id) {
      case kNoiseType:
      case kAudioType: {
        CWnd* w = GetDlgItem(id);
        const int at = static_cast<int>(w->SendMessage(CB_GETCURSEL));
        if (at < 0) return true;
        (id == kNoiseType ? v.noiseType : v.audioType) = static_cast<int16_t>(at);
        // The preset may change sizes and strengths, so buffers, controls and the analysis of the
        // current sample are renewed after it, in that order.
        ApplyTypePreset();
        (void)AllocOfflineSpectralBuffers();
        SyncControls();
        NoiseReanalysisNeeded();
        RefreshNoiseSampleChoice();
        return true;
      }
      case kNoiseSample:
        RefreshNoiseSampleChoice();
        return true;
      case kSetupList: {
        CWnd* w = GetDlgItem(kSetupList);
        const LRESULT at = w->SendMessage(CB_GETCURSEL);
        if (at <= 0) return true;  // entry 0 is the unsaved state
        char text[300] = {};
        w->SendMessage(CB_GETLBTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(text));
        // The entry becomes part of a file path, so it must be a bare name; "Tape" then gives
        // "Tape.nrd" in the preset folder.
        if (std::string(text) == kBlank || !rx::IsBarePresetName(text)) return true;
        LoadSetup(OfflinePresetFolder() + text + ".nrd", true);
        return true;
      }
      default: return false;
    }
  }
  // Reported as handled for every edit, including those OnEditChange ignores, such as the
  // whole-number fields that wait for OK.
  if (code == EN_CHANGE) {
    OnEditChange(id);
    return true;
  }
  if (code != BN_CLICKED) return false;
  switch (id) {
    // The first number is the level the buttons show, the second the strength used for the scale:
    // 1, 2, 3 stand for 2, 4, 9.
    case kStrengthLow: return strength(1, 2);
    case kStrengthAverage: return strength(2, 4);
    case kStrengthHigh: return strength(3, 9);
    case kResLow: return resolution(1);
    case kResAverage: return resolution(2);
    case kResHigh: return resolution(3);
    case kPrecLow: case kPrec2Low: return precision(8);
    case kPrecNormal: case kPrec2Normal: return precision(3);
    case kPrecHigh: case kPrec2High: return precision(4);
    case kPrec2Test: return precision(10);
    case kLines: return view(s.Drawmode, 1);
    case kBars: return view(s.Drawmode, 2);
    case kDbLin: return view(s.dB_lin_vs_log, 1);
    case kDbLog: return view(s.dB_lin_vs_log, 2);
    case kEditFilter: return view(s.Edit_Mode, 2);
    case kEditSpectral: return view(s.Edit_Mode, 3);
    case kKHz:
      v.notesChosen = false;
      return view(s.Notes_vs_kHz, 1);
    case kNotes:
      v.notesChosen = true;
      return view(s.Notes_vs_kHz, 2);
    // A linear axis cannot show notes, so it goes back to kHz, but notesChosen is kept. After
    // Notes, lin, log, the last click therefore sets Notes_vs_kHz to 2 again.
    case kFreqLin:
      s.Freq_lin_vs_log = 1;
      s.Notes_vs_kHz = 1;
      ZoomLevelToZoomx();
      return refresh();
    case kFreqLog:
      s.Freq_lin_vs_log = 2;
      if (v.notesChosen) s.Notes_vs_kHz = 2;
      ZoomLevelToZoomx();
      return refresh();
    case kModeFilter:
    case kModeStart:
    case kModeEnd: {
      // Relies on the three ids being consecutive: kModeFilter gives 1, kModeStart 2, kModeEnd 3,
      // the values RefreshViewRadios compares with.
      s.Mode = static_cast<int16_t>(id - kModeFilter + 1);
      // The button works in filter mode only and once per opening; OnInitDialog clears
      // wholeSampleUsed_.
      if (CWnd* w = GetDlgItem(kWholeSample)) w->EnableWindow(s.Mode == 1 && !wholeSampleUsed_);
      return refresh();
    }
    case kZoomIn:
      // From 11 one more "In" only brings the level back to 10.
      if (z.level >= 11.0f) {
        z.level = 10.0f;
        return true;
      }
      OfflineZoomIn(&z);
      return zoom(false);
    case kZoomOut:
      // The mirror of the case above: below 0 one more "Out" just brings the level back to 0 and
      // paints nothing.
      if (z.level < 0.0f) {
        z.level = 0.0f;
        return true;
      }
      OfflineZoomOut(&z);
      return zoom(false);
    case kZoomAll:
      OfflineZoomToggle(&z, 0.0f);
      return zoom(false);
    case kZoomMax:
      OfflineZoomToggle(&z, 10.0f);
      return zoom(true);
    case kResetCurve:
      if (OfflineBuffers().allocated) ClearOfflineDenoiserDrawing();
      // The filter curve is reset in filter mode only; in the two morph modes it survives the
      // button.
      if (s.Mode == 1) ResetFilterCurve();
      RepaintGraph();
      return true;
    case kWholeSample:
      if (noiseProject_ != nullptr) (void)AnalyseNoiseSampleForView(noiseProject_, 0.0f, OfflineRecordedRate(), false);
      wholeSampleUsed_ = true;
      if (CWnd* w = GetDlgItem(kWholeSample)) w->EnableWindow(FALSE);
      ApplyEditModeToCurve();
      RepaintGraph();
      return true;
    case kScaleMorph:
      ScaleMorphCurves();
      RepaintGraph();
      return true;
    case kLoadNoise: {
      rx::platform::FileDialogRequest r;
      r.title = RestorationText(21273, "load RAM-Wave project...");
      r.filter = RestorationText(21439,
                                 "RAP & HDP & WAV (*.rap;*.hdp;*.wav;)|*.rap;*.hdp;*.wav;|All files (*.*)|*.*||");
      r.initialFolder = OfflinePresetFolder() + "NoisePrintSamples/";
      r.initialName = "NoisePrintSamples.wav";
      if (!rx::platform::GetUserBridge().FileDialog(r) || r.paths.empty()) return true;
      // The open project of that file, else the file opened as a sample.
      rx::ProjektInfo* n = rx::FindProjekt(nullptr, 1, 0, r.paths.front().c_str());
      if (n == nullptr) n = WaveNamed(BaseName(r.paths.front()));
      if (n == nullptr) n = LoadEffectSampleFile(r.paths.front(), project_, true, 0, 0);
      // n is still null if the file was neither open nor could be loaded. The list then starts
      // with the blank entry, and the former noise project stays in place without a new analysis.
      FillNoiseList(n);
      RefreshNoiseSampleChoice();
      return true;
    }
    case kPlayNoise: {
      rx::ProjektInfo* n = WaveNamed(ChosenNoiseName());
      if (n != nullptr) {
        (void)StopTest();
        (void)rx::StartEffectPreviewPlay(n);
      }
      return true;
    }
    case kPlayOriginal:
      (void)StopTest();
      // The original is no preview, so a later Preview must not take this playback for its own and
      // stop it.
      previewActive_ = false;
      (void)PlayOriginalRange(project_, reinterpret_cast<uintptr_t>(GetSafeHwnd()));
      return true;
    case kPreview:
      Preview();
      return true;
    case kOptions:
      (void)rx::ShowDestructEffectOptions();
      return true;
    case kTestAll:
    case kTestMono:
    case kTestLeft:
    case kTestRight:
      Test(id);
      return true;
    case kLoadSetup: {
      std::string path;
      if (ChooseNrdFile(false, &path)) LoadSetup(path, false);
      return true;
    }
    case kSaveSetup: {
      std::string path;
      if (ChooseNrdFile(true, &path)) {
        // Adds ".nrd" only if the part after the last slash has no dot, so "/a.b/Tape" gets it and
        // "Tape.old" does not.
        if (path.find('.', path.find_last_of('/') + 1) == std::string::npos) path += ".nrd";
        if (!WriteOfflineDenoiseSetup(path, CurrentOfflineDenoiseSetup()))
          (void)rx::ShowMessageText("The set-up file could not be written.", 0x10);
      }
      RefreshPresetList();
      return true;
    }
    case kDeleteSetup: {
      CWnd* w = GetDlgItem(kSetupList);
      const LRESULT at = w->SendMessage(CB_GETCURSEL);
      if (at <= 0) return true;
      char text[300] = {};
      w->SendMessage(CB_GETLBTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(text));
      const std::string name = text;
      if (name == kBlank || !rx::platform::FileExists(OfflinePresetFolder() + name + ".nrd")) return true;
      if (rx::TwoReqId(21437, 1067, 21368, nullptr, 0) != 1) return true;
      // The entry leaves the list only after the file is deleted. at is 1 or more here, so at - 1
      // is a valid position: deleting entry 3 selects entry 2. Selecting by message raises no
      // CBN_SELCHANGE, so that set-up is not loaded.
      if (DeleteOfflinePreset(name, {".nrd"})) {
        w->SendMessage(CB_DELETESTRING, static_cast<WPARAM>(at));
        w->SendMessage(CB_SETCURSEL, static_cast<WPARAM>(at - 1));
      }
      return true;
    }
    // Nothing to store yet: OnOk reads the box.
    case kMakeCopy:
      return true;
    case kSubDialog:
      OpenSubDialog();
      return true;
    case IDOK:
      OnOk();
      return true;
    case IDCANCEL:
      OnCancel();
      return true;
    default:
      return false;
  }
}

LRESULT CDSP1_GL::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_COMMAND:
      if (OnCommandId(LOWORD(wParam), HIWORD(wParam))) return 0;
      break;
    case WM_VSCROLL:
    case WM_HSCROLL:
      // lParam holds the handle of the bar or fader. The view bars are asked first and whatever
      // they refuse goes to OnFader. The thumb position is a signed 16-bit number, which the
      // largest range, 10000, fits into.
      if (!OnViewScroll(reinterpret_cast<HWND>(lParam), LOWORD(wParam), static_cast<short>(HIWORD(wParam))))
        OnFader(reinterpret_cast<HWND>(lParam));
      return 0;
    case WM_APP + 66:
      // Posted by the pane's closed callback. Here the pane's own functions have returned, so it
      // can be deleted; the handle test spares a pane whose window still exists.
      if (subDialog_ != nullptr && subDialog_->GetSafeHwnd() == nullptr) subDialog_.reset();
      return 0;
    case WM_PAINT: {
      // The base class paints first and the graph goes on top; the other way round the dialog's
      // background would cover it.
      const LRESULT r = rx::CBeautyDialog::WindowProc(msg, wParam, lParam);
      SyncControls();
      RepaintGraph();
      return r;
    }
    default:
      break;
  }
  return rx::CBeautyDialog::WindowProc(msg, wParam, lParam);
}

// Returns the noise sample to run with, or null when the dialog was cancelled or OK was pressed
// without a valid sample. On a non-null answer the spectral buffers stay allocated for the run.
rx::ProjektInfo* RunOfflineDenoiserDialog(rx::ProjektInfo* project, int context) {
  // Buffers left from an earlier run are freed, so that the dialog allocates its own to fit the
  // current settings.
  if (OfflineBuffers().allocated) {
    OfflineDenoise().firstAnalysisPending = 0;
    FreeOfflineSpectralBuffers();
  }
  // Long blocks while the dialog is open (the real-time test needs them);
  // the old length comes back on every way out.
  rx::OfflineBlockLengthAtLeast blocks(8192);
  CDSP1_GL dialog(project, context);
  dialog.setOptions((rx::EffectUndoOptionBits() & rx::kFxOptionDenoiser) != 0,
                    (rx::EffectCrossfadeOptionBits() & rx::kFxOptionDenoiser) != 0);
  const INT_PTR answer = dialog.DoModal();
  // The run draws no graph: its objects go now.
  FreeOfflineDenoiserGraphObjects();
  if (answer != IDOK) return nullptr;
  auto set = [](uint32_t& word, bool on) {
    word = on ? word | rx::kFxOptionDenoiser : word & ~rx::kFxOptionDenoiser;
  };
  // Outside context 1 the box is hidden and the user had no say, so the stored option must not be
  // overwritten.
  if (context == 1) set(rx::EffectUndoOptionBits(), dialog.makeCopy());
  set(rx::EffectCrossfadeOptionBits(), dialog.crossfade());
  // No run follows that could free the buffers, and OK does not free them, so it has to happen
  // here.
  if (dialog.noiseProject() == nullptr) {
    FreeOfflineSpectralBuffers();
    FreeNoiseSpectra();
    return nullptr;
  }
  // Tells the wrapped processor that the next run is the final one. It is set after the dialog has
  // ended, so previews inside it never see it.
  NoiseSpectraReleasePending() = true;
  return dialog.noiseProject();
}

// Returns a reference, so callers both read and assign the one flag, which starts as false.
bool& NoiseSpectraReleasePending() {
  static bool pending = false;
  return pending;
}

// InstallOfflineDenoise comes first: the processor it sets is fetched by the first SetFxProcessor
// call and then wrapped by the second.
void InstallOfflineDenoiserDialog() {
  InstallOfflineDenoise();
  // The run after the dialog's OK gives the denoiser's work arrays back;
  // previews inside the dialog keep them (and the analysis they hold).
  rx::FxProcessor run = rx::SetFxProcessor(rx::kFxDenoiser, nullptr);
  (void)rx::SetFxProcessor(rx::kFxDenoiser, [run](const rx::FxRunArgs& a) {
    const int done = run != nullptr ? run(a) : 0;
    // Clearing the flag before freeing makes this happen once per OK. The spectra are freed after
    // the run, which still needs them, and also when it reports failure.
    if (NoiseSpectraReleasePending()) {
      NoiseSpectraReleasePending() = false;
      FreeNoiseSpectra();
    }
    return done;
  });
  (void)rx::SetFxDialogStep(rx::kFxDenoiser, [](rx::ProjektInfo* project, int, int) {
    rx::FxDialogAnswer a;
    // The chosen noise sample is the run's setting.
    a.settings = RunOfflineDenoiserDialog(project, 1);
    // A null sample means cancelled or nothing to run with; in both cases the effect is not
    // applied.
    a.ok = a.settings != nullptr;
    return a;
  });
}
