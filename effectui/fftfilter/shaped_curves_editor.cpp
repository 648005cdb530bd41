/*
 * Runs the modal FFT filter dialog on the shared OfflineSettings() and OfflineBuffers(). Opening
 * it starts a session, allocates the buffers and analyses the material. From then on OnCommandId
 * and OnFader change settings or curves and have the graph repainted, while SyncControls brings
 * buttons and faders in line with the settings. The settings pane is owned by pane_ and lives
 * until its posted kPaneGone message or the dialog's own Cancel. OK is refused while the pane
 * exists, and both ways out end the session.
 */
#include "effectui/fftfilter/shaped_curves_editor.h"

#include <cmath>
#include <cstdio>

#include "effects/dsp/offline_curve_ops.h"
#include "effects/dsp/offline_fft_buffers.h"
#include "effects/dsp/offline_fft_entries.h"
#include "effects/dsp/offline_fft_files.h"
#include "effects/dsp/offline_fft_run.h"
#include "effectui/fftfilter/graph_scale_level.h"
#include "effectui/fftfilter/dialog_rows.h"
#include "engine/core/failure.h"
#include "platform/base/userbridge.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace {

bool ChoosePresetFile(bool save, std::string* path) {
  return ChooseOfflinePresetFile(save, "Presets for FFT-Parameter(*.fff)|*.fff|All Files (*.*)|*.*||", "setup.fff", path);
}

rx::ui::dlg::DialogTemplate FilterTemplate() {
  TemplateBuilder b("FFT Filter/ Spectrum Analyser", 520, 330);
      // The plot; its labels take the margins around it.
  b.Label("", 26, 16, 376, 182, OfflineSpectralDialog::kGraphArea);
      // Level zoom and filter zoom beside the plot, the frequency scroll under it.
  b.Add(kTrackbarClass, CDSP6_GL::kLevelZoomFader, "", 418, 16, 10, 182, TBS_VERT | WS_TABSTOP);
  b.Add(kTrackbarClass, CDSP6_GL::kFilterZoomFader, "", 429, 16, 10, 182, TBS_VERT | WS_TABSTOP);
  b.Add(kTrackbarClass, CDSP6_GL::kScrollFader, "", 26, 199, 376, 10, WS_TABSTOP);
  b.Label("Filter Mode", 442, 0, 70, 8, 1007);
  b.Radios(442, 10, {{CDSP6_GL::kStatic, "Static", 70}});
  b.Radios(442, 22, {{CDSP6_GL::kDynamicStart, "Dynamic Start", 70}}, 2, 10, false);
  b.Radios(442, 34, {{CDSP6_GL::kDynamicEnd, "Dynamic End", 70}}, 2, 10, false);
  b.Label("Edit Mode", 442, 48, 70, 8, 1006);
  b.Radios(442, 58, {{CDSP6_GL::kEditAnalyse, "Analyse", 70}});
  b.Radios(442, 70, {{CDSP6_GL::kEditFilter, "Filter", 70}}, 2, 10, false);
  b.Radios(442, 82, {{CDSP6_GL::kEditMatch, "Direct/  Match", 70}}, 2, 10, false);
  b.Label("Drawmode:", 442, 96, 70, 8);
  b.Radios(442, 106, {{CDSP6_GL::kLines, "Lines", 34}, {CDSP6_GL::kBars, "Bars", 34}});
  b.Label("Freq lin/ log", 442, 118, 70, 8);
  b.Radios(442, 128, {{CDSP6_GL::kFreqLin, "lin", 34}, {CDSP6_GL::kFreqLog, "log", 34}});
  b.Label("dB lin/ log", 442, 140, 70, 8);
  b.Radios(442, 150, {{CDSP6_GL::kDbLin, "lin", 34}, {CDSP6_GL::kDbLog, "dB", 34}});
  b.Label("Hz/ Notes", 442, 162, 70, 8);
  b.Radios(442, 172, {{CDSP6_GL::kHz, "Hz", 34}, {CDSP6_GL::kNotes, "Notes", 34}});
  b.Pushes(442, 186, {{CDSP6_GL::kZoomIn, "&+", 16}, {CDSP6_GL::kZoomOut, "&-", 16}, {CDSP6_GL::kZoomAll, "All", 16},
      {CDSP6_GL::kZoomMax, "Max", 18}}, 2, 12);
  b.Push(CDSP6_GL::kScrollDown, "<", 442, 200, 16, 12);
  b.Push(CDSP6_GL::kScrollUp, ">", 460, 200, 16, 12);
  b.Label("Filter", 442, 214, 72, 8, 1008);
  b.Add(kTrackbarClass, CDSP6_GL::kVolumeFader, "", 442, 224, 72, 14, WS_TABSTOP);
  b.Label("0.0 dB", 442, 240, 72, 10, OfflineSpectralDialog::kVolumeText);
  b.Pushes(6, 210, {{CDSP6_GL::kAnalyseAll, "&Analyse All", 70}, {CDSP6_GL::kAnalyseToFilter, "Analyse->&Filter", 70},
      {CDSP6_GL::kReset, "Rese&t", 50}, {CDSP6_GL::kInvert, "Invert Filter", 60},
      {CDSP6_GL::kLimit, "Prevent Clipp.", 64}, {CDSP6_GL::kMatch, "Match", 44}}, 4);
  b.Pushes(6, 230, {{OfflineSpectralDialog::kPreview, "Pre&view", 60},
      {OfflineSpectralDialog::kPlayStop, "&Play / Stop", 60},
      {OfflineSpectralDialog::kPlayOriginal, "Play Ori&ginal", 64}}, 4);
  b.Label("P&resets", 6, 252, 40);
  b.Add("ComboBox", OfflineSpectralDialog::kPresetList, "", 48, 250, 200, 120, CBS_DROPDOWNLIST | WS_TABSTOP);
  b.Pushes(252, 250, {{CDSP6_GL::kSave, "&Save", 40}, {CDSP6_GL::kLoad, "&Load", 40},
      {CDSP6_GL::kDelete, "Delete", 40}}, 4);
  b.Push(CDSP6_GL::kSettings, "S&ettings ...", 202, 230, 64);
  b.Push(OfflineSpectralDialog::kDestructOptions, "Op&tions...", 270, 230, 60);
  b.Check(OfflineSpectralDialog::kMakeCopy, "Create Cop&y", 6, 272, 80);
  b.Push(OfflineSpectralDialog::kHelp, "&Help", 312, 306, 60);
  b.Push(IDOK, "&OK", 380, 306, 60, 14, BS_DEFPUSHBUTTON);
  b.Push(IDCANCEL, "&Cancel", 448, 306, 60);
  return b.Take();
}

}  // namespace

CDSP6_GL::CDSP6_GL(rx::ProjektInfo* project) : OfflineSpectralDialog(kTemplateId, project, 32, 30) {
  InitModalIndirect(FilterTemplate(), nullptr);
}

CDSP6_GL::~CDSP6_GL() = default;

INT_PTR CDSP6_GL::DoModal() { return rx::CBeautyDialog::DoModal(); }

// A set pane_ means a pane already exists, so a second one is not made. If the window cannot be
// created the object is dropped, which lets the next press try again, and OK and Settings stay
// enabled.
void CDSP6_GL::OnSettings() {
  if (pane_ != nullptr) return;
  pane_ = std::make_unique<CFFTFILTERSUBCLASS_GL>(this);
  if (!pane_->CreateModeless()) {
    pane_.reset();
    return;
  }
  for (int id : {IDOK, static_cast<int>(kSettings)})
    if (CWnd* w = GetDlgItem(id)) w->EnableWindow(FALSE);
}

// Called from the pane's OnCancel, so resetting pane_ here would destroy the object while its own
// method still runs. The posted kPaneGone comes back through OnCommandId, which resets it. Until
// then pane_ is still set, and both OK and Settings do nothing.
void CDSP6_GL::OnSettingsPaneClosed() {
  for (int id : {IDOK, static_cast<int>(kSettings)})
    if (CWnd* w = GetDlgItem(id)) w->EnableWindow(TRUE);
  // The window is gone; the object goes once this call has returned.
  PostMessage(WM_COMMAND, MAKEWPARAM(kPaneGone, BN_CLICKED), 0);
}

BOOL CDSP6_GL::OnInitDialog() {
  const BOOL r = rx::CBeautyDialog::OnInitDialog();
  BeginOfflineFftFilterSession();
  // Without a project, or with a rate that is not positive, 44100 is used.
  OfflineRecordedRate() = project_ != nullptr && project_->pi_Rate > 0 ? project_->pi_Rate : 44100;
  OfflineRunState().engineState = 2;
  OfflineTestState().testFlag = 0;
  changedSincePreview_ = true;
  // The faders count whole steps from 0; the volume's 60 steps stand for -40 to +20 dB. The ranges
  // must be set before SyncControls places the thumbs, because a trackbar limits a position to its
  // range.
  for (const auto& [id, top] : {std::pair<int, int>{kFilterZoomFader, 1000}, {kLevelZoomFader, 1000},
                                 {kVolumeFader, 60}, {kScrollFader, 1000}})
    if (CWnd* fader = GetDlgItem(id)) {
      fader->SendMessage(TBM_SETRANGEMIN, FALSE, 0);
      fader->SendMessage(TBM_SETRANGEMAX, FALSE, top);
    }
  // Without buffers the dialog still opens, but nothing is analysed and Mode is left as it was.
  if (AllocOfflineSpectralBuffers()) {
    AnalyseAllSets(OfflineSettings().Anal_Frames);
    OfflineSettings().Mode = 1;
    OfflineRecombineCurves();
  }
  FillOfflineFftPresetList();
  // The filter dialog always processes destructively.
  ShowDestructOptionsButton(GetSafeHwnd(), true);
  if (CWnd* match = GetDlgItem(kMatch)) match->EnableWindow(FALSE);  // only after a preset was read
  SyncControls();
  return r;
}

void CDSP6_GL::ShowOfflineVolume() {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f dB", OfflineSettings().Vol);
  SetText(kVolumeText, text);
}

// TBM_SETPOS sends no scroll message, so OnFader does not run and the settings keep their
// fractions: a Scrollx of 12.7 puts the thumb at 12 and remains 12.7.
void CDSP6_GL::SyncOfflineFaders() {
  const OfflineSpectralSettings& s = OfflineSettings();
  auto at = [this](int id, double v) {
    if (CWnd* fader = GetDlgItem(id)) fader->SendMessage(TBM_SETPOS, TRUE, static_cast<LPARAM>(std::trunc(v)));
  };
  // A vertical trackbar has its minimum at the top, so both zooms are mirrored to grow upwards:
  // 250 stands at 750, and OnFader turns 750 back into 250.
  at(kFilterZoomFader, 1000.0 - s.Zoomy_Filter);
  at(kLevelZoomFader, 1000.0 - s.Zoomy);
  at(kScrollFader, s.Scrollx);
  at(kVolumeFader, s.Vol + 40.0);
}

// This is more than a display step, as it also fits Notes_vs_kHz to the axis. With Notes picked on
// the logarithmic axis, going linear stores 1 for Hz, and going back stores 2 again because
// notesWanted_ is still true.
void CDSP6_GL::SyncControls() {
  const OfflineSpectralSettings& s = OfflineSettings();
  Check(kStatic, s.Mode == 1);
  Check(kDynamicStart, s.Mode == 2);
  Check(kDynamicEnd, s.Mode == 3);
  Check(kEditAnalyse, s.Edit_Mode == 1);
  Check(kEditFilter, s.Edit_Mode == 2);
  Check(kEditMatch, s.Edit_Mode == 3);
  TickSpectrumViewChoices(GetSafeHwnd(), {kLines, kBars, kFreqLin, kFreqLog, kDbLin, kDbLog}, s);
  Check(kHz, s.Notes_vs_kHz == 1);
  Check(kNotes, s.Notes_vs_kHz == 2);
  // Note names only on a logarithmic axis, and there when chosen last.
  if (s.Freq_lin_vs_log == 1) {
    Check(kNotes, false);
    Check(kHz, true);
    OfflineSettings().Notes_vs_kHz = 1;
  } else if (s.Freq_lin_vs_log == 2 && notesWanted_) {
    Check(kNotes, true);
    Check(kHz, false);
    OfflineSettings().Notes_vs_kHz = 2;
  }
  EnableNotesAxisOption(GetSafeHwnd(), s.Freq_lin_vs_log == 2);
  SyncOfflineFaders();
  // Analysing the whole range is offered for the static set alone, and once done it stays off
  // until wholeRangeAnalysed_ is cleared.
  if (CWnd* all = GetDlgItem(kAnalyseAll)) all->EnableWindow(s.Mode == 1 && !wholeRangeAnalysed_);
  ShowOfflineVolume();
}

// A failed load returns false before the analysis, and the text in message is not shown here. On
// success the spectra are measured before the curves are combined, and Match becomes available.
bool CDSP6_GL::LoadPresetEntry(const std::string& name) {
  const std::string settings = OfflinePresetFolder() + name + ".fff";
  std::string message;
  if (!LoadOfflineFftPreset(settings, &message)) return false;
  AnalyseAllSets(OfflineSettings().Anal_Frames);
  OfflineRecombineCurves();
  if (CWnd* match = GetDlgItem(kMatch)) match->EnableWindow(TRUE);
  return true;
}

// The level reaches Zoomx only through this call, so each zoom command has to end with it.
void CDSP6_GL::OnZoom() {
  ApplyOfflineZoomLevel(OfflineZoom());
  RepaintGraph();
  SyncControls();
}

bool CDSP6_GL::OnCommandId(int id) {
  OfflineSpectralSettings& s = OfflineSettings();
  // SyncControls runs before the comparison because it may still change Notes_vs_kHz; the other
  // way round, that change could miss the redraw.
  auto set = [&](int16_t& field, int16_t v) {
    field = v;
    SyncControls();
    if (SpectralSettingsChanged()) RepaintGraph();
    return true;
  };
  switch (id) {
    case kStatic: return set(s.Mode, 1);
    case kDynamicStart: return set(s.Mode, 2);
    case kDynamicEnd: return set(s.Mode, 3);
    case kEditAnalyse: return set(s.Edit_Mode, 1);
    case kEditFilter: return set(s.Edit_Mode, 2);
    case kEditMatch: return set(s.Edit_Mode, 3);
    case kLines: return set(s.Drawmode, 1);
    case kBars: return set(s.Drawmode, 2);
    case kDbLin: return set(s.dB_lin_vs_log, 1);
    case kDbLog: return set(s.dB_lin_vs_log, 2);
    case kHz:
      notesWanted_ = false;
      return set(s.Notes_vs_kHz, 1);
    case kNotes:
      notesWanted_ = true;
      return set(s.Notes_vs_kHz, 2);
    case kFreqLin:
      s.Notes_vs_kHz = 1;
      return set(s.Freq_lin_vs_log, 1);
    case kFreqLog:
      if (notesWanted_) s.Notes_vs_kHz = 2;
      return set(s.Freq_lin_vs_log, 2);
    case kZoomIn: OfflineZoomIn(&OfflineZoom()); OnZoom(); return true;
    case kZoomOut: OfflineZoomOut(&OfflineZoom()); OnZoom(); return true;
    case kZoomAll: OfflineZoomToggle(&OfflineZoom(), 0.0f); OnZoom(); return true;
    case kZoomMax: OfflineZoomToggle(&OfflineZoom(), 10.0f); OnZoom(); return true;
    case kScrollDown: OfflineScrollBy(-0.1f); SyncOfflineFaders(); RepaintGraph(); return true;
    case kScrollUp: OfflineScrollBy(0.1f); SyncOfflineFaders(); RepaintGraph(); return true;
    case kAnalyseAll: {
      OfflineBuffers().spectrumMax = 0.0f;
      OfflineBuffers().lengthMessageArmed = 1;
      // Only a successful pass in static mode counts as the whole range. The flag must be set
      // before SyncControls, which disables the button from it.
      if (AnalyseOfflineSpectrum(project_, project_, 0.0f) != 0 && s.Mode == 1) {
        wholeRangeAnalysed_ = true;
        OfflineRecombineStaticCurve();
      }
      MarkChanged();
      SyncControls();
      RepaintGraph();
      return true;
    }
    case kAnalyseToFilter: FilterFromAnalysis(); MarkChanged(); RepaintGraph(); return true;
    case kReset:
      // appliedLevel and Vol are both put back before OfflineApplyFilterVolume runs. SyncControls
      // then moves the volume fader to position 40, which is 0 dB.
      OfflineBuffers().appliedLevel = 1.0f;
      s.Vol = 0.0f;
      OfflineApplyFilterVolume();
      OfflineResetFilterSet();
      MarkChanged();
      SyncControls();
      RepaintGraph();
      return true;
    case kInvert: OfflineInvertFilter(); MarkChanged(); RepaintGraph(); return true;
    case kLimit: OfflineLimitFilterGain(); MarkChanged(); RepaintGraph(); return true;
    case kMatch:
      OfflineMatchAllSets();
      MarkChanged();
      // One press per loaded preset: kLoad and LoadPresetEntry enable the button again.
      if (CWnd* match = GetDlgItem(kMatch)) match->EnableWindow(FALSE);
      RepaintGraph();
      return true;
    case kSave: {
      std::string path;
      if (!ChoosePresetFile(true, &path)) return true;
      // The curve file's path is derived from the settings path used for the write, not from the
      // chosen one, so the two files stay a pair.
      const std::string settings = PresetSettingsPathForWrite(path);
      if (!WriteSpectralFilterFiles(settings, PresetCurvePathForWrite(settings), PresetCurves::kFilterCurves))
        (void)rx::ShowMessageText("Error occurred while writing data!", 0);
      FillOfflineFftPresetList();
      return true;
    }
    case kLoad: {
      std::string path;
      if (!ChoosePresetFile(false, &path)) return true;
      // The size in force is handed over before the load can change it. Because s refers to the
      // live settings, AnalyseAllSets below gets the Anal_Frames in force after the load.
      SetSnapshotResolution(s.Resolution);
      std::string message;
      if (LoadOfflineFftPreset(path, &message)) {
        AnalyseAllSets(s.Anal_Frames);
        OfflineRecombineCurves();
        if (CWnd* match = GetDlgItem(kMatch)) match->EnableWindow(TRUE);
        MarkChanged();
      } else if (!message.empty()) {
        (void)rx::ShowMessageText(message.c_str(), 0);
      }
      FillOfflineFftPresetList();
      SyncControls();
      RepaintGraph();
      return true;
    }
    case kDelete: {
      const std::string name = SelectedPreset();
      // Asks only when a preset is selected, and deletes on the answer 1 alone. Both extensions
      // are passed for the name, and the list is filled again in either case.
      if (!name.empty() && rx::TwoReqId(21437, 1067, 21368, nullptr, 0) == 1)
        (void)DeleteOfflinePreset(name, {".fff", ".ffx"});
      FillOfflineFftPresetList();
      return true;
    }
    case kSettings:
      OnSettings();
      return true;
    case kPaneGone:
      pane_.reset();
      return true;
    case IDOK:
      if (pane_ != nullptr) return true;  // closed through the pane first
      if (CloseOk()) (void)EndOfflineFftFilterSession();
      return true;
    case IDCANCEL:
      // A test that is still playing after the stop keeps the dialog open, before anything has
      // been torn down.
      if (testPlaying()) (void)StopTest();
      if (testPlaying()) return true;
      // The pane's destructor removes its window without resetting paneOpen, hence the next line.
      pane_.reset();
      OfflineBuffers().paneOpen = 0;
      (void)EndOfflineFftFilterSession();
      CloseCancel();
      return true;
    default:
      return OfflineSpectralDialog::OnCommandId(id);
  }
}

bool CDSP6_GL::OnFader(HWND from) {
  OfflineSpectralSettings& s = OfflineSettings();
  auto pos = [from] { return static_cast<float>(::SendMessage(from, TBM_GETPOS, 0, 0)); };
  auto is = [this, from](int id) {
    CWnd* w = GetDlgItem(id);
    return w != nullptr && w->GetSafeHwnd() == from;
  };
  if (is(kVolumeFader)) {
    const float vol = pos() - 40.0f;
    // A trackbar also reports when the thumb is released, with the position unchanged. Comparing
    // first avoids applying the same volume and marking a change again.
    if (vol != s.Vol) {
      s.Vol = vol;
      OfflineApplyFilterVolume();
      MarkChanged();
    }
    ShowOfflineVolume();
  } else if (is(kLevelZoomFader)) {
    s.Zoomy = static_cast<int16_t>(1000.0f - pos());
  } else if (is(kFilterZoomFader)) {
    s.Zoomy_Filter = 1000.0f - pos();
  } else if (is(kScrollFader)) {
    s.Scrollx = pos();
  } else {
    return false;
  }
  if (OfflineBuffers().allocated == 1 && SpectralSettingsChanged()) RepaintGraph();
  return true;
}

LRESULT CDSP6_GL::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  // A scroll message from a control carries its handle in lParam; 0 means the window's own scroll
  // bar, which is left to the base.
  if ((msg == WM_HSCROLL || msg == WM_VSCROLL) && lParam != 0 && OnFader(reinterpret_cast<HWND>(lParam))) return 0;
  return OfflineSpectralDialog::WindowProc(msg, wParam, lParam);
}

// Blocks until the dialog closes. Any result but OK gives 0, and so does a dialog that could not
// be created.
int RunOfflineFftFilterDialog(rx::ProjektInfo* project) {
  CDSP6_GL dialog(project);
  return dialog.DoModal() == IDOK ? 1 : 0;
}
