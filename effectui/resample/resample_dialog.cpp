/*
 * Runs the modal dialog for resampling, stretching and pitch shifting, with previews, and installs
 * it as the settings step of three effect kinds. OnCommand and WindowProc collect input in
 * members; UpdateFromTimeFactor derives length, rate, tempo and the analyser's values, and
 * UpdateControls fits the visible controls to mode and algorithm. UpdateFromTimeFactor reads the
 * factor field and not factor_, so a handler that changes factor_ has to write the field before
 * calling it. initialised_ and writing_ keep the dialog's own writes from being handled as input.
 * OnOK publishes the result in shared values, which a preview borrows and puts back.
 */
#include "effectui/resample/resample_dialog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "effects/beats/beat_markers.h"
#include "effects/resample/range_processing.h"
#include "effects/resample/resample_settings.h"
#include "effects/services/project_beats.h"
#include "effectui/resample/resample_dialog_items.h"
#include "engine/core/lists.h"
#include "engine/core/records.h"
#include "engine/edit/arr_hooks.h"
#include "engine/edit/fx_preview.h"
#include "engine/playback/object_positions.h"
#include "engine/playback/play_options.h"
#include "engine/playback/playback_queue.h"
#include "engine/services/project_engine.h"
#include "effectui/resample/wave_patcher.h"
#include "engine/edit/fx_apply.h"
#include "engine/edit/fx_kinds.h"
#include "engine/playback/transport.h"
#include "engine/services/strings.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

using rx::ProjektInfo;

namespace {

// Returns a reference, so that OnInitDialog can clear the flag after setting the defaults and
// ResetResampleDialogRun can set it again.
bool& FirstOpening() {
  static bool first = true;
  return first;
}

struct AlgorithmRadio {
  int id, algorithm;
};
constexpr AlgorithmRadio kAlgorithmRadios[] = {{CResam::kStandard, 1},  {CResam::kSmoothed, 2},
                                               {CResam::kDrumLoop, 3},  {CResam::kMonophone, 4},
                                               {CResam::kBeatStretch, 5}};
// The algorithm list's entries: the name index and what it selects.
struct ListEntry {
  int nameIndex, mode, algorithm;
};
// The position in this table is stored as the list item's data and is also the index
// UpdateControls selects, so both have to change together. Entry 4 is algorithm 5 and entry 5 is
// algorithm 4.
constexpr ListEntry kListEntries[] = {{1, 1, 1}, {2, 3, 1}, {4, 3, 2}, {5, 3, 3}, {6, 3, 5}, {7, 3, 4}};

rx::ui::dlg::DialogTemplate ResamTemplate() {
  using namespace resample_dialog;
  using I = CResam;
  rx::ui::dlg::DialogTemplate t = Frame("Resampling / Time Stretching / Pitch Shifting", 400, 250);
  const DWORD fader = TBS_HORZ | WS_TABSTOP;
  t.items = {
      Radio(I::kModeRate, "Resampling 1:    Change Rate", 10, 12, 180, true),
      Radio(I::kModeResample, "Resampling - Change length and pitch ", 10, 24, 180, false),
      Radio(I::kModePitch, "Pitch Shifting:     Ver\xC3\xA4ndert Tonh\xC3\xB6he, L\xC3\xA4nge bleibt konst.", 10, 36, 200,
            false),
      Radio(I::kModeStretch, "Time Stretching / Pitch Shifting", 10, 48, 180, false),
      Label(890, "Algorithm", 220, 10, 60),
      Radio(I::kStandard, "Standard", 220, 22, 70, true),
      Radio(I::kSmoothed, "Gegl\xC3\xA4ttet", 220, 34, 70, false),
      Radio(I::kDrumLoop, "Drum Loop Modus", 220, 46, 70, false),
      Radio(I::kMonophone, "Monophone voice", 295, 22, 100, false),
      Radio(I::kBeatStretch, "Beat marker stretching", 295, 34, 100, false),
      ListBox(I::kAlgorithmList, 295, 48, 78),
      Label(888, "Time factor calculation", 8, 72, 100),
      Label(886, "Factor", 8, 86, 40),
      EditBox(I::kFactor, 60, 84, 50),
      rx::MakeDialogItem("msctls_trackbar32", I::kFactorFader, "", 120, 84, 120, 12, fader),
      Label(1100, "Semitones", 8, 102, 50),
      EditBox(I::kSemitones, 60, 100, 50),
      rx::MakeDialogItem("msctls_trackbar32", I::kPitchFader, "", 120, 100, 120, 12, fader),
      Label(1101, "New &length:", 8, 118, 50),
      EditBox(I::kNewLength, 60, 116, 60),
      Label(I::kOldLength, "0", 130, 118, 60),
      Label(1102, "New &BPM:", 8, 134, 50),
      EditBox(I::kNewBpm, 60, 132, 50),
      Label(1103, "Old BPM:", 130, 134, 40),
      EditBox(I::kOldBpm, 175, 132, 50),
      Label(1104, "New rate:", 8, 150, 50),
      EditBox(I::kNewRate, 60, 148, 50),
      Label(I::kOldRate, "Sample rate old:", 130, 150, 100),
      PushButton(I::kCalculate, "Calculate time factor", 250, 84, 120),
      PushButton(I::kReset, "Reset", 250, 100, 60),
      Label(I::kSmoothLabel, "Smooth degree", 250, 118, 60),
      ListBox(I::kSmoothList, 312, 116, 60),
      Label(I::kCrossfadeLabel, "Crossfade length", 250, 134, 60),
      EditBox(I::kCrossfade, 312, 132, 40),
      PushButton(I::kGetLength, "Get Length", 312, 148, 60),
      // The monophone voice's formant shift takes the rows of the smoothing
      // and crossfade controls, which that algorithm never shows.
      Label(I::kFormantLabel, "Formant Factor:", 250, 118, 60),
      EditBox(I::kFormant, 312, 116, 60),
      rx::MakeDialogItem("msctls_trackbar32", I::kFormantFader, "", 250, 134, 120, 12, fader),
      CheckBox(I::kFormantCorrection, "Formant Factor Correction", 250, 150, 120),
      Label(I::kThresholdLabel, "Threshold", 250, 166, 60),
      EditBox(I::kThreshold, 312, 164, 60),
      rx::MakeDialogItem("msctls_trackbar32", I::kDensityFader, "", 250, 180, 120, 12, fader),
      CheckBox(I::kFindBeats, "Finde Beat Marker", 250, 196, 120),
      CheckBox(I::kTapsProcessing, "Aktiv bei Berechnung und Vorschau", 8, 170, 200),
      CheckBox(I::kTapsPreview, "Aktiv bei Echtzeit-Vorh\xC3\xB6rfunktion (Play/Stop)", 8, 182, 200),
      PushButton(I::kTest, "&Test", 8, 228, 50),
      PushButton(I::kPlayOriginal, "Play ori&ginal", 62, 228, 60),
      DefaultButton(IDOK, "&OK", 200, 228, 50),
      PushButton(IDCANCEL, "&Cancel", 256, 228, 50),
      PushButton(I::kHelp, "&Help", 312, 228, 50),
      rx::MakeDialogItem("Static", 844, "", 2, 2, 396, 222, 0),
      rx::MakeDialogItem("Static", 887, "", 4, 4, 212, 60, 0),
      rx::MakeDialogItem("Static", 891, "", 216, 4, 180, 60, 0),
      rx::MakeDialogItem("Static", 885, "", 4, 66, 392, 156, 0),
  };
  return t;
}

// The preview kind of the direct play that "&Test" stands for.
constexpr int kPreviewKind = 38;

// Tooltips of the algorithm radios (string id, text of its role).
struct RadioTip {
  int id, stringId;
  const char* text;
};
constexpr RadioTip kRadioTips[] = {
    {CResam::kStandard, 1172, "Standard time stretching and pitch shifting for most material."},
    {CResam::kDrumLoop, 1173, "Drum loop mode: cuts the material at its beat markers and moves the slices."},
    {CResam::kBeatStretch, 1175, "Beat marker stretching: stretches the material between its beat markers."},
    {CResam::kMonophone, 1174, "Monophone voice: pitch-synchronous shifting for single voices and instruments."},
};

// The values the offline processing reads, kept aside while a preview
// renders with the dialog's values and put back after it.
struct SharedResampleValues {
  // The initialisers take the copies when the object is made, so it has to be created before the
  // first shared value is overwritten. Nothing is put back by itself: Restore must be called on
  // each path that leaves the changed values behind.
  ResampleSettingsValues settings = ResampleSettings;
  double ratio = ResampleRatio;
  int mode = ResampleMode;
  int fade = SpliceFadeLength;
  double speed = rx::GetPreviewSettings().speedFactor;
  void Restore() const {
    ResampleSettings = settings;
    ResampleRatio = ratio;
    ResampleMode = mode;
    SpliceFadeLength = fade;
    rx::GetPreviewSettings().speedFactor = speed;
  }
};

// The object of an arrangement the dialog works on.
rx::PlayListEntry* SelectedObject(ProjektInfo* arrangement) {
  for (auto* t = rx::ListFirstAs<rx::SampleInfo>(&arrangement->pi_Samples); t; t = rx::ListNextAs(t))
    for (auto* o = rx::ListFirstAs<rx::PlayListEntry>(&t->si_Objects); o; o = rx::ListNextAs(o))
      if ((o->ple_Flags & rx::kObjectSelected) && o->ple_PI && o->ple_PI->pi_Kind == rx::kProjektWave) return o;
  return nullptr;
}

// The driver's stretch mode and option values of an algorithm.
void SetDriverMode(BeatAnalyzer& a, int algorithm) {
  struct Mode {
    int mode, o0, o1, o2;
  };
  static constexpr Mode kModes[] = {{1, 1, 1, 0}, {2, 0, 2, 0}, {0, 1, 0, 0}, {3, 2, 3, 1}, {4, 1, 4, 0}};
  // A number outside 1..5, such as 222, leaves the analyser's mode and options unchanged. Inside
  // the range the table is indexed from 0, so algorithm 3 takes the third row: mode 0 with options
  // 1, 0, 0.
  if (algorithm < 1 || algorithm > 5) return;
  const Mode& m = kModes[algorithm - 1];
  a.stretchMode = m.mode;
  a.options[0] = m.o0;
  a.options[1] = m.o1;
  a.options[2] = m.o2;
}

// Two straight pieces meet at 1.0 in the middle of the travel: 0 gives 0.5, 5000 gives 1.0 and
// 10000 gives 2.0. Shortening and lengthening thus get half of the fader each.
double FaderFactor(int p) { return p > 5000 ? 0.0002 * p : 0.0001 * p + 0.5; }
// The inverse of FaderFactor: 0.75 gives 2500 and 1.5 gives 7500. Factors outside 0.5..2 give
// positions outside 0..10000, which the trackbar holds at its ends.
int FaderPosition(double x) { return static_cast<int>(x > 1.0 ? 5000.0 * x : (x - 0.5) * 10000.0); }

}  // namespace

void ResetResampleDialogRun() { FirstOpening() = true; }

CResam::CResam(ProjektInfo* project, double oldBpm, CWnd* parent)
    : rx::CBeautyDialog(kTemplateId, parent, 0x1c000), project_(project), oldBpm_(oldBpm > 0 ? oldBpm : 120.0) {
  InitModalIndirect(ResamTemplate(), parent);
}

// An empty or non-numeric field reads as 0, which the factor and tempo handlers treat as no value.
double CResam::Read(int id) const {
  const std::string text = ::GetDlgItemString(GetSafeHwnd(), id);
  return std::strtod(text.c_str(), nullptr);
}

void CResam::SetText(int id, const char* format, double value) {
  const std::string text = resample_dialog::FieldText(format, value);
  // The earlier state is put back instead of false, so a call made while writing_ is already set
  // does not end the outer protection.
  const bool was = writing_;
  writing_ = true;
  ::SetDlgItemText(GetSafeHwnd(), id, text.c_str());
  writing_ = was;
}

// A hidden control is disabled as well, which keeps it out of keyboard use while another control
// occupies its place.
void CResam::Show(int id, bool on) {
  HWND h = ::GetDlgItem(GetSafeHwnd(), id);
  if (!h) return;
  ::ShowWindow(h, on ? SW_SHOW : SW_HIDE);
  ::EnableWindow(h, on ? TRUE : FALSE);
}

// The time factor within what the mode and the algorithm allow; the edit
// shows the limit that was applied.
void CResam::LimitFactor(bool show) {
  double lo = 0.1, hi = 10.0;
  const char *loText = "0.1", *hiText = "10.0";
  // In modes 2 and 3, algorithm 2 allows 0.2..50 and the others 0.5..2; the remaining modes allow
  // 0.1..10. A factor of 3 in mode 3 with algorithm 1 therefore becomes 2, and the field shows
  // "2.0" when show is set.
  if (mode_ == 2 || mode_ == 3) {
    if (algorithm_ == 2) {
      lo = 0.2, hi = 50.0, loText = "0.2", hiText = "50.0";
    } else {
      lo = 0.5, hi = 2.0, loText = "0.5", hiText = "2.0";
    }
  }
  const char* text = nullptr;
  if (factor_ > hi) {
    factor_ = hi;
    text = hiText;
  } else if (factor_ < lo && factor_ != 0.0) {
    factor_ = lo;
    text = loText;
  }
  if (text && show) {
    writing_ = true;
    ::SetDlgItemText(GetSafeHwnd(), kFactor, text);
    writing_ = false;
  }
}

void CResam::SetFaders() {
  HWND d = GetSafeHwnd();
  if (!(mode_ == 2 && algorithm_ == 222))
    ::SendDlgItemMessage(d, kFactorFader, TBM_SETPOS, TRUE, FaderPosition(factor_));
  // In mode 1 pitch and length hang together, so the pitch fader follows the time factor. Its
  // position is mirrored because a smaller ratio means a higher pitch: ratio 0.5, twelve semitones
  // up, puts the fader at 10000.
  const double pitch = (mode_ == 1 || algorithm_ == 222) ? factor_ : pitchRatio_;
  ::SendDlgItemMessage(d, kPitchFader, TBM_SETPOS, TRUE, 10000 - FaderPosition(pitch));
}

// Takes the factor from its field, limits it and recomputes what depends on it. The analyser's
// mode is set even for an empty field; the derived values are then left as they were.
void CResam::UpdateFromTimeFactor() {
  SetDriverMode(analysis_, algorithm_);
  factor_ = Read(kFactor);
  LimitFactor(true);
  if (factor_ == 0.0) return;
  SetFaders();
  newLength_ = static_cast<int64_t>(static_cast<double>(oldLength_) * factor_);
  if (mode_ == 0 || mode_ == 1) {
    newRate_ = static_cast<int>(oldRate_ * factor_);
  } else if (mode_ == 2) {
    // Mode 2 changes the pitch alone, so rate and length go back to the old values.
    newRate_ = oldRate_;
    newLength_ = oldLength_;
  } else if (mode_ == 3) {
    newRate_ = oldRate_;
  }
  newBpm_ = oldBpm_ / factor_;
  SetText(kNewBpm, "%g", newBpm_);
  SetText(kNewRate, "%ld", newRate_);
  // The 0.1 keeps a product just below a whole number from losing one: 47999.95 is shown as 48000,
  // while 47999.5 stays 47999.
  const double shown =
      (mode_ == 1 || mode_ == 3) ? std::trunc(static_cast<double>(oldLength_) * factor_ + 0.1) : static_cast<double>(oldLength_);
  SetText(kNewLength, "%ld", shown);
  char old[64];
  std::snprintf(old, sizeof old, "%lld  ", static_cast<long long>(oldLength_));
  ::SetDlgItemText(GetSafeHwnd(), kOldLength, old);
  if (mode_ == 1) {
    // Equals minus twelve times the base-2 logarithm of the factor, so 0.5 shows as 12 semitones
    // up and 2 as 12 down.
    semitones_ = -std::log10(factor_) / std::log10(std::pow(2.0, 1.0 / 12.0));
    SetText(kSemitones, "%#.2f", semitones_);
  } else if (mode_ == 2 && algorithm_ == 222) {
    factor_ = std::pow(2.0, -semitones_ / 12.0);
  }
  // The formant shift in semitones becomes a ratio: 0 gives 1 and 12 gives 0.5.
  analysis_.formantFactor = std::pow(2.0, -formant_ / 12.0);
  crossfade_ = std::clamp(crossfade_, 200, 3000);
  // The analyser is filled at the end, so it receives the limited factor and not the typed one.
  analysis_.timeFactor = factor_;
  analysis_.pitchRatio = analysis_.pitchRatioCopy = pitchRatio_;
}

// The fader counts tenths of a semitone from -12: a shift of 0 stands at 120 and 2.5 at 145.
void CResam::SetFormantFader() {
  ::SendDlgItemMessage(GetSafeHwnd(), kFormantFader, TBM_SETPOS, TRUE,
                       static_cast<LPARAM>(std::lround((formant_ + 12.0) * 10.0)));
}

// A typed formant shift is held to the fader's reach.
void CResam::FormantLeft() {
  const double typed = Read(kFormant);
  // Infinity and NaN can be typed, and std::clamp would hand a NaN on, so a non-finite entry
  // becomes 0. An entry of 15 becomes 12.
  formant_ = std::isfinite(typed) ? std::clamp(typed, -12.0, 12.0) : 0.0;
  SetText(kFormant, "%.3f", formant_);
  SetFormantFader();
  UpdateFromTimeFactor();
}

void CResam::UpdateControls() {
  HWND d = GetSafeHwnd();
  ::EnableWindow(::GetDlgItem(d, IDOK), algorithm_ > 0);
  ::EnableWindow(::GetDlgItem(d, kTest), algorithm_ > 0);
  ::SendDlgItemMessage(d, kSmoothList, CB_SETCURSEL, static_cast<WPARAM>(smooth_), 0);
  ::CheckRadioButton(d, kModeRate, kModeStretch, mode_ == 4 ? kModeRate : kModeRate + mode_);
  for (const AlgorithmRadio& r : kAlgorithmRadios)
    ::CheckDlgButton(d, r.id, r.algorithm == algorithm_ ? BST_CHECKED : BST_UNCHECKED);
  // The list names the same choice as the radios.
  int entry = 0;
  // Turns mode and algorithm into a position in kListEntries. Mode 1 is entry 0; otherwise
  // algorithm 5 is entry 4, and algorithm 4 falls through to entry 5.
  if (mode_ != 1) entry = algorithm_ == 1 ? 1 : algorithm_ == 2 ? 2 : algorithm_ == 3 ? 3 : algorithm_ == 5 ? 4 : 5;
  ::SendDlgItemMessage(d, kAlgorithmList, CB_SETCURSEL, static_cast<WPARAM>(entry), 0);
  const bool crossfade = algorithm_ == 1, smooth = algorithm_ == 2, beats = algorithm_ == 3 || algorithm_ == 5;
  const bool outsideResample = mode_ != 1;
  // Each group shows for the algorithms that use it and is hidden in mode 1. The formant controls
  // share their rows with the smoothing and crossfade controls, so the conditions must not
  // overlap.
  for (int id : {kGetLength, kCrossfade, kCrossfadeLabel}) Show(id, outsideResample && crossfade);
  for (int id : {kSmoothList, kSmoothLabel}) Show(id, outsideResample && smooth);
  for (int id : {kThreshold, kThresholdLabel, kFindBeats, kDensityFader}) Show(id, outsideResample && beats);
  for (int id : {kFormant, kFormantLabel, kFormantFader, kFormantCorrection}) Show(id, outsideResample && algorithm_ == 4);
  Show(kSemitones, mode_ != 3 || algorithm_ != 2);
  // A stored crossfade of 0 stands for the default and is shown as 900; crossfade_ itself is not
  // changed here.
  SetText(kCrossfade, "%ld", crossfade_ == 0 ? 900 : std::clamp(crossfade_, 200, 3000));
  if (outsideResample) {
    // The field shows the opposite of the density: 30 appears as 70.0000.
    density_ = std::clamp(density_, 1, 100);
    SetText(kThreshold, "%#.4f", 100.0 - density_);
  }
}

void CResam::Enable(int id, bool on) {
  if (HWND h = ::GetDlgItem(GetSafeHwnd(), id)) ::EnableWindow(h, on ? TRUE : FALSE);
}

void CResam::AttachLook() {
  static constexpr int kFrames[] = {885, 887, 891, 844};
  static constexpr int kButtons[] = {kCalculate, kReset, kGetLength, kTest, kPlayOriginal, IDOK, IDCANCEL, kHelp};
  for (int id : kFrames) {
    if (!::GetDlgItem(GetSafeHwnd(), id)) continue;
    auto frame = std::make_unique<rx::CColoredFrame>();
    // Wrappers that attached are kept in frames_, since they have to live as long as the windows
    // they serve; one that did not attach is destroyed at the end of the loop pass. The buttons
    // below work the same way.
    if (frame->Attach(static_cast<UINT>(id), this, id == 844 ? rx::kFrameRaised : rx::kFrameEtched))
      frames_.push_back(std::move(frame));
  }
  for (int id : kButtons) {
    if (!::GetDlgItem(GetSafeHwnd(), id)) continue;
    auto button = std::make_unique<rx::CColorButton>();
    if (rx::AttachDialogButton(*button, static_cast<UINT>(id), this)) buttons_.push_back(std::move(button));
  }
  // Without a tooltip window the dialog goes on, just without tips.
  if (!tooltip_.Create(this)) return;
  tooltip_.SetMaxTipWidth(400);
  // The longest time that fits a signed 16-bit value, in milliseconds.
  tooltip_.SetDelayTime(TTDT_AUTOPOP, 32767);
  for (const RadioTip& t : kRadioTips)
    if (CWnd* w = GetDlgItem(t.id)) tooltip_.AddTool(w, rx::ResString(t.stringId, t.text).c_str());
  tooltip_.Activate(TRUE);
}

void CResam::PrepareEngine() {
  UpdateFromTimeFactor();  // the driver's mode and factors with it
  // RunResampleDialog holds the real-time buffer size to 16000 while the dialog is open, so this
  // is at most 32000 there. Collect runs after it and after the factors, so the analyser has both
  // by then.
  analysis_.bufferLength = 2 * rx::GetTransportSettings().realTimeBufferSize;
  (void)analysis_.Collect();
}

// While a preview plays, the mode and the values it was made with stay.
void CResam::EnableWhilePreview(bool previewing) {
  for (int id : {kModeResample, kModePitch, kModeStretch}) Enable(id, !previewing);
  // The algorithm is consulted again when a preview ends, so that controls it does not use stay
  // disabled.
  const bool beats = algorithm_ == 3 || algorithm_ == 5;
  for (int id : {kBeatBar, kThreshold, kResetBeats}) Enable(id, !previewing && beats);
  const bool taps = algorithm_ != 3 && algorithm_ != 4;
  for (int id : {kTapsProcessing, kTapsPreview}) Enable(id, !previewing && taps);
  Enable(kCrossfade, !previewing && algorithm_ == 1);
}

// Playback is stopped before the analyser's buffers are freed, so that nothing still playing reads
// them. The controls are released just if a preview had locked them, which is why previewing_ is
// cleared last.
void CResam::StopPreview() {
  if (previewing_ && (rx::IsPlaybackRunning() || rx::PreviewPlayState() == 1)) (void)rx::StopForEffectPreview();
  rx::PreviewPlayState() = 0;
  analysis_.FreeBuffers();
  if (previewing_) EnableWhilePreview(false);
  previewing_ = false;
}

// The range rendered with the dialog's values through the offline
// processing, the settings of the next OK left as they were.
bool CResam::StartProcessedPreview() {
  // Must stand before the assignments below, because it copies the shared values as they are now.
  const SharedResampleValues kept;
  ResampleRatio = factor_;
  ResampleMode = mode_;
  SpliceFadeLength = crossfade_ == 0 ? 900 : crossfade_;
  ResampleSettings.timeFactor = ResampleSettings.pitchFactor = factor_;
  ResampleSettings.mode = mode_;
  ResampleSettings.algorithm = algorithm_;
  ResampleSettings.qualityIndex = smooth_;
  ResampleSettings.pitch = static_cast<float>(semitones_);
  ResampleSettings.formant = static_cast<float>(formant_);
  ResampleSettings.crossfade = SpliceFadeLength;
  // The tick is stored as a number of taps, 24 or 0.
  ResampleSettings.sincTaps = ::IsDlgButtonChecked(GetSafeHwnd(), kTapsProcessing) == BST_CHECKED ? 24 : 0;
  ResampleSettings.previewTaps = ::IsDlgButtonChecked(GetSafeHwnd(), kTapsPreview) == BST_CHECKED ? 24 : 0;
  rx::GetPreviewSettings().speedFactor = factor_;
  const int kind = algorithm_ != 222 ? rx::kFxTimeStretch : ResampleKindFor(algorithm_, mode_);
  const int started = kind != 0 ? rx::StartEffectPreview(project_, kind, this) : 0;
  // Reached whether or not the preview started, so a failed start leaves the shared values
  // untouched too.
  kept.Restore();
  return started != 0;
}

// Works as a toggle: a press during a running preview stops it, and a press after the preview has
// ended by itself starts a new one.
void CResam::Test() {
  PrepareEngine();
  if (playingOriginal_ && rx::IsPlaybackRunning()) rx::StopPlayback(0x11);
  playingOriginal_ = false;
  if (previewing_) {
    // Asked before StopPreview, which stops playback and clears the play state, so that afterwards
    // both cases would look alike.
    const bool running = rx::IsPlaybackRunning() || rx::PreviewPlayState() == 1;
    StopPreview();
    if (running) return;  // the second press stops it
  }
  // Algorithms 3 and 5 work on beat markers, so without them no preview starts.
  if ((algorithm_ == 3 || algorithm_ == 5) && !analysis_.EnsureBeatMarkers()) return;
  if (!rx::StopPreviewIfPlaying(project_, kPreviewKind)) return;
  previewing_ = StartProcessedPreview();
  if (previewing_) EnableWhilePreview(true);
}

void CResam::PlayOriginal() {
  // Kept because StopPreview clears previewing_.
  const bool wasPreview = previewing_;
  StopPreview();
  ProjektInfo* source = project_;
  // For an arrangement the selected object's wave project is played, with the preview range set
  // from that object. With no such object selected, nothing is played.
  if (project_ && project_->pi_Kind != rx::kProjektWave) {
    rx::PlayListEntry* o = SelectedObject(project_);
    if (!o) return;
    rx::SetPreviewRangeFromObject(o->ple_PI, o, project_);
    source = o->ple_PI;
  }
  if (wasPreview && rx::IsPlaybackRunning()) return;
  playingOriginal_ = rx::PlayFromDialog(source, 0, 0) != 0;
}

// What the two buttons started ends with the dialog.
void CResam::StopOwnPlay() {
  StopPreview();
  // playingOriginal_ limits the stop to playback that PlayOriginal began.
  if (playingOriginal_ && rx::IsPlaybackRunning()) rx::StopPlayback(0x11);
  playingOriginal_ = false;
}

// Replaces the beat markers of the range: the old ones are deleted before the search, so repeated
// runs, for example from the density fader, do not pile up markers. An unticked box also keeps the
// fader from starting a search.
void CResam::FindBeatMarkers() {
  if (::IsDlgButtonChecked(GetSafeHwnd(), kFindBeats) != BST_CHECKED) return;
  if (algorithm_ != 3 && algorithm_ != 4 && algorithm_ != 5) return;
  SetDriverMode(analysis_, algorithm_);
  ProjektInfo* material = project_;
  if (project_ && project_->pi_Kind != rx::kProjektWave) {
    rx::PlayListEntry* o = SelectedObject(project_);
    material = o ? o->ple_PI : nullptr;
  }
  if (!material) return;
  int64_t l = material->pi_RangeInfo.ri_Left, r = material->pi_RangeInfo.ri_Right;
  // A range marked from right to left is turned round, so the calls below get the smaller bound
  // first.
  if (l > r) std::swap(l, r);
  // With nothing marked the stretch takes the whole material, and so does
  // the search.
  if (l == r) l = 0, r = material->pi_Length;
  (void)DeleteBeatMarkersInRange(material, l, r);
  (void)analysis_.DetectBeats(material, l, r);
  (void)analysis_.Collect();
  rx::RedrawArrangement(project_);
}

BOOL CResam::PreTranslateMessage(MSG* msg) {
  // The tooltip has to see mouse messages to know when to appear, and it gets them before the base
  // class, which may consume a message.
  if (tooltip_.GetSafeHwnd()) tooltip_.RelayEvent(msg);
  return rx::CBeautyDialog::PreTranslateMessage(msg);
}

BOOL CResam::OnInitDialog() {
  oldLength_ = GetProcessingLength(project_);
  oldRate_ = GetProcessingSampleRate(project_);
  // The defaults are set once per run; later openings start from what the last OK left in the
  // shared values.
  if (FirstOpening()) {
    ResampleSettings.timeFactor = 1.1;
    ResampleSettings.qualityIndex = 3;
    ResampleSettings.algorithm = 1;
    ResampleSettings.mode = 3;
    ResampleSettings.pitch = 0.0f;
    ResampleSettings.sincTaps = 24;
    ResampleSettings.previewTaps = 0;
    ResampleSettings.crossfade = 900;
    SpliceFadeLength = 900;
    FirstOpening() = false;
  }
  factor_ = ResampleSettings.timeFactor;
  mode_ = ResampleSettings.mode;
  // A stored algorithm of 0 means none was chosen yet and becomes 1.
  algorithm_ = ResampleSettings.algorithm == 0 ? 1 : ResampleSettings.algorithm;
  smooth_ = ResampleSettings.qualityIndex;
  semitones_ = ResampleSettings.pitch;
  crossfade_ = SpliceFadeLength;
  // The shift of the last OK; a value no shift can be starts neutral.
  formant_ = std::isfinite(ResampleSettings.formant) ? std::clamp<double>(ResampleSettings.formant, -12.0, 12.0) : 0.0;
  rx::CBeautyDialog::OnInitDialog();
  HWND d = GetSafeHwnd();
  // For an arrangement with a suitable selected object the analyser gets that object's wave
  // project, otherwise the project itself.
  analysis_.Load(project_ && project_->pi_Kind != rx::kProjektWave && SelectedObject(project_)
                     ? SelectedObject(project_)->ple_PI
                     : project_);
  AttachLook();
  // Both faders use 0..10000, the travel FaderFactor and FaderPosition calculate with.
  for (int id : {kFactorFader, kPitchFader}) {
    ::SendDlgItemMessage(d, id, TBM_SETRANGE, TRUE, MAKELPARAM(0, 10000));
  }
  ::SendDlgItemMessage(d, kDensityFader, TBM_SETRANGE, TRUE, MAKELPARAM(0, 100));
  ::SendDlgItemMessage(d, kDensityFader, TBM_SETPOS, TRUE, 100 - density_);
  ::SendDlgItemMessage(d, kFormantFader, TBM_SETRANGE, TRUE, MAKELPARAM(0, 240));
  SetFormantFader();
  SetText(kFormant, "%.3f", formant_);
  ::CheckDlgButton(d, kFormantCorrection, BST_CHECKED);
  analysis_.correctionOff = false;
  for (const char* degree : {"1", "2", "3", "4", "5"})
    ::SendDlgItemMessage(d, kSmoothList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(degree));
  for (size_t i = 0; i < std::size(kListEntries); ++i) {
    int kind = 0;
    const char* name = GetStretchAlgorithmName(kListEntries[i].nameIndex, &kind);
    const LRESULT at = ::SendDlgItemMessage(d, kAlgorithmList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name ? name : ""));
    ::SendDlgItemMessage(d, kAlgorithmList, CB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(i));
  }
  ::CheckDlgButton(d, kTapsProcessing, ResampleSettings.sincTaps ? BST_CHECKED : BST_UNCHECKED);
  ::CheckDlgButton(d, kTapsPreview, ResampleSettings.previewTaps ? BST_CHECKED : BST_UNCHECKED);
  // Enough beat markers already: no search is asked for.
  ::CheckDlgButton(d, kFindBeats,
                   rx::HasBeatMarkersInRange(project_, 3, 0, 0, 0) ? BST_UNCHECKED : BST_CHECKED);
  char old[64];
  std::snprintf(old, sizeof old, "Sample rate old: %d", oldRate_);
  ::SetDlgItemText(d, kOldRate, old);
  SetText(kOldBpm, "%g", oldBpm_);
  SetText(kFactor, "%g", factor_);
  SetText(kSemitones, "%#.2f", semitones_);
  // Until here OnCommand and WindowProc pass notifications on without acting, since the fields
  // were still incomplete. The two updates that follow work from the filled fields.
  initialised_ = true;
  UpdateFromTimeFactor();
  UpdateControls();
  return TRUE;
}

void CResam::SemitonesLeft() {
  semitones_ = Read(kSemitones);
  // Twelve semitones either way match the factor limits 0.5..2 of these modes. Otherwise -36..28
  // is allowed, which corresponds to factors from 8 down to about 0.198.
  const bool narrow = (mode_ == 2 || mode_ == 3) && algorithm_ != 2;
  const double lo = narrow ? -12 : -36, hi = narrow ? 12 : 28;
  if (semitones_ > hi) {
    semitones_ = hi;
    SetText(kSemitones, "%g", hi);
  } else if (semitones_ < lo) {
    semitones_ = lo;
    SetText(kSemitones, "%g", lo);
  }
  // In mode 1 and with algorithm 2 the semitones determine the time factor as well, so the field
  // is written and everything recomputed. Otherwise just the pitch ratio changes, and the analyser
  // receives it at the next UpdateFromTimeFactor, which Test also calls.
  if (mode_ == 1 || algorithm_ == 2) {
    factor_ = std::pow(2.0, -semitones_ / 12.0);
    SetText(kFactor, "%g", factor_);
    UpdateFromTimeFactor();
  } else {
    pitchRatio_ = std::pow(2.0, -semitones_ / 12.0);
    SetFaders();
  }
}

void CResam::CrossfadeLeft() {
  const long long typed = std::strtoll(::GetDlgItemString(GetSafeHwnd(), kCrossfade).c_str(), nullptr, 10);
  // As an unsigned number a negative entry becomes huge and ends at 3000, while an empty field
  // reads as 0 and ends at 200.
  const unsigned long long count = static_cast<unsigned long long>(typed);
  crossfade_ = static_cast<int>(std::min<unsigned long long>(std::max<unsigned long long>(count, 200), 3000));
  SetText(kCrossfade, "%ld", crossfade_);
  UpdateFromTimeFactor();
  UpdateControls();
}

BOOL CResam::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  HWND d = GetSafeHwnd();
  if (!initialised_ || writing_) return rx::CBeautyDialog::OnCommand(wParam, lParam);
  if (code == BN_CLICKED) {
    if (id >= kModeRate && id <= kModeStretch) {
      // The first radio is stored as mode 4, the others as their distance from it; UpdateControls
      // turns 4 back into that radio.
      mode_ = id == kModeRate ? 4 : id - kModeRate;
      if (id == kModeResample) algorithm_ = 1;
      // The field is written first because the update reads it, and the new mode's limits apply at
      // once: 5 from mode 1 becomes 2 in mode 3 with algorithm 1.
      SetText(kFactor, "%g", factor_);
      UpdateFromTimeFactor();
      if (id != kModeRate) UpdateControls();
      return TRUE;
    }
    for (const AlgorithmRadio& r : kAlgorithmRadios) {
      if (id != r.id) continue;
      algorithm_ = r.algorithm;
      // Choosing the standard algorithm also moves to mode 3, whichever mode was set before.
      if (id == kStandard) mode_ = 3;
      if ((algorithm_ == 3 || algorithm_ == 4 || algorithm_ == 5) && mode_ != 1) density_ = std::max(density_, 1);
      UpdateControls();
      UpdateFromTimeFactor();
      return TRUE;
    }
    switch (id) {
      case kCalculate:
        UpdateFromTimeFactor();
        return TRUE;
      // Neutralises factor, pitch and formant and asks the project again for length and rate.
      // Mode, algorithm, smoothing and crossfade keep their values.
      case kReset:
        oldLength_ = GetProcessingLength(project_);
        oldRate_ = GetProcessingSampleRate(project_);
        factor_ = 1.0;
        semitones_ = 0.0;
        pitchRatio_ = 1.0;
        formant_ = 0.0;
        SetText(kFormant, "%.3f", 0.0);
        SetFormantFader();
        SetText(kFactor, "%.2f", 1.0);
        SetText(kSemitones, "%#.2f", 0.0);
        UpdateFromTimeFactor();
        return TRUE;
      case kGetLength: {
        const int64_t l = project_ ? project_->pi_RangeInfo.ri_Left : 0, r = project_ ? project_->pi_RangeInfo.ri_Right : 0;
        if (!project_ || r < l) {
          rx::ShowNeedsRangeMessage();
          return TRUE;
        }
        // An empty range gives the default 900; otherwise its length is held to 200..3000, so 100
        // becomes 200 and 5000 becomes 3000.
        crossfade_ = r == l ? 900 : static_cast<int>(std::clamp<int64_t>(r - l, 200, 3000));
        SetText(kCrossfade, "%ld", crossfade_);
        return TRUE;
      }
      case kTapsProcessing:
      case kTapsPreview:
        return TRUE;  // read at OK
      case kTest:
        Test();
        return TRUE;
      case kPlayOriginal:
        PlayOriginal();
        return TRUE;
      case kFindBeats:
        FindBeatMarkers();
        return TRUE;
      case kFormantCorrection:
        // The box says that correction is on and the analyser stores that it is off, hence the
        // reversed test.
        analysis_.correctionOff = ::IsDlgButtonChecked(d, id) != BST_CHECKED;
        return TRUE;
      case kReopen:
        GetWavePatcherState().reopen = ::IsDlgButtonChecked(d, id) == BST_CHECKED;
        return TRUE;
      default:
        break;
    }
  }
  if (id == kAlgorithmList && code == CBN_SELCHANGE) {
    const LRESULT at = ::SendDlgItemMessage(d, kAlgorithmList, CB_GETCURSEL, 0, 0);
    const LRESULT data = ::SendDlgItemMessage(d, kAlgorithmList, CB_GETITEMDATA, static_cast<WPARAM>(at), 0);
    // Without a selection the list box answers -1, which this test refuses before the table is
    // indexed.
    if (data >= 0 && data < static_cast<LRESULT>(std::size(kListEntries))) {
      mode_ = kListEntries[data].mode;
      algorithm_ = kListEntries[data].algorithm;
      UpdateControls();
      UpdateFromTimeFactor();
    }
    return TRUE;
  }
  if (id == kSmoothList && code == CBN_SELCHANGE) {
    smooth_ = static_cast<int>(::SendDlgItemMessage(d, kSmoothList, CB_GETCURSEL, 0, 0));
    return TRUE;
  }
  if (code == EN_KILLFOCUS) {
    switch (id) {
      case kFactor:
        UpdateFromTimeFactor();
        return TRUE;
      case kSemitones:
        SemitonesLeft();
        return TRUE;
      case kNewRate:
        if (oldRate_ > 0) {
          // The half hertz makes up for the truncation of the new rate: 48000 typed against 44100
          // gives 48000.5 / 44100, and that times 44100 truncates to 48000 again.
          factor_ = (Read(kNewRate) + 0.5) / oldRate_;
          LimitFactor(false);
          SetText(kFactor, "%g", factor_);
        }
        return TRUE;
      case kNewBpm: {
        const double bpm = Read(kNewBpm);
        // A tempo of 0 cannot be divided by; the field then shows the old tempo again and the
        // factor stays.
        if (bpm != 0.0) {
          factor_ = oldBpm_ / bpm;
          SetText(kFactor, "%g", factor_);
          UpdateFromTimeFactor();
        } else {
          newBpm_ = oldBpm_;
          SetText(kNewBpm, "%g", newBpm_);
        }
        return TRUE;
      }
      case kCrossfade:
        CrossfadeLeft();
        return TRUE;
      case kFormant:
        FormantLeft();
        return TRUE;
      default:
        break;
    }
  }
  if (code == EN_CHANGE) {
    // This acts on each keystroke, so just the factor field is written. UpdateFromTimeFactor would
    // rewrite the length field under the user's cursor.
    if (id == kNewLength && oldLength_ > 0) {
      newLength_ = static_cast<int64_t>(Read(kNewLength));
      factor_ = static_cast<double>(newLength_) / static_cast<double>(oldLength_);
      LimitFactor(false);
      SetText(kFactor, "%g", factor_);
      return TRUE;
    }
    if (id == kOldBpm) {
      oldBpm_ = Read(kOldBpm);
      // The factor is kept and the new tempo follows the old one: 100 at factor 0.5 shows 200.
      if (factor_ != 0.0) SetText(kNewBpm, "%g", oldBpm_ / factor_);
      return TRUE;
    }
  }
  return rx::CBeautyDialog::OnCommand(wParam, lParam);
}

LRESULT CResam::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  // lParam holds the trackbar's window; a zero would mean the dialog's own scroll bar.
  if ((msg == WM_HSCROLL || msg == WM_VSCROLL) && initialised_ && lParam) {
    HWND bar = reinterpret_cast<HWND>(lParam);
    const int id = ::GetDlgCtrlID(bar);
    const int p = static_cast<int>(::SendMessage(bar, TBM_GETPOS, 0, 0));
    if (id == kFactorFader) {
      factor_ = FaderFactor(p);
      SetText(kFactor, "%.3f", factor_);
      UpdateFromTimeFactor();
      return 0;
    }
    if (id == kPitchFader) {
      // Undoes the mirroring of SetFaders: position 10000 gives ratio 0.5 and so 12 semitones up.
      // In mode 1 the ratio becomes the time factor too.
      pitchRatio_ = FaderFactor(10000 - p);
      semitones_ = -12.0 * std::log2(pitchRatio_);
      SetText(kSemitones, "%#.2f", semitones_);
      if (mode_ == 1) {
        factor_ = pitchRatio_;
        SetText(kFactor, "%.2f", factor_);
        UpdateFromTimeFactor();
      }
      return 0;
    }
    if (id == kFormantFader) {
      // The inverse of SetFormantFader: position 145 gives 2.5.
      formant_ = p * 0.1 - 12.0;
      SetText(kFormant, "%.3f", formant_);
      UpdateFromTimeFactor();
      return 0;
    }
    if (id == kDensityFader) {
      const int was = density_;
      // The fader shows the threshold, so the density runs against it: position 70 gives density
      // 30. It stays at 1 or more, and the threshold therefore ends at 99.
      density_ = std::max(1, 100 - p);
      SetText(kThreshold, "%f", 100.0 - density_);
      analysis_.threshold = static_cast<float>(100 - density_);
      // A trackbar can report the same position more than once, for example when it is released,
      // and the search is repeated just for a real change.
      if ((algorithm_ == 3 || algorithm_ == 5) && density_ != was) FindBeatMarkers();
      return 0;
    }
  }
  // A preview played without the playback thread hands its buffers back
  // to the main window; the modal loop must refill them here or the
  // preview stops after its first buffers.
  if (msg == rx::kMsgBufferDone) {
    rx::DispatchPlaybackMessages();
    return 0;
  }
  return rx::CBeautyDialog::WindowProc(msg, wParam, lParam);
}

void CResam::OnOK() {
  // Values typed but not yet left count as left.
  UpdateFromTimeFactor();
  // Read again because UpdateFromTimeFactor can leave a factor_ derived from the semitones, with
  // mode 2 and algorithm 222. An empty field gives 0 and is refused by the test below.
  factor_ = Read(kFactor);
  if (!(factor_ >= 0.1 && factor_ <= 50.0) || !(oldBpm_ >= 1 && oldBpm_ <= 1200)) {
    ::MessageBeep(0);
    return;
  }
  LimitFactor(false);
  // Playback stops after the entries have passed, so a refused OK leaves a preview running.
  StopOwnPlay();
  // A beat-marker stretch cuts or stretches the material between its beat
  // markers: material without them is analysed first, and a refusal (the
  // user told why) keeps the dialog open.
  if (mode_ != 1 && mode_ != 4 && (algorithm_ == 3 || algorithm_ == 5)) {
    if (!analysis_.EnsureBeatMarkers()) return;
    rx::RedrawArrangement(project_);
  }
  {
    // The patcher's code of this algorithm, with the option box's bit.
    static constexpr int kCodes[] = {0, 2, 3, 1, 4, 5};
    // The table is indexed by the algorithm: 1 gives 2 and 3 gives 1, and a number outside 1..5
    // gives 0. With the option box ticked, algorithm 3 becomes 0x101.
    const int code = algorithm_ >= 1 && algorithm_ <= 5 ? kCodes[algorithm_] : 0;
    GetWavePatcherState().lastPatchCode =
        code + (::IsDlgButtonChecked(GetSafeHwnd(), kOptionFlag) == BST_CHECKED ? 0x100 : 0);
  }
  HWND d = GetSafeHwnd();
  ResampleRatio = factor_;
  // A crossfade of 0 stands for the default and is made explicit before it is stored.
  if (crossfade_ == 0) crossfade_ = 900;
  SpliceFadeLength = crossfade_;
  ResampleMode = mode_;
  ResampleSettings.timeFactor = factor_;
  ResampleSettings.pitchFactor = factor_;
  ResampleSettings.mode = mode_;
  ResampleSettings.algorithm = algorithm_;
  ResampleSettings.qualityIndex = smooth_;
  ResampleSettings.pitch = static_cast<float>(mode_ == 1 ? semitones_ : semitones_);
  ResampleSettings.crossfade = crossfade_;
  ResampleSettings.formant = static_cast<float>(formant_);
  ResampleSettings.sincTaps = ::IsDlgButtonChecked(d, kTapsProcessing) == BST_CHECKED ? 24 : 0;
  ResampleSettings.previewTaps = ::IsDlgButtonChecked(d, kTapsPreview) == BST_CHECKED ? 24 : 0;
  EndDialog(IDOK);
}

void CResam::OnCancel() {
  // Nothing of what was typed reaches the shared values.
  StopOwnPlay();
  rx::CBeautyDialog::OnCancel();
}

int RunResampleDialog(ProjektInfo* project) {
  rx::TransportSettings& t = rx::GetTransportSettings();
  const int kept = t.realTimeBufferSize;
  // Caps the buffer size while the dialog is open: 32768 becomes 16000 and 8192 stays. The kept
  // value is put back after OK and Cancel alike.
  t.realTimeBufferSize = std::min(kept, 16000);
  INT_PTR r;
  {
    // The block ends the dialog's life before the buffer size is restored, so its clean-up still
    // runs under the cap.
    CResam dialog(project, project ? project->pi_Tempo : 120.0);
    r = dialog.DoModal();
  }
  t.realTimeBufferSize = kept;
  // 0 tells the caller that nothing is to be processed.
  if (r != IDOK) return 0;
  const int algorithm = ResampleSettings.algorithm;
  if (algorithm != 222) return rx::kFxTimeStretch;
  return ResampleKindFor(algorithm, ResampleMode);
}

void InstallResampleDialogs() {
  InstallRangeResampleProcessors();
  auto step = [](ProjektInfo* project, int, int) {
    rx::FxDialogAnswer a;
    const int kind = RunResampleDialog(project);
    // The answer counts as ok just for these three kinds. The kind comes from the dialog and not
    // from the command that opened it, so a dialog opened for a pitch shift can answer with a time
    // stretch.
    a.ok = kind == rx::kFxTimeStretch || kind == rx::kFxPitchShift || kind == rx::kFxResample;
    a.kind = kind;
    // OnOK has stored the accepted factor here; after Cancel this is still the earlier one.
    a.factor = ResampleRatio;
    return a;
  };
  for (int kind : {rx::kFxTimeStretch, rx::kFxPitchShift, rx::kFxResample}) (void)rx::SetFxDialogStep(kind, step);
}
