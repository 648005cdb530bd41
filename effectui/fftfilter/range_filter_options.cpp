/*
 * Builds the settings pane in code and turns its control messages into writes on the shared
 * OfflineSettings() record. WindowProc takes a click, list choice or edit, stores the value
 * through pick or LimitedEdit, and then has the parent either measure the spectra again or just
 * redraw its graph. Show goes the other way, from the record to the controls, with showing_ held
 * so that filling the edits does not count as typing. The paneOpen flag in OfflineBuffers() is set
 * once the window exists and lets OnCancel close it a single time, after which the parent deletes
 * the object.
 */
#include "effectui/fftfilter/range_filter_options.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "effects/dsp/offline_fft_buffers.h"
#include "effects/dsp/offline_curve_ops.h"
#include "effects/dsp/offline_fft_files.h"
#include "effects/dsp/offline_fft_entries.h"
#include "effects/dsp/offline_fft_run.h"
#include "effectui/fftfilter/shaped_curves_editor.h"
#include "effectui/fftfilter/frequency_range_dialog.h"
#include "effectui/fftfilter/dialog_rows.h"
#include "engine/core/failure.h"
#include "engine/import/sampledata.h"
#include "engine/playback/playback_globals.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/win/messages.h"

namespace {

using P = CFFTFILTERSUBCLASS_GL;

rx::ui::dlg::DialogTemplate PaneTemplate() {
  TemplateBuilder b("Advanced Settings", 272, 164);
  b.Frame("Analysis Parameters", 4, 2, 130, 112);
  // The choices take the room their texts need inside the frame; the
  // labels before them are only as wide as their own texts.
  b.Label("Analysis Precision", 8, 12, 60);
  b.Radios(68, 12, {{P::kPrecisionNormal, "Normal", 36}, {P::kPrecisionHigh, "High", 26}}, 0);
  b.Label("Analysis Accuracy", 8, 24, 60);
  b.Radios(68, 24, {{P::kAccuracyNoise, "Noise", 30}, {P::kAccuracyTones, "Tones", 32}}, 0);
  b.Label("Channels", 8, 36, 36);
  b.Radios(44, 36, {{P::kLeft, "Left ", 26}, {P::kRight, "Right ", 30}, {P::kBoth, "Both", 26}});
  b.Label("Analysis Time (s)", 8, 50, 70);
  b.Add("ComboBox", P::kAnalysisTime, "", 80, 48, 50, 100, CBS_DROPDOWNLIST | WS_TABSTOP);
  b.Label("max. Range (dB)", 8, 66, 70);
  b.Add("Edit", P::kMaxRange, "", 80, 64, 50, 12, WS_TABSTOP);
  b.Label("min. Range (dB)", 8, 80, 70);
  b.Add("Edit", P::kMinRange, "", 80, 78, 50, 12, WS_TABSTOP);
  b.Label("Threshold (dB)", 8, 94, 70);
  b.Add("Edit", P::kThreshold, "", 80, 92, 50, 12, WS_TABSTOP);
  b.Frame("Filter Parameters", 138, 2, 130, 50);
  b.Label("Precision", 142, 12, 40);
  b.Radios(142, 22, {{P::kFilterLow, "Low", 36}, {P::kFilterNormal, "Normal", 40}, {P::kFilterHigh, "High", 40}});
  b.Label("Resolution", 142, 36, 40);
  b.Add("ComboBox", P::kResolution, "", 184, 34, 78, 100, CBS_DROPDOWNLIST | WS_TABSTOP);
  b.Frame("Draw Settings", 138, 56, 130, 36);
  b.Label("Draw Grid", 142, 66, 50);
  b.Radios(194, 66, {{P::kGridOff, "Off", 30}, {P::kGridOn, "On", 30}});
  b.Label("Curve numbers", 142, 78, 50);
  b.Radios(194, 78, {{P::kCurves1, "1", 20}, {P::kCurves2, "2", 20}, {P::kCurves3, "3", 20}});
  b.Frame("Dynamic Filter Mode", 138, 96, 130, 34);
  b.Radios(142, 108, {{P::kDirect, "Direct", 34}, {P::kCircleDirect, "Circle/Direct", 54}}, 0);
  b.Radios(232, 108, {{P::kCircle, "Circle", 34}}, 2, 10, false);
  // This row and the next share one spot, which does not show because OnInitDialog hides each
  // control in them. An id added here needs to join that list.
  b.Radios(142, 130, {{362, "Test", 30}, {379, "Test1", 30}});
  b.Radios(142, 130, {{400, "Test", 30}, {401, "Niedrig", 30}, {402, "Normal", 30}, {403, "Hoch", 30}});
  b.Radios(142, 118, {{378, "4", 20}}, 2, 10, false);
  b.Add("Edit", 365, "", 8, 130, 30, 12, WS_DISABLED);
  b.Add("Edit", 336, "", 40, 130, 30, 12, WS_DISABLED);
  b.Push(364, "Actualize", 142, 144, 40, 14, WS_DISABLED);
      // Return in an edit asks for the default button: hidden and disabled,
      // it keeps the pane open.
  b.Add("Button", IDOK, "&OK", 184, 144, 20, 14, BS_DEFPUSHBUTTON | WS_DISABLED);
  b.Push(P::kLoadSetup, "&Load Setup...", 8, 144, 60);
  b.Push(P::kSaveSetup, "&Save Setup...", 72, 144, 60);
  b.Push(IDCANCEL, "&Close", 206, 144, 60);
  return b.Take();
}

int16_t Keep(int32_t v) { return static_cast<int16_t>(v); }

}  // namespace

CFFTFILTERSUBCLASS_GL::CFFTFILTERSUBCLASS_GL(CDSP6_GL* parent)
    : rx::CBeautyDialog(kTemplateId, parent, 0x1C000), parent_(parent) {}

// The window still exists here when the parent drops the pane on its own Cancel. DestroyWindow
// does not go through OnCancel, so the parent is not called back and clears paneOpen itself.
CFFTFILTERSUBCLASS_GL::~CFFTFILTERSUBCLASS_GL() {
  if (GetSafeHwnd()) DestroyWindow();
}

bool CFFTFILTERSUBCLASS_GL::CreateModeless() {
  if (!CreateIndirect(PaneTemplate(), parent_)) return false;
  // OnCancel returns at once while paneOpen is 0, so without this line the pane could not be
  // closed.
  OfflineBuffers().paneOpen = 1;
  ShowWindow(SW_SHOW);
  return true;
}

// BM_SETCHECK neither sends BN_CLICKED nor clears the other radio buttons of a group. Showing a
// value therefore starts no analysis, and callers have to set each button of a group themselves.
void CFFTFILTERSUBCLASS_GL::Check(int id, bool on) const {
  if (CWnd* w = GetDlgItem(id)) w->SendMessage(BM_SETCHECK, on ? BST_CHECKED : 0);
}

BOOL CFFTFILTERSUBCLASS_GL::OnInitDialog() {
  const BOOL r = rx::CBeautyDialog::OnInitDialog();
  // Controls the pane keeps without showing them; "Actualize" does nothing.
  for (int id : {static_cast<int>(kLoadSetup), static_cast<int>(kSaveSetup), 362, 379, 400, 401, 402, 403, 364, 378,
                 365, 336, static_cast<int>(IDOK)})
    if (CWnd* w = GetDlgItem(id)) w->ShowWindow(SW_HIDE);
  if (CWnd* w = GetDlgItem(364)) w->EnableWindow(FALSE);
  // List positions carry the values: entry 0 is 1 and entry 59 is 60, so Show selects Anal_Frames
  // - 1 and WindowProc adds the 1 back.
  if (CWnd* time = GetDlgItem(kAnalysisTime))
    for (int s = 1; s <= 60; ++s) time->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(std::to_string(s).c_str()));
  // Ten sizes from 256 to 131072, each double the last. WindowProc computes 256 << index, so
  // position 3 has to stay 2048.
  if (CWnd* res = GetDlgItem(kResolution))
    for (int n = 256; n <= 131072; n *= 2)
      res->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(std::to_string(n).c_str()));
  Show();
  // Mono material has one channel to analyse: the other choices go.
  rx::ProjektInfo* p = parent_ != nullptr ? parent_->project_ : nullptr;
  const rx::SampleInfo* first = p != nullptr ? rx::GetProjektSample(p, 0) : nullptr;
  // This reads the check marks that Show has just set, so it has to follow it. The button in force
  // stays enabled, for example Both when Channels is 3.
  if (first != nullptr && first->si_Channels == 1 && p->pi_Mode == 1)
    for (int id : {kLeft, kRight, kBoth})
      if (CWnd* w = GetDlgItem(id); w != nullptr && w->SendMessage(BM_GETCHECK) != BST_CHECKED) w->EnableWindow(FALSE);
  return r;
}

// Each radio button is compared on its own, so a stored value without a shown button, such as
// Filter_Precision 10 or Morph_Mode 4, leaves its group with nothing ticked. Nothing is written to
// the settings here.
void CFFTFILTERSUBCLASS_GL::Show() {
  showing_ = true;
  const OfflineSpectralSettings& s = OfflineSettings();
  Check(kPrecisionNormal, s.Analyse_Precision == 0);
  Check(kPrecisionHigh, s.Analyse_Precision == 1);
  Check(kAccuracyNoise, s.Analyse_Accuracy == 1);
  Check(kAccuracyTones, s.Analyse_Accuracy == 2);
  Check(kLeft, s.Channels == 1);
  Check(kRight, s.Channels == 2);
  Check(kBoth, s.Channels == 3);
  // The stored codes do not rise with the precision: 8 is Low, 3 is Normal and 4 is High. The
  // clicks in WindowProc use the same codes.
  Check(kFilterLow, s.Filter_Precision == 8);
  Check(kFilterNormal, s.Filter_Precision == 3);
  Check(kFilterHigh, s.Filter_Precision == 4);
  Check(kGridOff, s.Gitter == 1);
  Check(kGridOn, s.Gitter == 2);
  Check(kCurves1, s.Number_Figures == 1);
  Check(kCurves2, s.Number_Figures == 2);
  Check(kCurves3, s.Number_Figures == 3);
  Check(kDirect, s.Morph_Mode == 1);
  Check(kCircleDirect, s.Morph_Mode == 2);
  Check(kCircle, s.Morph_Mode == 3);
  if (CWnd* time = GetDlgItem(kAnalysisTime)) time->SendMessage(CB_SETCURSEL, static_cast<WPARAM>(s.Anal_Frames - 1));
  if (CWnd* res = GetDlgItem(kResolution)) {
    const int32_t index = OfflineFftSizeIndex(s.Resolution);
    // A size that is not found gives a negative index, and the list then shows entry 3, which is
    // 2048; the setting itself keeps its value.
    res->SendMessage(CB_SETCURSEL, static_cast<WPARAM>(index >= 0 ? index : 3));
  }
  // SetWindowText raises EN_CHANGE before it returns, which is why showing_ stays true until this
  // loop is done.
  for (const auto& [id, v] : {std::pair<int, int>{kMaxRange, s.Max_Range}, {kMinRange, s.Min_Range},
                              {kThreshold, s.Threshold}})
    if (CWnd* w = GetDlgItem(id)) w->SetWindowText(std::to_string(v).c_str());
  showing_ = false;
}

// Runs on each EN_CHANGE, so while a number is still being typed. Text that atoi cannot read
// counts as 0 and goes through limit like any other number.
void CFFTFILTERSUBCLASS_GL::LimitedEdit(int id, int16_t (*limit)(int32_t), int16_t* field) {
  CWnd* w = GetDlgItem(id);
  if (w == nullptr || showing_) return;
  char text[32] = {};
  w->GetWindowText(text, sizeof text);
  // An empty text or a lone minus leaves the field at its last value, so a negative number can be
  // typed from its first character on.
  if (text[0] == '\0' || (text[0] == '-' && text[1] == '\0')) return;  // still being typed
  const int32_t typed = std::atoi(text);
  const int16_t v = limit(typed);
  *field = v;
  // Writing the text raises EN_CHANGE again and re-enters this method; that ends once limit
  // returns the number unchanged.
  if (v != typed) w->SetWindowText(std::to_string(v).c_str());
}

namespace {
bool ChooseSetupFile(bool save, std::string* path) {
  return ChooseOfflinePresetFile(save, "(*.fff)|*.fff|(*.*)|*.*||", "Setup.fff", path);
}
}  // namespace

void CFFTFILTERSUBCLASS_GL::RedrawGraph() {
  if (OfflineBuffers().allocated != 1 || parent_ == nullptr) return;
  parent_->RepaintGraph();
}

void CFFTFILTERSUBCLASS_GL::RedrawIfChanged() {
  if (OfflineBuffers().allocated == 1 && SpectralSettingsChanged()) RedrawGraph();
}

void CFFTFILTERSUBCLASS_GL::ReanalyseIfChanged() {
  if (SpectralSettingsChanged()) ReanalyseAll();
}

// The order matters: buffers for the current Resolution, then the spectra, then the curves
// combined from them, then the drawing. When the buffers cannot be had, it returns before any
// analysis or drawing.
void CFFTFILTERSUBCLASS_GL::ReanalyseAll() {
  if (parent_ == nullptr) return;
  OfflineSpectralSettings& s = OfflineSettings();
  // A new size needs the buffers laid out for it; the curves come along.
  if (!AllocOfflineSpectralBuffers()) return;
  parent_->AnalyseAllSets(s.Anal_Frames);
  // The static spectrum now covers the analysis time again instead of the whole range, so Analyse
  // All has work to do once more. SyncControls reads this flag for the same button.
  parent_->wholeRangeAnalysed_ = false;
  if (s.Mode == 1)
    if (CWnd* all = parent_->GetDlgItem(CDSP6_GL::kAnalyseAll); all != nullptr && all->SendMessage(BM_GETCHECK) != BST_CHECKED)
      all->EnableWindow(TRUE);
  OfflineRecombineCurves();
  OfflineBuffers().viewResolution = s.Resolution;
  parent_->MarkChanged();
  RedrawGraph();
}

void CFFTFILTERSUBCLASS_GL::SyncParentControls() {
  if (parent_ == nullptr) return;
  for (int id : {CDSP6_GL::kLines, CDSP6_GL::kStatic, CDSP6_GL::kDynamicStart, CDSP6_GL::kDynamicEnd, CDSP6_GL::kBars,
                 CDSP6_GL::kFreqLin, CDSP6_GL::kFreqLog, CDSP6_GL::kDbLin, CDSP6_GL::kDbLog, CDSP6_GL::kHz,
                 CDSP6_GL::kNotes, CDSP6_GL::kEditAnalyse, CDSP6_GL::kEditFilter, CDSP6_GL::kEditMatch})
    parent_->Check(id, false);
  // The faders, the radios of the settings and the note-label rule.
  parent_->SyncControls();
}

void CFFTFILTERSUBCLASS_GL::OnLoadSetup() {
  // Handed over before the read, because the file can replace the Resolution in force.
  SetSnapshotResolution(OfflineSettings().Resolution);
  std::string path;
  if (!ChooseSetupFile(false, &path)) return;
  // The spectra are measured at the size read before the curves meet them.
  if (!ReadOfflineFftSetup(path, [](void* pane) { static_cast<CFFTFILTERSUBCLASS_GL*>(pane)->ReanalyseAll(); }, this))
    return;
  ReanalyseIfChanged();
  // Unchanged settings still bring new curves: the graph shows them now.
  RedrawGraph();
  // The whole pane shows the file's choices, the parent follows.
  for (int id : {+kAccuracyNoise, +kAccuracyTones, +kPrecisionNormal, +kPrecisionHigh, +kLeft, +kRight, +kBoth,
                 +kGridOff, +kGridOn, +kCurves1, +kCurves2, +kCurves3, +kDirect, +kCircleDirect, +kCircle, 378, 400, 401,
                 402, 403, 362, +kFilterLow, +kFilterNormal, +kFilterHigh})
    Check(id, false);
  Show();
  SyncParentControls();
}

void CFFTFILTERSUBCLASS_GL::OnSaveSetup() {
  std::string path;
  if (!ChooseSetupFile(true, &path)) return;
  if (!WriteOfflineFftSetup(path)) (void)rx::ShowMessageText("Error occurred while writing data!", 0);
}

// While something plays the command is ignored: the run state is not reset and the pane stays
// open.
void CFFTFILTERSUBCLASS_GL::OnOK() {
  if (rx::Playback().playing.load() != 0) return;
  ResetOfflineSpectralRunState();
  OnCancel();
}

// paneOpen is cleared before DestroyWindow, so a further call returns at the first line. The
// parent answers OnSettingsPaneClosed with a posted message, which keeps this object alive until
// the call has returned.
void CFFTFILTERSUBCLASS_GL::OnCancel() {
  if (OfflineBuffers().paneOpen == 0) return;
  OfflineBuffers().paneOpen = 0;
  DestroyWindow();
  if (parent_ != nullptr) parent_->OnSettingsPaneClosed();
}

LRESULT CFFTFILTERSUBCLASS_GL::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_COMMAND) {
    OfflineSpectralSettings& s = OfflineSettings();
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    // Stores the value, refreshes and answers the message in one statement. The flag is true for
    // settings the spectra are measured with, and false for those that only need the graph drawn
    // again.
    auto pick = [&](auto& field, auto v, bool reanalyse) {
      field = v;
      if (reanalyse) ReanalyseIfChanged();
      else RedrawIfChanged();
      return 0;
    };
    if (code == EN_CHANGE) {
      if (id == kThreshold) LimitedEdit(id, LimitThreshold, &s.Threshold);
      else if (id == kMaxRange) LimitedEdit(id, LimitMaxRange, &s.Max_Range);
      else if (id == kMinRange) LimitedEdit(id, LimitMinRange, &s.Min_Range);
      if ((id == kMaxRange || id == kMinRange) && !showing_) RedrawIfChanged();
      // The hidden number fields of the analysis, held to what it can use.
      if ((id == 336 || id == 365) && !showing_) {
        char text[32] = {};
        if (CWnd* w = GetDlgItem(id)) w->GetWindowText(text, sizeof text);
        const long v = std::strtol(text, nullptr, 10);
        if (id == 336) s.Analyse_Precision = Keep(std::clamp(v, 0L, 2L));
        else return pick(s.Anal_Frames, Keep(std::clamp(v, 1L, 60L)), true);
      }
      return 0;
    }
    if (code == CBN_SELCHANGE) {
      CWnd* w = GetDlgItem(id);
      // CB_GETCURSEL gives -1 when nothing is selected. The tests for at >= 0 keep that from
      // becoming an analysis time of 0 or a negative shift.
      const int at = w != nullptr ? static_cast<int>(w->SendMessage(CB_GETCURSEL)) : -1;
      if (id == kAnalysisTime && at >= 0) return pick(s.Anal_Frames, static_cast<int16_t>(at + 1), true);
      if (id == kResolution && at >= 0) return pick(s.Resolution, 256 << at, true);
      return 0;
    }
    // BN_CLICKED is 0, the code that also comes with IDCANCEL when Escape is pressed, so the key
    // arrives here too.
    if (code == BN_CLICKED) {
      switch (id) {
        case kPrecisionNormal: return pick(s.Analyse_Precision, Keep(0), true);
        case kPrecisionHigh: return pick(s.Analyse_Precision, Keep(1), true);
        case kAccuracyNoise: return pick(s.Analyse_Accuracy, Keep(1), true);
        case kAccuracyTones: return pick(s.Analyse_Accuracy, Keep(2), true);
        case kLeft: return pick(s.Channels, Keep(1), true);
        case kRight: return pick(s.Channels, Keep(2), true);
        case kBoth: return pick(s.Channels, Keep(3), true);
        case kFilterLow: return pick(s.Filter_Precision, 8, false);
        case kFilterNormal: return pick(s.Filter_Precision, 3, false);
        case kFilterHigh: return pick(s.Filter_Precision, 4, false);
        case kGridOff: return pick(s.Gitter, Keep(1), false);
        case kGridOn: return pick(s.Gitter, Keep(2), false);
        case kCurves1: return pick(s.Number_Figures, Keep(1), false);
        case kCurves2: return pick(s.Number_Figures, Keep(2), false);
        case kCurves3: return pick(s.Number_Figures, Keep(3), false);
        case 362:
        case 379:
        case 400: return pick(s.Filter_Precision, 10, false);
        case 401: return pick(s.Filter_Precision, 8, false);
        case 402: return pick(s.Filter_Precision, 3, false);
        case 403: return pick(s.Filter_Precision, 4, false);
        case 378: return pick(s.Morph_Mode, Keep(4), false);
        case kDirect: return pick(s.Morph_Mode, Keep(1), false);
        case kCircleDirect: return pick(s.Morph_Mode, Keep(2), false);
        case kCircle: return pick(s.Morph_Mode, Keep(3), false);
        case kLoadSetup: OnLoadSetup(); return 0;
        case kSaveSetup: OnSaveSetup(); return 0;
        case IDOK:
          OnOK();
          return 0;
        case IDCANCEL:
          OnCancel();
          return 0;
        default:
          break;
      }
    }
  }
  // Closing through the window itself has to take the same way as the Close button, or the
  // parent's OK and Settings would stay disabled.
  if (msg == WM_CLOSE) {
    OnCancel();
    return 0;
  }
  return rx::CBeautyDialog::WindowProc(msg, wParam, lParam);
}
